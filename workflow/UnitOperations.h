#pragma once
#include <string>
#include <vector>

#include "comm/CommandFailure.h"
#include "model/VerifyResult.h"

class CCommuProcess;
class CUnitSession;
class CUnitSettings;
class IPrompter;

// How one operation on one unit came out.
enum class UnitOutcome {
    Done,         // done, and for a verify matching
    Differences,  // a verify found the unit differing from the file (rows)
    Failed,       // refused, communication failed or the unit answered a failure (failure)
};

struct UnitResult {
    UnitOutcome outcome = UnitOutcome::Failed;
    // The exit status (0 done, 1 differences, else the failure's) and, when failed, why.
    CommandFailure failure;
    int ExitStatus() const;
    std::vector<VerifyRow> rows;  // verify: every row that differs
    // A write that stopped after the unit had taken part of its mapping table: the unit may now
    // hold a partial one.
    bool partialTable = false;
};

// The operations on one unit, each a whole sequence on a session, the same for the single-unit
// commands, each node of a network run, the monitor's readers and the windows.

// The unit's parameters into record (a fresh record), which then names the unit and how it was
// reached, so a later write goes back to it; with outFile, saved there as a settings file.
UnitResult ReadUnit(CUnitSession& session, CUnitSettings& record, const std::string& outFile = std::string());
// record (the session's) written to the unit through the transfer workflow: the page checks,
// the question (unless confirmed: the caller asked once for several units), the unit model
// check and its questions, then the write.
UnitResult WriteUnit(CUnitSession& session, CUnitSettings& record, bool confirmed);
// The unit compared with record (the session's).
UnitResult VerifyUnit(CUnitSession& session, const CUnitSettings& record);
// Opens the session and makes sure the unit the commands address is there, once per opening,
// before anything reads its status: the status records come from the PLC's CPU, which answers
// whatever the unit number, so without it a missing unit would look like a healthy one.
UnitResult CheckUnit(CUnitSession& session);

// The unit model check the transfer sequences and the status views make: the controller data
// read, and the network unit models this tool works with. False after the message was shown.
bool CheckUnitModel(CCommuProcess& comm, IPrompter& prompter);
