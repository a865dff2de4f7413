/*
 * Adds the "network" command and its subcommands, which work on every node listed in an FL-net
 * network file: check, sync, map, and the unit operations read, write, verify and status. Every
 * path first completes or rolls back an interrupted sync, then loads the plan through LoadNetwork;
 * check and map accept a file whose only errors are repeated node numbers, the others refuse it.
 * Results are printed as text or JSON to ctx.out, notes and refusals go to ctx.err prefixed with
 * the program name, and each path ends by setting ctx.exitCode. Unit operations run through
 * CNetworkOperations, with one shared prompter, a mutex over the error stream and a signal handler
 * that cancels only while the run is under way.
 */
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>

#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/HexText.h"
#include "cli/SignalCancel.h"
#include "model/FileIo.h"
#include "platform/FileSystemOps.h"
#include "model/Messages.h"
#include "model/TextCodec.h"
#include "model/VerifyResult.h"
#include "network/CommonMemoryMap.h"
#include "network/NetworkCheck.h"
#include "network/NetworkOperations.h"
#include "network/NetworkPlan.h"
#include "network/NetworkSync.h"
#include "network/NodeList.h"
#include "sim/SimServer.h"
#include "comm/UnitSession.h"

namespace {

// A sync stopped part-way (killed, power lost) is completed or rolled back before anything reads
// the network; false when it can be neither (the files are then left as they are).
bool RecoverSync(const std::string& path, CliContext& ctx) {
    // Called before every load, so a half-finished sync is never read as the network.
    const FileSetRecovery r = CNetworkSync::Recover(path);
    // Quiet when there was nothing to recover; completion, rollback and failure are all reported.
    if (r.outcome != FileSetRecovery::kNothing) ctx.err << "linksmithctl: " << r.text << "\n";
    // Both completed and rolled-back outcomes let the caller go on.
    return r.outcome != FileSetRecovery::kFailed;
}

// Reads the network and its nodes' files; prints the network file's problems. Returns false
// when the network file cannot be used (exit 2); allowDuplicates lets check go on past a
// repeated node number, which it then reports as a finding.
bool LoadNetwork(const std::string& path, CNetworkPlan& plan, bool allowDuplicates, CliContext& ctx) {
    if (!RecoverSync(path, ctx)) return false;
    // Problems are printed even when the load succeeds, since some of them are only warnings.
    const bool ok = plan.Load(path);
    for (const auto& p : plan.file.Problems()) ctx.err << "linksmithctl: " << plan.file.ProblemLine(p) << "\n";
    // With allowDuplicates, a failed load still counts when repeated node numbers were its only
    // errors.
    return ok || (allowDuplicates && plan.file.OnlyDuplicateErrors());
}

// Names for the "read" field of the node JSON; any state not listed is written as "unreadable".
const char* ReadStateName(NodeReadState s) {
    switch (s) {
    case NodeReadState::Clean: return "clean";
    case NodeReadState::Defaults: return "defaults";
    case NodeReadState::NotSettings: return "not-settings";
    default: return "unreadable";
    }
}

nlohmann::ordered_json NodeJson(const NetworkNode& n) {
    nlohmann::ordered_json j;
    j["number"] = n.Number();
    j["file"] = n.entry.file;
    j["line"] = n.entry.line;
    j["read"] = ReadStateName(n.readState);
    // Node name is a fixed-size text field of the record, converted from CP932 to UTF-8 as JSON
    // needs.
    j["nodeName"] = Cp932ToUtf8(TextOf(n.record->pc.nodeName, sizeof n.record->pc.nodeName));
    j["device"] = Cp932ToUtf8(n.device);
    j["gateway"] = Cp932ToUtf8(n.gateway);
    j["unit"] = n.unit;
    nlohmann::ordered_json sends = nlohmann::ordered_json::array();
    for (int area = 1; area <= 2; ++area) {
        const SendArea s = n.Sending(area);
        // Only a readable node lists its sending areas; each area appears once, with its first and
        // last word.
        if (n.Readable() && s.Sends()) sends.push_back({{"area", area}, {"first", s.start}, {"last", s.Last()}});
    }
    j["sends"] = sends;
    // An unreadable node reports zero records instead of the record's count.
    j["records"] = n.Readable() ? n.record->pc.entryCount : 0;
    return j;
}

nlohmann::ordered_json FindingJson(const NetworkFinding& f) {
    nlohmann::ordered_json j;
    j["kind"] = f.kind;
    j["severity"] = f.error ? "error" : "warning";
    j["nodes"] = f.nodes;
    // An area of zero is written as null, a finding that belongs to no area.
    j["area"] = f.area ? nlohmann::ordered_json(f.area) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
    for (const auto& r : f.ranges)
        ranges.push_back({{"node", r.node}, {"area", r.area}, {"first", r.first}, {"last", r.last}, {"seenBy", r.seenBy}});
    j["ranges"] = ranges;
    j["text"] = f.text;
    // A message id of zero leaves "id" out.
    if (f.messageId) j["id"] = f.messageId;
    if (!f.pairs.empty()) {
        j["pairs"] = nlohmann::ordered_json::array();
        // Each pair becomes a two-element array, table first and sender second.
        for (const auto& [table, sender] : f.pairs) j["pairs"].push_back({table, sender});
    }
    return j;
}

void RunCheck(const std::string& path, bool json, CliContext& ctx) {
    CNetworkPlan plan;
    // Duplicates are let through so check can report them as a finding rather than refuse the
    // file.
    if (!LoadNetwork(path, plan, true, ctx)) {
        ctx.exitCode = kExitRefused;
        return;
    }
    CNetworkCheck check;
    const std::vector<NetworkFinding> findings = check.Run(plan);
    size_t errors = 0;
    // Warnings are the rest: for example five findings with two errors print "2 error(s), 3
    // warning(s)".
    for (const auto& f : findings) errors += f.error ? 1 : 0;
    if (json) {
        nlohmann::ordered_json j;
        j["network"] = plan.file.name;
        j["findings"] = nlohmann::ordered_json::array();
        for (const auto& f : findings) j["findings"].push_back(FindingJson(f));
        j["nodes"] = nlohmann::ordered_json::array();
        for (const auto& n : plan.nodes) j["nodes"].push_back(NodeJson(n));
        ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        for (const auto& f : findings) ctx.out << (f.error ? "error" : "warning") << " " << f.kind << ": " << f.text << "\n";
        ctx.out << plan.nodes.size() << " node(s), " << errors << " error(s), " << findings.size() - errors
                << " warning(s)\n";
    }
    // A repeated node number is the network file's own fault.
    if (plan.file.HasErrors())
        ctx.exitCode = kExitRefused;
    else  // the network file's problems left are warnings
        ctx.exitCode = findings.empty() && plan.file.Problems().empty() ? kExitClean : kExitWarning;
}

// Puts back the files the last sync replaced: exit 0 done, 2 nothing to undo or refused.
void RunSyncUndo(const std::string& path, CliContext& ctx) {
    // Refused is the default so each early return below leaves exit 2.
    ctx.exitCode = kExitRefused;
    if (!RecoverSync(path, ctx)) return;
    std::vector<std::string> restored;
    std::string error;
    // Undo fills restored with the files it put back, or error with the reason it could not.
    if (!CNetworkSync::Undo(path, &restored, &error)) {
        ctx.err << "linksmithctl: " << error << "\n";
        return;
    }
    for (const auto& f : restored) ctx.out << "restored " << f << "\n";
    ctx.out << restored.size() << " file(s) as they were before the last sync\n";
    ctx.exitCode = kExitClean;
}

void RunSync(const std::string& path, bool dryRun, bool keepNodes, CliContext& ctx) {
    CNetworkPlan plan;
    // Sync does not accept repeated node numbers, unlike check.
    if (!LoadNetwork(path, plan, false, ctx)) {
        ctx.exitCode = kExitRefused;
        return;
    }
    CNetworkSync sync(plan);
    // Prepare works out every node's new table; its refusals stop the command before any write
    // check.
    if (!sync.Prepare(keepNodes)) {
        for (const auto& r : sync.Refusals()) ctx.err << "linksmithctl: " << r << "\n";
        ctx.err << "linksmithctl: nothing written\n";
        ctx.exitCode = kExitRefused;
        return;
    }
    // Whatever cannot be written is named before anything is.
    // Nothing to change writes nothing, so nothing needs to be writable.
    const bool nothing = sync.Changes().empty();
    // Writability is tested only when a real write will follow, and for every file before the
    // first is written.
    const std::vector<std::string> refusals = dryRun || nothing ? std::vector<std::string>{} : sync.WriteRefusals();
    // Write runs only when not a dry run, nothing is refused and some file changes; with no
    // changes the sync counts as written without calling Write.
    const bool written = !dryRun && refusals.empty() && (nothing || sync.Write(CFileSystemOps::System()));
    bool warned = false;
    for (const auto& c : sync.Changes()) {
        // Each change names its node by its index in plan.nodes.
        const NetworkNode& n = plan.nodes[c.node];
        // The rows as `diff NEW OLD` gives them: the old value in the unit's column.
        CVerifyResult rows;
        rows.BuildFromFiles(c.after->pc, n.record->pc);
        const auto& changed = sync.Changed();
        ctx.out << "node " << n.Number() << ": " << n.entry.file << ": ";
        // A file in Changed was replaced; any other, on a dry run, a refusal or a failed write, is
        // only "would change".
        if (std::find(changed.begin(), changed.end(), n.entry.path) != changed.end())
            ctx.out << rows.Count() << " change(s)\n";
        else
            ctx.out << "would change " << rows.Count() << " row(s)\n";
        if (dryRun) {
            size_t k = 0;
            for (const auto& r : rows.Rows()) ctx.out << ++k << "\t" << r.item << "\t" << r.plcText << "\t" << r.pcText << "\n";
        }
        std::string text;
        // PageCheck returns a nonzero message id when the new settings fail; this only warns and
        // turns a success into exit 1.
        if (const int id = CNetworkCheck::PageCheck(*c.after, text)) {
            ctx.err << "linksmithctl: warning: node " << n.Number() << ": the synced settings fail a page check: "
                    << id << " " << text << "\n";
            warned = true;
        }
    }
    if (dryRun) {
        ctx.out << sync.Changes().size() << " file(s) would change; nothing written (--dry-run)\n";
        // A dry run is exit 0 unless a synced table failed a page check.
        ctx.exitCode = warned ? kExitWarning : kExitClean;
        return;
    }
    if (!refusals.empty()) {
        ctx.out << sync.Changes().size() << " file(s) would change; nothing written: " << refusals.size()
                << " file(s) or folder(s) cannot be written\n";
        for (const auto& r : refusals) ctx.err << "linksmithctl: " << r << "\n";
        ctx.err << "linksmithctl: nothing written\n";
        ctx.exitCode = kExitRefused;
        return;
    }
    if (!written) {
        // Changes minus Changed counts the files left unwritten: three changes with one replaced
        // prints "2 file(s) would change".
        ctx.out << sync.Changes().size() - sync.Changed().size() << " file(s) would change; not written: the sync failed\n";
        ctx.err << "linksmithctl: sync failed: " << sync.Error() << "\n";
        // Changed lists the files that already hold the synced settings when the write stopped.
        if (sync.Changed().empty()) {
            ctx.err << "linksmithctl: every settings file is as it was before the sync\n";
        } else {
            ctx.err << "linksmithctl: these files hold the synced settings, all others are as before:\n";
            for (const auto& f : sync.Changed()) ctx.err << "linksmithctl:   " << f << "\n";
        }
        ctx.exitCode = kExitRefused;
        return;
    }
    ctx.out << sync.Changes().size() << " file(s) changed\n";
    // Exit 1 when any node's synced settings failed a page check, though every file was written.
    ctx.exitCode = warned ? kExitWarning : kExitClean;
}

// What the operations on every unit share on the command line.
struct UnitRunOptions {
    std::string path;
    std::string outDir;
    // Left at 0 when --jobs is not given; CLI checks a given value against 1 to 1024.
    int jobs = 0;
    bool json = false;
    bool yes = false;
    std::string gateway;
    // Used only with --gateway and --simulate; CLI limits it to 0 to 255.
    int networkAddress = 1;
    // Left at 0 when --timeout is not given.
    int timeoutMs = 0;
    bool simulate = false;
    bool chosen = false;  // --node given
    // Raw --node text, parsed by ParseNodeList in RunOnUnits.
    std::string nodes;
    bool verify = false;
    bool force = false;
};

// Numbers separated by single spaces, {3, 5} giving "3 5"; an empty list gives "none".
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text.empty() ? "none" : text;
}

