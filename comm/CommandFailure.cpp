/*
 * Turns the last failure a communication object reported, or else what the sequence itself showed,
 * into a CommandFailure that carries its exit status.
 */
#include "comm/CommandFailure.h"

#include <cstdio>

#include "comm/CommuProcess.h"
#include "comm/ExitStatus.h"
#include "model/Messages.h"

CommandFailure DescribeFailure(const CCommuProcess* comm, int shownId, const std::vector<std::string>& shownInserts,
                               const std::string& ownText) {
    CommandFailure f;
    const CCommuProcess::Failure* reported = comm ? &comm->LastFailure() : nullptr;
    // A reported failure takes precedence over shownId and ownText; a NotSent kind keeps the
    // default exit 2.
    if (reported && reported->kind != CCommuProcess::FailureKind::None) {
        if (reported->kind == CCommuProcess::FailureKind::EndCode) f.exitCode = kExitUnitFailed;
        if (reported->kind == CCommuProcess::FailureKind::Exchange) f.exitCode = kExitCommFailed;
        f.id = reported->messageId;
        f.text = FormatMessage(reported->messageId, reported->inserts);
        // A code of -1 means none and leaves f.code empty; code 513, for example, becomes
        // "0x0201".
        if (reported->code >= 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%.4x", static_cast<unsigned>(reported->code));
            f.code = code;
        }
        return f;
    }
    // A non-empty ownText is used even when shownId is set; when both are empty, text stays empty
    // and id stays 0.
    if (ownText.empty() && shownId != 0) {
        f.id = shownId;
        f.text = FormatMessage(shownId, shownInserts);
        return f;
    }
    f.text = ownText;
    return f;
}
