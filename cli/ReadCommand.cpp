/*
 * Adds the "read" subcommand, which connects to one unit, reads its parameters and saves them to
 * the given settings file, leaving any failure's report and exit code to connection.EndWith.
 */
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "cli/CliFailure.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/ConnectionOptions.h"

// PLC to file: the unit's parameters as a settings file of the .lsm dialect.
void AddReadCommand(CLI::App& app, CliContext& ctx) {
    auto* cmd = app.add_subcommand("read", "Read the unit's parameters and save them as a settings file (.lsm): "
                                           "exit 0 when saved, 2 when refused or not saved, 3 when the "
                                           "communication failed, 4 when the unit answered with a failure");
    auto options = std::make_shared<ConnectionOptions>();
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    AddConnectionOptions(*cmd, *options);
    cmd->add_option("OUT", *path, "Settings file to write (.lsm dialect; replaced when it exists)")->required();
    cmd->add_flag("--json", *json, "Report a failure as one JSON object on stdout");
    cmd->callback([&ctx, options, path, json] {
        // Record is filled by ReadUnit and then saved to the path.
        auto record = std::make_unique<CUnitSettings>();
        CCliPrompter prompter(ctx.err);
        // The prompter's questions name the output file.
        prompter.subject = *path;
        CCliConnection connection(*options, *record, prompter, ctx.err);
        // ReadUnit takes the path, so saving is part of its outcome.
        const UnitResult read = ReadUnit(connection.Session(), *record, *path);
        // Failures of the read or of the save go through EndWith, which also handles --json.
        if (read.outcome != UnitOutcome::Done) return connection.EndWith(ctx, read, *json);
        ctx.exitCode = kExitClean;
    });
}
