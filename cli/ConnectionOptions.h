#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliFailure.h"
#include "comm/UnitSession.h"
#include "workflow/UnitOperations.h"

namespace CLI {
class App;
}
class CSimServer;
struct MonitorTarget;

// The connection options every command that talks to a unit shares.
struct ConnectionOptions {
    std::string device;   // device string of the PLC; empty = the default device string
    std::string gateway;  // device string of a gateway PLC to route through
    bool simulate = false;
    int unit = 0;
    bool unitGiven = false;  // --unit was on the command line
    int timeoutMs = 0;    // 0 keeps the device string's "TMO"
    bool logFrames = false;
};

void AddConnectionOptions(CLI::App& command, ConnectionOptions& options);

// The units watch and exporter read: every node of the network file, or else the one unit the
// connection options name (with --simulate, simulated in *sim). False after the reason was
// written on err.
bool MonitorTargetsOf(const std::string& command, const std::string& network, const ConnectionOptions& connection,
                      const CLI::App& cmd, std::ostream& err, std::vector<MonitorTarget>* targets,
                      std::unique_ptr<CSimServer>* sim);

// The unit session the connection options build for one command (with --simulate, on a
// simulated unit of its own at the unit number the command addresses). Its failures are
// described by the session; the command line adds the middleware's reason on err.
class CCliConnection {
public:
    // defaultUnit: the unit number when --unit is not given (a settings file's own).
    CCliConnection(const ConnectionOptions& options, CUnitSettings& settings, IPrompter& prompter, std::ostream& err,
                   unsigned defaultUnit = 0);
    ~CCliConnection();
    unsigned UnitNumber() const { return m_session->Route().unit; }
    CUnitSession& Session() { return *m_session; }
    // Ends the command with the session's failure (or the given one): the middleware's reason why
    // the PLC did not open and the refusal on err, the exit status, with json the failure object.
    void EndWith(CliContext& ctx, bool json);
    void EndWith(CliContext& ctx, const UnitResult& result, bool json);

private:
    std::ostream& m_err;
    std::unique_ptr<CSimServer> m_sim;
    std::unique_ptr<CUnitSession> m_session;
};
