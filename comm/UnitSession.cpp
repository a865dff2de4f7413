/*
 * Checks a unit's route and builds the session that talks to the unit. Refusal validates the
 * device and gateway strings and the unit number before anything is set up. Start configures the
 * middleware and the communication object from the route and options, then initialises them and
 * opens the project, caching the answer. Open and Close manage the PLC on top of Start. The
 * failure helpers report the refusal, the communication object's report or the last message shown.
 */
#include "comm/UnitSession.h"

#include "comm/DeviceString.h"
#include "comm/ExitStatus.h"

namespace {
// Why one device string cannot carry the route ("" when it can). A value the middleware would
// not understand must not be replaced by its default: a mistyped port would reach another unit.
std::string Unusable(const CDeviceString& d, const std::string& what, const std::string& text) {
    struct Range {
        const char* section;
        const char* key;
        long lowest;
        long highest;
    };
    // Only keys that are present are checked; the fallback lowest-1 lies outside the range, so a
    // value GetNumber falls back on is refused, never defaulted.
    static const Range kRanges[] = {{"NET", "PORT", 1, 65535},  {"NET", "TMO", 1, 3600000},  {"NET", "FRAME", 1, 65535},
                                     {"ADDRESS", "DNA", 0, 255}, {"ADDRESS", "DA1", 0, 255}};
    for (const Range& r : kRanges) {
        if (!d.Has(r.section, r.key)) continue;
        const long value = d.GetNumber(r.section, r.key, r.lowest - 1);
        if (value < r.lowest || value > r.highest)
            return what + " has " + r.key + " \"" + d.Get(r.section, r.key) + "\", not a number from " +
                   std::to_string(r.lowest) + " to " + std::to_string(r.highest) + ": " + text;
    }
    // A HOST made only of spaces or tabs counts as empty.
    if (d.Has("NET", "HOST") && d.Get("NET", "HOST").find_first_not_of(" \t") == std::string::npos)
        return what + " names an empty HOST: " + text;
    const std::string link = d.Get("NET", "LINK");
    // An absent LINK passes; only UDP and SIM are accepted.
    if (!link.empty() && link != "UDP" && link != "SIM") return what + " names an unknown LINK \"" + link + "\": " + text;
    return std::string();
}
}  // namespace

std::string UnitRoute::Refusal() const {
    // Checks the same text Start will use: the default device string when none is given.
    const std::string text = device.empty() ? std::string(CCommuProcess::kDefaultDeviceString) : device;
    CDeviceString parsed;
    if (!parsed.Parse(text)) return "malformed device string: " + text;
    std::string why = Unusable(parsed, "the device string", text);
    if (!why.empty()) return why;
    // The one gateway entry a session has is the route's gateway.
    const std::string gate = parsed.Get("NET", "GATE");
    // GATE is accepted only when a gateway string is given and GATE names the session's single
    // gateway entry.
    if (parsed.Has("NET", "GATE") && (gateway.empty() || gate != CCommuProcess::kGatewayEntry))
        return "the device string routes through a gateway entry \"" + gate + "\" that is not given: " + text;
    if (!gateway.empty()) {
        // parsed is reused here; the device's values are no longer needed once its checks have
        // passed.
        if (!parsed.Parse(gateway)) return "malformed gateway device string: " + gateway;
        why = Unusable(parsed, "the gateway's device string", gateway);
        if (!why.empty()) return why;
        // The middleware routes through one gateway; one that routes on would send in a circle.
        if (parsed.Has("NET", "GATE")) return "the gateway's device string names a gateway itself: " + gateway;
    }
    // unit is unsigned, so only the upper bound is checked.
    if (unit > 15) return "unit number " + std::to_string(unit) + " is outside 0-15";
    return std::string();
}

CUnitSession::CUnitSession(UnitRoute route, CUnitSettings& record, IPrompter& prompter, UnitSessionOptions options)
    : m_route(std::move(route)),
      m_options(std::move(options)),
      m_shown(prompter),
      m_middleware(m_clock),
      m_comm(record, m_shown, m_middleware) {}

CUnitSession::~CUnitSession() {
    // A refused route never got as far as the communication object.
    if (m_started == Started::No || !m_refusal.empty()) return;
    m_comm.ClosePlc();
    m_comm.Shutdown();
}

bool CUnitSession::Start() {
    // The first answer is cached: later calls neither recheck the route nor initialise again.
    if (m_started != Started::No) return m_started == Started::Yes;
    m_refusal = m_route.Refusal();
    if (!m_refusal.empty()) {
        m_started = Started::Failed;
        return false;
    }
    std::string device = m_route.device.empty() ? std::string(CCommuProcess::kDefaultDeviceString) : m_route.device;
    std::string gateway = m_route.gateway;
    if (m_route.simulated) m_middleware.SetSimulateAll(true);
    // May rewrite device and gateway (simulated endpoint, gateway entry, TMO) before they become
    // the launch configuration below.
    m_middleware.PrepareRoute(&device, &gateway, CCommuProcess::kGatewayEntry, m_route.simulated, m_route.timeoutMs);
    if (m_options.frameLog) m_middleware.SetFrameLog(m_options.frameLog);
    // A side-by-side session turns off spinning both in the middleware worker and in the
    // communication object's wait.
    m_middleware.SetWorkerSpin(!m_options.sideBySide);
    m_middleware.SetCarryOnCaller(m_options.carryOnCaller);
    if (m_options.profile.empty())
        m_comm.UseNoProfile();
    else
        m_comm.SetProfileFile(m_options.profile);
    m_comm.SetCatalogFile(m_options.catalog);
    m_comm.SetLaunchConfiguration(device, gateway);
    m_comm.SetUnitNumber(m_route.unit);
    m_comm.SetSpinBeforeWait(!m_options.sideBySide);
    m_comm.SetPumpHook(m_options.pump);
    m_comm.SetStopBeforeCommand(m_options.stopBeforeCommand);
    m_comm.SetLeaseWhileOpen(m_options.leaseWhileOpen);
    // Set before Initialize so that a failed Initialize or OpenProject still leaves the refusal
    // empty, and the destructor then closes and shuts down what was partly started.
    m_started = Started::Yes;
    if (m_comm.Initialize() && m_comm.OpenProject()) return true;
    m_started = Started::Failed;
    return false;
}

bool CUnitSession::Open() {
    if (!Start()) return false;
    if (IsOpen()) return true;
    if (!m_comm.OpenPlc()) return false;
    // Each opening bumps this count, so UnitChecked turns false again after a reopen; zero means
    // the unit was never checked.
    ++m_openings;
    return true;
}

void CUnitSession::Close() {
    m_comm.ClosePlc();
}

CommandFailure CUnitSession::Failure(const std::string& ownText) const {
    // A refused route reports kExitRefused with the refusal text, without consulting the
    // communication object.
    if (!m_refusal.empty()) return CommandFailure{kExitRefused, 0, m_refusal, {}};
    return DescribeFailure(&m_comm, m_shown.id, m_shown.inserts, ownText);
}

CommandFailure CUnitSession::ShownFailure(const std::string& ownText) const {
    // An id of 0 means nothing was shown since ForgetShown, so ownText becomes the description.
    return m_shown.id != 0 ? DescribeFailure(nullptr, m_shown.id, m_shown.inserts) : DescribeFailure(nullptr, 0, {}, ownText);
}