nlohmann::ordered_json ResultJson(const NetworkNodeResult& r, NetworkOperation operation) {
    nlohmann::ordered_json j;
    j["node"] = r.node;
    j["file"] = r.file;
    j["result"] = CNetworkOperations::OutcomeName(r.outcome);
    j["exitCode"] = r.exitCode;
    // Id, text and code are written only for a failed node; code only when the unit sent one.
    if (r.outcome == NodeOutcome::Failed) {
        j["id"] = r.messageId;
        j["text"] = r.text;
        if (!r.code.empty()) j["code"] = r.code;
    }
    // Differences and their rows are written for verify, or for a write checked by --verify, and
    // only when the node ended done or with differences.
    if ((operation == NetworkOperation::Verify || r.verified) && (r.outcome == NodeOutcome::Done || r.outcome == NodeOutcome::Differences)) {
        j["differences"] = r.rows.size();
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& row : r.rows)
            rows.push_back({{"id", row.itemId}, {"item", row.item}, {"plc", row.plcText}, {"pc", row.pcText}});
        j["rows"] = rows;
    }
    if (operation == NetworkOperation::Read && !r.outFile.empty()) j["out"] = r.outFile;
    if (!r.setAside.empty()) j["setAside"] = r.setAside;
    if (r.outcome == NodeOutcome::Cancelled && !r.text.empty()) j["text"] = r.text;
    // Status fields appear only when the node's status was read.
    if (operation == NetworkOperation::Status && r.statusRead) {
        j["participating"] = r.participating;
        j["errorStatusWord"] = r.errorStatusWord;
    }
    j["seconds"] = r.seconds;
    return j;
}

