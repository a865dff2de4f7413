/*
 * Runs linksmithctl inside this process through RunCli, capturing its output and error streams as
 * strings together with its exit status.
 */
#include "tests/support/CtlRunner.h"

#include <sstream>

#include "cli/Cli.h"

// The program's name goes first because RunCli receives argv as main would; argv points into args,
// which lives until the call returns.
CtlRun RunCtl(std::vector<std::string> args, std::istream* answers) {
    args.insert(args.begin(), "linksmithctl");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    CtlRun run;
    run.status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err, answers);
    run.out = out.str();
    run.err = err.str();
    return run;
}
