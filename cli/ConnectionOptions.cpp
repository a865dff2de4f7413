/*
 * Builds the connection side of the commands that talk to units. AddConnectionOptions binds the
 * shared options into a ConnectionOptions. CCliConnection turns those into a UnitRoute and a
 * CUnitSession, adding a simulated unit or a frame logger on the error stream when asked. EndWith
 * writes the session's open error and route refusal before handing the failure to EndWithFailure.
 * MonitorTargetsOf makes the same choice for watch and exporter: every node of a network file, or
 * the single route the options give.
 */
#include "cli/ConnectionOptions.h"

#include "comm/DeviceCatalog.h"

#include <CLI/CLI.hpp>

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <ostream>

#include "comm/ProfileFile.h"
#include "monitor/MonitorTargets.h"
#include "platform/LocalTime.h"
#include "sim/SimServer.h"

namespace {
// One line per datagram: local time to the microsecond, the direction, then each byte as two hex
// digits. For example, outgoing bytes 0x0a 0xff at 12:00:01.000250 give "12:00:01.000250 -> 0a
// ff".
std::string FrameLine(bool outgoing, const std::vector<uint8_t>& bytes) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const std::tm local = LocalTime(tv.tv_sec);
    char stamp[48];
    size_t n = std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    // strftime returns how many characters it wrote (8 for HH:MM:SS), so the microseconds go
    // directly after them.
    std::snprintf(stamp + n, sizeof stamp - n, ".%06ld", static_cast<long>(tv.tv_usec));
    std::string line = std::string(stamp) + (outgoing ? " ->" : " <-");
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    return line + "\n";
}

// The command-line tool keeps its own profile, so scripts never change the program's entries.
std::string CliProfile() {
    std::string path = CProfileFile::DefaultPath();
    size_t slash = path.rfind('/');
    // The ini sits in the default profile's directory; a path without a slash gives just the bare
    // file name.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "linksmithctl.ini";
}
}  // namespace

void AddConnectionOptions(CLI::App& command, ConnectionOptions& options) {
    command.add_option("--device", options.device, "Device string of the PLC, e.g. \"[NET]HOST:127.0.0.1;PORT:9600;\"");
    command.add_option("--gateway", options.gateway, "Device string of a gateway PLC to route through");
    command.add_flag("--simulate", options.simulate, "Talk to a simulated unit inside this program");
    command.add_option("--unit", options.unit, "Unit number of the network unit (0-15)")
        ->check(CLI::Range(0, 15))
        ->each([&options](const std::string&) { options.unitGiven = true; });
    command.add_option("--timeout", options.timeoutMs, "Response time-out, milliseconds")
        ->check(CLI::Range(1, 3600000));
    command.add_flag("--log-frames", options.logFrames, "Write every datagram as a timestamped hex line to stderr");
}

CCliConnection::CCliConnection(const ConnectionOptions& options, CUnitSettings& settings, IPrompter& prompter,
                               std::ostream& err, unsigned defaultUnit)
    : m_err(err) {
    UnitRoute route;
    route.device = options.device;
    route.gateway = options.gateway;
    route.unit = options.unitGiven ? static_cast<unsigned>(options.unit) : defaultUnit;
    route.timeoutMs = options.timeoutMs;
    if (options.simulate) {
        // The simulated unit sits at the unit number the commands address.
        m_sim = std::make_unique<CSimServer>();
        m_sim->HostUnits(0, {{0, route.unit}});
        route.simulated = m_sim.get();
    }
    UnitSessionOptions session;
    session.profile = CliProfile();
    session.catalog = CDeviceCatalog::InstalledPath();
    if (options.logFrames) {
        std::ostream* out = &m_err;
        // The lambda captures the address of the stream the command passed in, so frame lines go
        // where the command's errors go.
        session.frameLog = [out](bool outgoing, const std::vector<uint8_t>& bytes) { *out << FrameLine(outgoing, bytes); };
    }
    m_session = std::make_unique<CUnitSession>(route, settings, prompter, session);
}

CCliConnection::~CCliConnection() = default;

void CCliConnection::EndWith(CliContext& ctx, bool json) {
    UnitResult failed;
    failed.failure = m_session->Failure();
    EndWith(ctx, failed, json);
}

void CCliConnection::EndWith(CliContext& ctx, const UnitResult& result, bool json) {
    // The open error and the refusal are each written only when non-empty, and both come before
    // the exit status is set.
    const std::string why = m_session->OpenError();
    if (!why.empty()) m_err << "linksmithctl: " << why << "\n";
    // A route refused before anything was sent; the other reasons were shown as they came.
    const std::string refusal = m_session->Route().Refusal();
    if (!refusal.empty()) m_err << "linksmithctl: " << refusal << "\n";
    EndWithFailure(ctx, result.failure, json);
}

bool MonitorTargetsOf(const std::string& command, const std::string& network, const ConnectionOptions& connection,
                      const CLI::App& cmd, std::ostream& err, std::vector<MonitorTarget>* targets,
                      std::unique_ptr<CSimServer>* sim) {
    bool connectionGiven = false;
    // count is above zero whenever the option appeared, so even --unit 0 or --device with the
    // default string conflicts with --network.
    for (const char* name : {"--device", "--gateway", "--simulate", "--unit"}) connectionGiven |= cmd.count(name) > 0;
    if (!network.empty() && connectionGiven) {
        err << "linksmithctl: " << command << " takes either connection options or --network, not both\n";
        return false;
    }
    if (!network.empty()) {
        std::vector<std::string> why;
        // Every reason is written, one line each, whether or not the file loaded.
        const bool ok = CMonitorTargets::FromNetworkFile(network, connection.timeoutMs, targets, &why);
        for (const auto& line : why) err << "linksmithctl: " << line << "\n";
        return ok;
    }
    // Unlike CCliConnection, this path has no default unit: without --unit the target is unit 0.
    MonitorTarget t = CMonitorTargets::Single(connection.device, connection.gateway,
                                              static_cast<unsigned>(connection.unit), connection.timeoutMs);
    const std::string refusal = CMonitorTargets::Route(t).Refusal();
    if (!refusal.empty()) {
        err << "linksmithctl: " << refusal << "\n";
        return false;
    }
    targets->push_back(t);
    // With --simulate, the simulator hosting that unit number is handed back through *sim rather
    // than kept here.
    if (!connection.simulate) return true;
    *sim = std::make_unique<CSimServer>();
    (*sim)->HostUnits(0, {{0, static_cast<unsigned>(connection.unit)}});
    return true;
}