// One line per node: node, file, result and what it comes to.
void PrintResultLine(const NetworkNodeResult& r, NetworkOperation operation, std::ostream& out) {
    out << r.node << "\t" << r.file << "\t";
    // A status row puts participation and the error status word in place of the outcome name.
    if (operation == NetworkOperation::Status && r.statusRead) {
        out << JoinNumbers(r.participating) << "\t" << Hex4(r.errorStatusWord) << "\n";
        return;
    }
    out << CNetworkOperations::OutcomeName(r.outcome);
    switch (r.outcome) {
    case NodeOutcome::Differences: out << "\t" << r.rows.size() << " difference(s)"; break;
    case NodeOutcome::Cancelled:
        if (!r.text.empty()) out << "\t" << r.text;
        break;
    case NodeOutcome::Failed:
        out << "\t" << r.messageId << "\t" << r.text;
        if (!r.code.empty()) out << "\t" << r.code;
        out << "\texit " << r.exitCode;
        break;
    case NodeOutcome::Done:
        if (operation == NetworkOperation::Read) out << "\t" << r.outFile;
        break;
    default: break;
    }
    if (!r.setAside.empty()) out << "\tan earlier read's file was renamed " << r.setAside;
    out << "\n";
    // The differing items under their node, indented, as verify lists them.
    size_t k = 0;
    // Any rows the result carries follow its line, numbered from 1.
    for (const auto& row : r.rows) out << "\t" << ++k << "\t" << row.item << "\t" << row.plcText << "\t" << row.pcText << "\n";
}

