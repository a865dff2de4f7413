#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "monitor/MonitorReading.h"
#include "monitor/MonitorTarget.h"

class CUnitReader;
class IDatagramPeer;

// The readers of every watched unit, each on a thread of its own, so that one round reads all
// units side by side: a round takes as long as its slowest unit, not the sum of them. Each unit
// has at most one read under way.
class CUnitPool {
public:
    CUnitPool(std::vector<MonitorTarget> targets, IDatagramPeer* simulated = nullptr, bool wholeHistory = true);
    ~CUnitPool();
    CUnitPool(const CUnitPool&) = delete;
    CUnitPool& operator=(const CUnitPool&) = delete;

    size_t Size() const { return m_workers.size(); }
    const MonitorTarget& Target(size_t i) const;

    // One round: every unit read once, in parallel; the readings in the targets' order. A unit
    // another user in the program holds is not read: its reading says paused. Rounds run one at
    // a time.
    std::vector<MonitorReading> ReadAll();
    // Unit i read once on the calling thread, so units can be read each on a clock of its own;
    // it waits for a read of the same unit already under way.
    MonitorReading ReadOne(size_t i);

private:
    struct Worker {
        std::unique_ptr<CUnitReader> reader;
        std::mutex readMutex;  // held while the reader reads
        std::thread thread;
        mutable std::mutex mutex;
        std::condition_variable cv;
        bool queued = false;   // a read was asked for
        bool done = false;     // result holds the answer to the last request
        bool stop = false;
        MonitorReading result;
    };
    void Run(Worker& w);

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::mutex m_roundMutex;
};
