/*
 * Each operation runs one whole unit sequence on a session and returns a UnitResult. Done builds
 * the clean result; FailedWith keeps the default Failed outcome with the failure the session
 * reports. Most steps return on the first failure. WriteUnit reuses the transfer workflow over a
 * file-backed host, so a command-line write goes through the same checks and questions as the
 * window.
 */
#include "workflow/UnitOperations.h"

#include "comm/CommuProcess.h"
#include "comm/ExitStatus.h"
#include "comm/UnitSession.h"
#include "model/SettingsFile.h"
#include "workflow/FileTransferHost.h"
#include "workflow/TransferWorkflow.h"

namespace {
constexpr int kNoSuchUnit = 33007;

UnitResult Done() {
    UnitResult r;
    r.outcome = UnitOutcome::Done;
    // The clean exit code is set explicitly so failure.exitCode agrees with ExitStatus.
    r.failure = CommandFailure{kExitClean, 0, {}, {}};
    return r;
}

UnitResult FailedWith(const CommandFailure& failure) {
    UnitResult r;
    // The outcome is left at its default, Failed.
    r.failure = failure;
    return r;
}
}  // namespace

// Done and Differences map to fixed codes; Failed reports the failure's own exit code.
int UnitResult::ExitStatus() const {
    switch (outcome) {
    case UnitOutcome::Done: return kExitClean;
    case UnitOutcome::Differences: return kExitWarning;
    case UnitOutcome::Failed: break;
    }
    return failure.exitCode;
}

bool CheckUnitModel(CCommuProcess& comm, IPrompter& prompter) {
    // A failed read returns false without a message; only a wrong model shows one. "VR4K-LUX22"
    // passes, while "VR4K-LU" alone fails the ten-character minimum.
    if (!comm.ReadControllerData() || comm.m_error) return false;
    const std::string& model = comm.m_unitModel;
    if (model.size() >= 10 && (model.compare(0, 7, "VR4K-LU") == 0 || model.compare(0, 7, "VR3K-LU") == 0))
        return true;
    prompter.Message(kNoSuchUnit);
    return false;
}

UnitResult CheckUnit(CUnitSession& session) {
    if (!session.Open()) return FailedWith(session.Failure());
    // A unit already checked in this opening is not read again.
    if (session.UnitChecked()) return Done();
    if (!CheckUnitModel(session.Comm(), session.Prompter())) {
        // The failure is taken before Close, as the check left it.
        const CommandFailure failure = session.Failure();
        // The next status read opens afresh, so no late reply of this one is taken for its own.
        session.Close();
        return FailedWith(failure);
    }
    session.SetUnitChecked();
    return Done();
}

UnitResult ReadUnit(CUnitSession& session, CUnitSettings& record, const std::string& outFile) {
    if (!session.Open()) return FailedWith(session.Failure());
    CCommuProcess& comm = session.Comm();
    if (!comm.ReadUnitFromPlc() || comm.m_error) return FailedWith(session.Failure());
    record.unitNumber = session.Route().unit;
    // A connection type of 1 is treated as going through a gateway, which sets the target PLC
    // number to 1 instead of 0.
    const bool viaGateway = comm.ConnectionType() == 1;
    record.targetPlcNumber = viaGateway ? 1 : 0;
    record.targetPlc = comm.DirectDeviceString();
    // The program's own profile may remember a gateway of an earlier command, which a file that
    // was read directly must not name.
    record.relayPlc = viaGateway ? comm.GatewayDeviceString() : std::string();
    session.Close();
    // Without an output file the record is only filled in.
    if (outFile.empty()) return Done();
    CSettingsFile file(record, session.Prompter());
    // Shown messages are cleared so ShownFailure sees only those from the file write.
    session.ForgetShown();
    if (file.WriteFile(outFile)) return Done();
    // A refusal: the file's own message says why, when it showed one.
    return FailedWith(session.ShownFailure("cannot write " + outFile));
}

UnitResult WriteUnit(CUnitSession& session, CUnitSettings& record, bool confirmed) {
    if (!session.Start()) return FailedWith(session.Failure());
    CCommuProcess& comm = session.Comm();
    // Chunks of the mapping table the unit has taken, to tell a write that failed part-way.
    int chunksDone = 0;
    // The existing hook is kept, so chunk counts are recorded while the caller's progress display
    // still updates. It is restored after the write.
    CCommuProcess::ChunkProgress shown = comm.ChunkProgressHook();
    comm.SetChunkProgress([&chunksDone, shown](int done, int total) {
        chunksDone = done;
        if (shown) shown(done, total);
    });
    CFileTransferHost host(record, session.Prompter());
    // TransferToPlc never consults the verify row count, so a constant zero is passed.
    CTransferWorkflow workflow(comm, record, session.Prompter(), host, [] { return size_t{0}; });
    workflow.SetConfirmed(confirmed);
    const bool written = workflow.TransferToPlc();
    comm.SetChunkProgress(shown);
    if (written) return Done();
    UnitResult r = FailedWith(session.Failure());
    // partialTable is set when at least one chunk was reported done before the failure.
    r.partialTable = chunksDone > 0;
    return r;
}

UnitResult VerifyUnit(CUnitSession& session, const CUnitSettings& record) {
    if (!session.Open()) return FailedWith(session.Failure());
    CCommuProcess& comm = session.Comm();
    // The mapping method comes from the record before comparing, as the transfer workflow does.
    comm.m_mapMethod = record.pc.mappingTableMethod;
    if (!comm.VerifyUnitWithPlc() || comm.m_error) return FailedWith(session.Failure());
    session.Close();
    UnitResult r = Done();
    r.rows = comm.m_verifyResult.Rows();
    // Any differing row turns the result into Differences with the warning exit code.
    if (!r.rows.empty()) {
        r.outcome = UnitOutcome::Differences;
        r.failure.exitCode = kExitWarning;
    }
    return r;
}