void RunOnUnits(NetworkOperation operation, const UnitRunOptions& o, CliContext& ctx) {
    CNetworkPlan plan;
    if (!LoadNetwork(o.path, plan, false, ctx)) {
        ctx.exitCode = kExitRefused;
        return;
    }
    // The gateway is checked once here, so a bad one gives one refusal for the run, not one per
    // node.
    if (!o.gateway.empty()) {
        // One refusal for the run, not one per node.
        UnitRoute through;
        through.gateway = o.gateway;
        const std::string why = through.Refusal();
        if (!why.empty()) {
            ctx.err << "linksmithctl: " << why << "\n";
            ctx.exitCode = kExitRefused;
            return;
        }
    }
    NetworkOperationOptions options;
    if (o.chosen) {
        // A number given alone must be a node of the file; a range takes the nodes in it.
        std::string why;
        std::vector<int> numbers, singles;
        // Numbers gets every node the list names; singles gets those given alone rather than in a
        // range.
        if (!ParseNodeList(o.nodes, &numbers, &why, &singles)) {
            ctx.err << "linksmithctl: --node: " << why << "\n";
            ctx.exitCode = kExitRefused;
            return;
        }
        std::vector<int> unknown;
        // A single number missing from the file refuses the run, while range members not in the
        // file are dropped: with nodes 3, 5 and 7, "3,5-9" runs 3, 5 and 7, but "4" is refused.
        for (int n : singles)
            if (!plan.Find(n)) unknown.push_back(n);
        for (int n : numbers)
            if (plan.Find(n)) options.only.push_back(n);
        // Also refused when nothing is left; the message names the unknown singles or, when there
        // are none, every number asked for.
        if (!unknown.empty() || options.only.empty()) {
            ctx.err << "linksmithctl: --node: not in " << o.path << ": node "
                    << NodeListText(unknown.empty() ? numbers : unknown) << "\n";
            ctx.exitCode = kExitRefused;
            return;
        }
    }
    std::error_code ec;
    const auto out = std::filesystem::u8path(o.outDir);
    // Overloads taking ec do not throw; when the check itself fails, exists gives false and the
    // read goes on.
    if (operation == NetworkOperation::Read && std::filesystem::exists(out, ec) && !std::filesystem::is_directory(out, ec)) {
        ctx.err << "linksmithctl: not read: " << o.outDir << " is a file, not a folder\n";
        ctx.exitCode = kExitRefused;
        return;
    }
    if (operation == NetworkOperation::Read && !o.force) {
        // Without --force, a folder holding the network file or a node's own settings file is
        // refused before any unit is read.
        const std::vector<std::string> held = CNetworkOperations::PlanFilesIn(plan, o.outDir);
        if (!held.empty()) {
            ctx.err << "linksmithctl: not read: " << o.outDir
                    << " holds the network's own files, which the read would replace; choose another folder "
                       "(or give --force):\n";
            for (const auto& f : held) ctx.err << "linksmithctl:   " << f << "\n";
            ctx.exitCode = kExitRefused;
            return;
        }
    }
    options.verifyAfterWrite = o.verify;
    options.jobs = o.jobs;
    options.outDir = o.outDir;
    options.gateway = o.gateway;
    options.networkAddress = o.networkAddress;
    options.timeoutMs = o.timeoutMs;
    // A signal cancels: each node finishes the command under way, so no command is cut short.
    options.stopMidCommand = false;
    // One simulated unit per node, at the node's number and unit number.
    CSimServer sim;
    // The server lives outside the if so options.simulatedPeer points at it for the whole run.
    if (o.simulate) {
        std::vector<std::pair<int, unsigned>> nodes;
        for (const auto& n : plan.nodes) nodes.emplace_back(n.Number(), n.unit);
        sim.HostUnits(static_cast<uint8_t>(o.networkAddress), nodes);
        options.simulatedPeer = &sim;
    }
    // Yes and the scripted answers from ctx are shared by the one confirmation and every node's
    // questions.
    CCliPrompter prompter(ctx.err, o.yes, ctx.answers);
    std::mutex errMutex;  // the nodes' questions and the cancel note share the error stream
    if (operation == NetworkOperation::Write) {
        // The check errors are found before any question is asked, so a refused write sends
        // nothing and asks nothing.
        const std::vector<NetworkFinding> errors = CNetworkOperations::WriteRefusals(plan);
        if (!errors.empty()) {
            for (const auto& f : errors) ctx.err << "linksmithctl: error " << f.kind << ": " << f.text << "\n";
            ctx.err << "linksmithctl: not written: network check found " << errors.size()
                    << " error(s); nothing was sent to any unit\n";
            if (o.json) {
                nlohmann::ordered_json j;
                j["network"] = plan.file.name;
                j["operation"] = "write";
                j["refusedBy"] = nlohmann::ordered_json::array();
                for (const auto& f : errors) j["refusedBy"].push_back(FindingJson(f));
                j["nodes"] = nlohmann::ordered_json::array();
                // The JSON report of a refused write keeps the run's layout, with an empty nodes
                // array and exit 2.
                j["exitCode"] = kExitRefused;
                ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            }
            ctx.exitCode = kExitRefused;
            return;
        }
        // The one confirmation, for every unit at once, naming them.
        prompter.subject = o.path;
        // The list in options.only is empty when --node was not given.
        if (!CNetworkOperations::AskToWrite(plan, options.only, prompter)) {
            ctx.err << "linksmithctl: not written: nothing was sent to any unit\n";
            ctx.exitCode = kExitRefused;
            return;
        }
        // The questions of one node, one at a time, named after the node.
        options.ask = [&prompter, &errMutex](const NetworkNodeResult& node, int id,
                                             const std::vector<std::string>& inserts, PromptButtons buttons) {
            // Lock keeps each question whole and its subject right when several nodes ask at once.
            std::lock_guard<std::mutex> lock(errMutex);
            prompter.subject = "node " + std::to_string(node.node) + " (" + node.file + ")";
            return prompter.Show(id, inserts, buttons, PromptIcon::Exclamation);
        };
    }

    // Operations must outlive the signal handler below, which calls Cancel on it.
    CNetworkOperations operations(plan, options);
    NetworkRunResult run;
    {
        // Only while the run is under way; before and after, an interrupt ends the program.
        CSignalCancel cancelOnSignal([&] {
            operations.Cancel();
            std::lock_guard<std::mutex> lock(errMutex);
            // Note is written under the same lock as the node questions so it does not break one
            // up.
            ctx.err << "linksmithctl: cancelling: the commands under way finish and no node starts; "
                       "interrupt again to stop at once"
                    << std::endl;
        });
        run = operations.Run(operation);
    }
    // Run decides the exit code, and the JSON report repeats it.
    ctx.exitCode = run.ExitStatus();
    if (o.json) {
        nlohmann::ordered_json j;
        j["network"] = plan.file.name;
        // Indexed by the operation's value, so its order has to follow the NetworkOperation
        // enumeration.
        static const char* const kNames[] = {"read", "write", "verify", "status"};
        j["operation"] = kNames[static_cast<int>(operation)];
        j["nodes"] = nlohmann::ordered_json::array();
        for (const auto& r : run.nodes) j["nodes"].push_back(ResultJson(r, operation));
        if (operation == NetworkOperation::Status) {
            j["unlisted"] = run.unlisted;
            // Not every unit was read in a cancelled run: who saw whom is not known.
            if (!run.cancelled) j["unseen"] = run.unseen;
        }
        j["exitCode"] = ctx.exitCode;
        ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // JSON replaces the text table and summary entirely.
        return;
    }
    if (operation == NetworkOperation::Status)
        ctx.out << "node\tfile\tdata link participation\terror status word\n";
    for (const auto& r : run.nodes) PrintResultLine(r, operation, ctx.out);
    if (operation == NetworkOperation::Status) {
        ctx.out << "taking part, not in the network file: " << JoinNumbers(run.unlisted) << "\n";
        ctx.out << "in the network file, seen taking part by no unit: "
                << (run.cancelled ? std::string("not known, the run was cancelled") : JoinNumbers(run.unseen)) << "\n";
    }
    ctx.out << run.nodes.size() << " node(s): " << run.Count(NodeOutcome::Done) << " done, "
            << run.Count(NodeOutcome::Differences) << " with differences, " << run.Count(NodeOutcome::Failed)
            << " failed";
    // Cancelled nodes are counted only when the run was cancelled.
    if (run.cancelled) ctx.out << ", " << run.Count(NodeOutcome::Cancelled) << " cancelled";
    ctx.out << "\n";
}

