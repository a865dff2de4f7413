/*
 * Builds monitor targets from one connection or from every node of a network plan, and turns a
 * target back into the route a unit session uses. FromNetworkFile first recovers any interrupted
 * sync, then loads the plan and hands it to FromPlan, collecting messages in why.
 */
#include "monitor/MonitorTargets.h"

#include "network/NetworkPlan.h"
#include "network/NetworkSync.h"

MonitorTarget CMonitorTargets::Single(const std::string& device, const std::string& gateway, unsigned unit,
                                      int timeoutMs) {
    MonitorTarget t;
    t.label = "unit";
    t.device = device;
    t.gateway = gateway;
    t.unit = unit;
    t.timeoutMs = timeoutMs;
    return t;
}

std::vector<MonitorTarget> CMonitorTargets::FromPlan(const CNetworkPlan& plan, int timeoutMs) {
    std::vector<int> listed;
    // Gathered before any target is built, so every target carries the plan's full list of node
    // numbers, its own included.
    for (const auto& n : plan.nodes) listed.push_back(n.Number());
    std::vector<MonitorTarget> targets;
    for (const auto& n : plan.nodes) {
        MonitorTarget t;
        // The node number as text becomes the label.
        t.label = std::to_string(n.Number());
        t.device = n.device;
        t.gateway = n.gateway;
        t.unit = n.unit;
        t.timeoutMs = timeoutMs;
        t.listedNodes = listed;
        targets.push_back(std::move(t));
    }
    return targets;
}

bool CMonitorTargets::FromNetworkFile(const std::string& path, int timeoutMs, std::vector<MonitorTarget>* targets,
                                      std::vector<std::string>* why) {
    const FileSetRecovery recovery = CNetworkSync::Recover(path);
    // Any outcome other than kNothing is reported, even when the load later succeeds; kFailed
    // stops before the plan is read.
    if (recovery.outcome != FileSetRecovery::kNothing) why->push_back(recovery.text);
    if (recovery.outcome == FileSetRecovery::kFailed) return false;
    CNetworkPlan plan;
    const bool ok = plan.Load(path);
    for (const auto& p : plan.file.Problems())
        if (p.error || !ok) why->push_back(plan.file.ProblemLine(p));
    if (!ok) return false;
    *targets = FromPlan(plan, timeoutMs);
    // A file that loads but names no node counts as a failure, so true never comes with an empty
    // list.
    if (targets->empty()) {
        why->push_back(path + ": the network file names no node");
        return false;
    }
    return true;
}

UnitRoute CMonitorTargets::Route(const MonitorTarget& target, IDatagramPeer* simulated) {
    UnitRoute route;
    route.device = target.device;
    route.gateway = target.gateway;
    route.unit = target.unit;
    route.timeoutMs = target.timeoutMs;
    route.simulated = simulated;
    return route;
}
