/*
 * Owns one reader and one thread per target. ReadAll sets each worker's queued flag and waits for
 * its done flag, while the worker thread reads and stores result. ReadOne skips the thread and
 * reads on the caller, and readMutex keeps the two paths from reading through one reader at once.
 */
#include "monitor/UnitPool.h"

#include "monitor/UnitReader.h"

CUnitPool::CUnitPool(std::vector<MonitorTarget> targets, IDatagramPeer* simulated, bool wholeHistory) {
    for (auto& t : targets) {
        auto w = std::make_unique<Worker>();
        w->reader = std::make_unique<CUnitReader>(std::move(t), simulated);
        w->reader->SetWholeHistory(wholeHistory);
        m_workers.push_back(std::move(w));
    }
    // Threads start only once every worker is in m_workers; each captures its heap Worker, not the
    // vector slot.
    for (auto& w : m_workers) {
        Worker* worker = w.get();
        worker->thread = std::thread([this, worker] { Run(*worker); });
    }
}

CUnitPool::~CUnitPool() {
    // Every stop flag is set before the first join, so workers wind down together rather than one
    // after another.
    for (auto& w : m_workers) {
        {
            std::lock_guard<std::mutex> lock(w->mutex);
            w->stop = true;
        }
        w->cv.notify_all();
    }
    for (auto& w : m_workers)
        if (w->thread.joinable()) w->thread.join();
}

const MonitorTarget& CUnitPool::Target(size_t i) const { return m_workers.at(i)->reader->Target(); }

void CUnitPool::Run(Worker& w) {
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        // Sleeps until a round queues a read or the pool stops; stop wins over a pending request.
        w.cv.wait(lock, [&w] { return w.stop || w.queued; });
        if (w.stop) return;
        w.queued = false;
        // w.mutex is released for the read so ReadAll can queue the other workers and the
        // destructor can set stop.
        lock.unlock();
        MonitorReading reading;
        {
            std::lock_guard<std::mutex> one(w.readMutex);
            reading = w.reader->Read();
        }
        lock.lock();
        w.result = std::move(reading);
        w.done = true;
        w.cv.notify_all();
    }
}

std::vector<MonitorReading> CUnitPool::ReadAll() {
    // One round at a time, since each worker's done and result answer a single request.
    std::lock_guard<std::mutex> round(m_roundMutex);
    for (auto& w : m_workers) {
        std::lock_guard<std::mutex> lock(w->mutex);
        // done is cleared before queued is set, so the wait below cannot take the previous round's
        // result.
        w->done = false;
        w->queued = true;
        w->cv.notify_all();
    }
    std::vector<MonitorReading> readings;
    readings.reserve(m_workers.size());
    for (auto& w : m_workers) {
        std::unique_lock<std::mutex> lock(w->mutex);
        w->cv.wait(lock, [&w] { return w->done; });
        readings.push_back(w->result);
    }
    return readings;
}

MonitorReading CUnitPool::ReadOne(size_t i) {
    Worker& w = *m_workers.at(i);
    std::lock_guard<std::mutex> lock(w.readMutex);
    return w.reader->Read();
}