// The options of an operation on every unit.
CLI::App* AddUnitCommand(CLI::App& network, CliContext& ctx, const char* name, const std::string& help,
                         NetworkOperation operation) {
    // Help ends with the exit codes, with wording added for verify, status and write.
    std::string exits = ". One result row per node; exit 0 when every node is done";
    if (operation == NetworkOperation::Verify) exits += " and matches, 1 when any differs";
    if (operation == NetworkOperation::Status) exits += ", 1 when the units see other nodes taking part than the file lists";
    exits += ", 2 when refused, 3 when any node's communication failed, 4 when any unit answered with a failure, 5 "
             "when cancelled. SIGINT or SIGTERM cancels: the commands under way finish, no node starts and every row "
             "is printed";
    if (operation == NetworkOperation::Write) exits += " (a write stopped part-way says so)";
    auto* cmd = network.add_subcommand(name, help + exits + "; a second one stops at once (exit 130)");
    // Shared so the options stay alive in the callback after this function returns.
    auto o = std::make_shared<UnitRunOptions>();
    cmd->add_option("NET", o->path, "Network file")->required();
    if (operation == NetworkOperation::Read) {
        cmd->add_option("--out", o->outDir,
                        "Folder the settings files are written to (each under its file's name); refused when it "
                        "holds the network file or a node's own settings file. A node not read has an earlier "
                        "read's file of its name renamed NAME.old")
            ->required();
        cmd->add_flag("--force", o->force, "Read into the folder even when it holds the network's own files");
    }
    if (operation == NetworkOperation::Write) {
        cmd->add_flag("--yes,-y", o->yes, "Answer yes to every question (needed when stdin is not a terminal)");
        cmd->add_flag("--verify", o->verify, "Verify each unit right after it is written (exit 1 when one differs)");
    }
    cmd->add_option("--node,-n", o->nodes, "Only these nodes, by number: for example 3,5-9");
    // Left at 0 when absent, which the help describes as every node at once.
    cmd->add_option("--jobs,-j", o->jobs, "Nodes worked on at once (default: every node)")->check(CLI::Range(1, 1024));
    cmd->add_flag("--json", o->json, "Print the result rows as JSON");
    cmd->add_option("--gateway", o->gateway,
                    "Reach every node through this gateway PLC (device string), addressed at its node number");
    cmd->add_option("--network-address", o->networkAddress, "FL-net network address of the nodes behind --gateway")
        ->check(CLI::Range(0, 255));
    cmd->add_option("--timeout", o->timeoutMs, "Response time-out of every node, milliseconds")->check(CLI::Range(1, 3600000));
    cmd->add_flag("--simulate", o->simulate, "Talk to one simulated unit per node inside this program");
    cmd->callback([&ctx, cmd, o, operation] {
        // Any --node given sets chosen, so even an empty list is parsed and refused, not taken as
        // every node.
        o->chosen = cmd->count("--node") > 0;
        RunOnUnits(operation, *o, ctx);
    });
    return cmd;
}

