#pragma once
#include <string>
#include <vector>

#include "comm/UnitSession.h"
#include "monitor/MonitorTarget.h"

class CNetworkPlan;

// The units a monitor, watch or exporter reads: one connection, or every node of a network file.
class CMonitorTargets {
public:
    // One unit, labelled "unit".
    static MonitorTarget Single(const std::string& device, const std::string& gateway, unsigned unit, int timeoutMs);
    // The route a unit session reaches target on (simulated: every exchange goes to that peer).
    static UnitRoute Route(const MonitorTarget& target, IDatagramPeer* simulated = nullptr);
    // Every node of a loaded network, reached as FromNetworkFile reaches them.
    static std::vector<MonitorTarget> FromPlan(const CNetworkPlan& plan, int timeoutMs);
    // Every node of the network file at path, labelled with its node number, reached as the file
    // (else the node's settings file) says; each lists all the file's nodes. False with the
    // file's problems, one line each, in why. A sync of the network stopped part-way is first
    // completed or rolled back; why then starts with what became of it, also when true.
    static bool FromNetworkFile(const std::string& path, int timeoutMs, std::vector<MonitorTarget>* targets,
                                std::vector<std::string>* why);
};
