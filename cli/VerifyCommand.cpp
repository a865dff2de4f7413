/*
 * Registers verify, which reads a settings file and compares it with the unit through a connection
 * given the file's unit number. The differences are then printed through PrintVerifyResult, which
 * also sets the exit code from their count.
 */
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>

#include "cli/CliFailure.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/RecordJson.h"
#include "cli/ConnectionOptions.h"
#include "cli/SettingsInput.h"

// Reads the unit's parameters and lists every item that differs from a settings file.
void AddVerifyCommand(CLI::App& app, CliContext& ctx) {
    auto* cmd = app.add_subcommand("verify", "Compare a settings file with the unit (the file's unit number "
                                             "unless --unit is given): exit 0 on match, 1 on differences, 2 when "
                                             "refused, 3 when the communication failed, 4 when the unit answered "
                                             "with a failure");
    auto options = std::make_shared<ConnectionOptions>();
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    AddConnectionOptions(*cmd, *options);
    cmd->add_option("FILE", *path, "Settings file to compare with the unit")->required();
    cmd->add_flag("--json", *json, "Print the rows as JSON");
    cmd->callback([&ctx, options, path, json] {
        // The record is created before the connection and passed to it by reference, so it must
        // stay alive while the session uses it.
        auto record = std::make_unique<CUnitSettings>();
        CliFailure unreadable;
        // Only an unreadable file stops here; a file read with defaults put in is still compared.
        if (ReadSettingsForCli(*path, *record, ctx, &unreadable) == kExitRefused)
            return EndWithFailure(ctx, unreadable, *json);
        CCliPrompter prompter(ctx.err);
        CCliConnection connection(*options, *record, prompter, ctx.err, record->unitNumber);
        const UnitResult verified = VerifyUnit(connection.Session(), *record);
        // Only a Failed outcome ends early; any other outcome prints the comparison result held by
        // the communication object.
        if (verified.outcome == UnitOutcome::Failed) return connection.EndWith(ctx, verified, *json);
        PrintVerifyResult(connection.Session().Comm().m_verifyResult, *json, ctx);
    });
}