// The picture of common memory for commissioning documents, drawn as the network window draws
// it: exit 0 written (findings are in the picture), 2 the network file unusable or no file written.
void RunMap(const std::string& path, const std::string& svgPath, CliContext& ctx) {
    CNetworkPlan plan;
    // Like check, map draws a file whose only errors are repeated node numbers.
    if (!LoadNetwork(path, plan, true, ctx)) {
        ctx.exitCode = kExitRefused;
        return;
    }
    CCommonMemoryMap map;
    // A fresh check's findings feed the map, so overlaps and mismatched mappings appear in the
    // picture.
    map.Build(plan, CNetworkCheck().Run(plan));
    // Findings never fail the command; only an unusable network file or an SVG that cannot be
    // written does.
    if (!WriteFileAtomically(svgPath, map.ToSvg())) {
        ctx.err << "linksmithctl: " << svgPath << ": cannot be written\n";
        ctx.exitCode = kExitRefused;
        return;
    }
    size_t overlaps = 0;
    // Counts the blocks marked as overlapping another.
    for (const auto& b : map.Blocks()) overlaps += b.overlap ? 1 : 0;
    ctx.out << svgPath << ": " << map.Blocks().size() << " block(s), " << overlaps << " overlapping, "
            << map.Marks().size() << " mismatched mapping(s)\n";
    ctx.exitCode = kExitClean;
}

