/*
 * Turns a failed command into the tool's outcome. FailureOf asks DescribeFailure for the
 * description, passing the prompter's last message id and inserts when there is a prompter.
 * EndWithFailure sets the exit status and, with json, prints the error object FailureJson builds.
 */
#include "cli/CliFailure.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/CliPrompter.h"

CliFailure FailureOf(const CCommuProcess* comm, const CCliPrompter* prompter, const std::string& ownText) {
    static_assert(kExitRefused == 2 && kExitCommFailed == 3 && kExitUnitFailed == 4,
                  "the exit statuses DescribeFailure gives");
    return prompter ? DescribeFailure(comm, prompter->lastId, prompter->lastInserts, ownText)
                    : DescribeFailure(comm, 0, {}, ownText);
}

nlohmann::ordered_json FailureJson(const CliFailure& failure) {
    nlohmann::ordered_json error = {{"id", failure.id}, {"text", failure.text}};
    if (!failure.code.empty()) error["code"] = failure.code;
    return nlohmann::ordered_json{{"error", error}};
}

void EndWithFailure(CliContext& ctx, const CliFailure& failure, bool json) {
    ctx.exitCode = failure.exitCode;
    // The dump is indented by two spaces, and invalid UTF-8 is replaced rather than thrown on, so
    // odd text in a message still gives a complete JSON object.
    if (json) ctx.out << FailureJson(failure).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}
