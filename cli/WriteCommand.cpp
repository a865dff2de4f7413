/*
 * Registers the write subcommand on a CLI11 app and runs it when parsed. The options are bound to
 * values held through shared_ptr, so CLI11 can fill them after this function returns and the
 * callback can still read them. The callback reads the settings file and refuses it when reading
 * failed or values were replaced by defaults. Otherwise it builds a prompter and a connection
 * around the record and writes it, ending with exit 0 on success or handing the result to the
 * connection's failure report.
 */
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "cli/CliFailure.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/ConnectionOptions.h"
#include "cli/SettingsInput.h"

// File to PLC through the transfer workflow: the page checks, the overlap check, the question,
// the unit model check and its questions, then the write.
void AddWriteCommand(CLI::App& app, CliContext& ctx) {
    auto* cmd = app.add_subcommand(
        "write", "Check a settings file as a transfer does and write it to the unit. Asks first on a terminal; "
                 "without one only --yes goes ahead. The unit number is the file's unless --unit is given. "
                 "Exit 0 when written, 2 when refused or not confirmed, 3 when the communication failed, 4 when "
                 "the unit answered with a failure");
    // CLI11 writes parsed values into these after AddWriteCommand has returned, and the lambda
    // copies the pointers, so the storage lives as long as the callback.
    auto options = std::make_shared<ConnectionOptions>();
    auto path = std::make_shared<std::string>();
    auto yes = std::make_shared<bool>(false);
    auto json = std::make_shared<bool>(false);
    AddConnectionOptions(*cmd, *options);
    cmd->add_option("IN", *path, "Settings file to write (.lsm, Japanese-key .lsm, or old .csv)")->required();
    cmd->add_flag("--yes,-y", *yes, "Answer yes to every question (needed when stdin is not a terminal)");
    cmd->add_flag("--json", *json, "Report a failure as one JSON object on stdout");
    // ctx is captured by reference, so the CliContext must outlive both parsing and the run of
    // this callback.
    cmd->callback([&ctx, options, path, yes, json] {
        auto record = std::make_unique<CUnitSettings>();
        CliFailure unreadable;
        const int read = ReadSettingsForCli(*path, *record, ctx, &unreadable);
        // The failure filled in by ReadSettingsForCli ends the command, as one JSON object when
        // --json was given.
        if (read == kExitRefused) return EndWithFailure(ctx, unreadable, *json);
        if (read == kExitWarning) {
            // Defaults put in for bad values are not what the file's author meant to send.
            const std::string why = *path + ": not written: values of the file were replaced by defaults; fix the "
                                            "file (or save the defaults with convert) first";
            ctx.err << "linksmithctl: " << why << "\n";
            return EndWithFailure(ctx, FailureOf(nullptr, nullptr, why), *json);
        }
        // The prompter answers yes by itself only with --yes, and otherwise asks through
        // ctx.answers.
        CCliPrompter prompter(ctx.err, *yes, ctx.answers);
        prompter.subject = *path;
        CCliConnection connection(*options, *record, prompter, ctx.err, record->unitNumber);
        const UnitResult written = WriteUnit(connection.Session(), *record, false);
        if (written.outcome == UnitOutcome::Done) {
            ctx.exitCode = kExitClean;
            return;
        }
        // This note is printed before EndWith, which then reports the failure itself and sets the
        // exit status.
        if (written.partialTable)
            ctx.err << "linksmithctl: the unit may now hold a partial mapping table; linksmithctl verify " << *path
                    << " shows what it holds\n";
        connection.EndWith(ctx, written, *json);
    });
}