void AddMapCommand(CLI::App* network, CliContext& ctx) {
    auto* map = network->add_subcommand(
        "map", "Draw common memory (areas 1 and 2, each node's sending part, overlaps, mismatched mappings) as SVG");
    auto path = std::make_shared<std::string>();
    auto svg = std::make_shared<std::string>();
    map->add_option("NET", *path, "Network file")->required();
    map->add_option("--svg", *svg, "The SVG file to write")->required();
    map->callback([&ctx, path, svg] { RunMap(*path, *svg, ctx); });
}

}  // namespace

// The whole network: the network file's nodes checked together and their mapping tables synced.
void AddNetworkCommand(CLI::App& app, CliContext& ctx) {
    // Network does nothing alone; exactly one subcommand must follow it.
    auto* network = app.add_subcommand("network", "Work on every node of an FL-net network file (TOML)");
    network->require_subcommand(1);

    auto* check = network->add_subcommand(
        "check", "Check the nodes' settings across the network: exit 0 clean, 1 findings, 2 network file unusable");
    auto checkPath = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    check->add_option("NET", *checkPath, "Network file")->required();
    check->add_flag("--json", *json, "Print the findings and the nodes as JSON");
    check->callback([&ctx, checkPath, json] { RunCheck(*checkPath, *json, ctx); });

    auto* sync = network->add_subcommand(
        "sync", "Make every node's mapping table agree with the network's sending areas, replacing the changed files "
                "all or none and keeping the replaced ones in NET.sync-backup: exit 0 done, 1 done with warnings, 2 "
                "refused or failed");
    auto syncPath = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    auto keepNodes = std::make_shared<bool>(false);
    auto undo = std::make_shared<bool>(false);
    sync->add_option("NET", *syncPath, "Network file")->required();
    auto* dry =
        sync->add_flag("--dry-run", *dryRun, "Print per node what would change (the rows as diff prints them); write nothing");
    auto* keep =
        sync->add_flag("--keep-nodes", *keepNodes, "Correct offsets and sizes only; keep each table's set of nodes");
    // Undo cannot be combined with --dry-run or --keep-nodes.
    sync->add_flag("--undo", *undo, "Put back the files the last sync replaced, all or none")->excludes(dry)->excludes(keep);
    sync->callback([&ctx, syncPath, dryRun, keepNodes, undo] {
        // Undo takes the place of a sync instead of following one.
        if (*undo)
            RunSyncUndo(*syncPath, ctx);
        else
            RunSync(*syncPath, *dryRun, *keepNodes, ctx);
    });
    AddMapCommand(network, ctx);

    // The four unit operations share their options and differ only in the flags AddUnitCommand
    // adds for read and write.
    AddUnitCommand(*network, ctx, "read", "Read every unit's parameters into a settings file each", NetworkOperation::Read);
    AddUnitCommand(*network, ctx, "write",
                   "Write every node's settings file to its unit as write does; refused as a whole when network "
                   "check finds an error. Asks once for every unit; without a terminal only --yes goes ahead",
                   NetworkOperation::Write);
    AddUnitCommand(*network, ctx, "verify", "Compare every unit with its node's settings file", NetworkOperation::Verify);
    AddUnitCommand(*network, ctx, "status",
                   "Data link participation as each unit sees it and each unit's error status word, in one table, "
                   "with the nodes taking part that the file does not list and the listed nodes no unit sees",
                   NetworkOperation::Status);
}
