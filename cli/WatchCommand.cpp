#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>

#include "cli/Commands.h"
#include "cli/ConnectionOptions.h"
#include "monitor/MonitorEvents.h"
#include "monitor/MonitorScheduler.h"
#include "monitor/MonitorTargets.h"
#include "monitor/UnitPool.h"
#include "platform/StopSignals.h"
#include "sim/SimServer.h"

// linksmithctl watch: reads the unit (or every unit of a network), each on its own clock, and
// prints what changed, one line per event in time order, the first good read as the starting state.
namespace {
struct WatchOptions {
    ConnectionOptions connection;
    std::string network;
    int intervalMs = 1000;
    int count = 0;  // 0: until a signal
    bool json = false;
};

std::atomic<bool> g_stop{false};
void OnStopSignal(int) { g_stop = true; }

void RunWatch(const WatchOptions& o, const CLI::App& cmd, CliContext& ctx) {
    std::vector<MonitorTarget> targets;
    std::unique_ptr<CSimServer> sim;
    if (!MonitorTargetsOf("watch", o.network, o.connection, cmd, ctx.err, &targets, &sim)) {
        ctx.exitCode = kExitRefused;
        return;
    }
    // SIGINT and SIGTERM (Ctrl+C on Windows) end the watch after the reads under way; the
    // previous handlers come back after.
    g_stop = false;
    CStopSignals signals(&OnStopSignal);
    CUnitPool pool(targets, sim.get(), true);
    std::vector<CUnitEvents> units(targets.begin(), targets.end());
    std::vector<std::string> labels;
    for (const auto& t : targets) labels.push_back(t.label);
    CEventOrder order(labels);

    // Each unit is read on its own clock; its readings come here through a queue.
    using Clock = std::chrono::system_clock;
    struct Delivered {
        size_t unit;
        MonitorReading reading;
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Delivered> queue;
    const Clock::time_point started = Clock::now();
    CMonitorScheduler scheduler(pool);
    scheduler.Start(
        o.intervalMs,
        [&](size_t unit, const MonitorReading& reading) {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back({unit, reading});
            // Dated as it is queued, so a reading taken later from the queue is never older than
            // the moment the queue was last emptied.
            queue.back().reading.time = Clock::now();
            arrived.notify_one();
        },
        o.count);

    // By unit: how far its events are known. A unit that answered (or has not been read yet) may
    // still report a failure dated from the start of its next read, which is after its last
    // reading; a unit whose reads fail reports nothing but a recovery, dated when it comes. A
    // line waits until every unit is known past its time, so the lines come in time order and a
    // network-wide change with all who saw it.
    std::vector<Clock::time_point> readTo(units.size(), started);
    std::vector<int> reads(units.size(), 0);
    size_t finished = 0;
    bool anyGood = false;
    auto take = [&](std::deque<Delivered>& batch) {
        for (auto& d : batch) {
            order.Add(units[d.unit].Take(d.reading));
            anyGood = anyGood || d.reading.ok;
            readTo[d.unit] = d.reading.time;
            if (o.count != 0 && ++reads[d.unit] >= o.count) {
                readTo[d.unit] = Clock::time_point::max();
                ++finished;
            }
        }
        batch.clear();
    };
    auto knownTo = [&](Clock::time_point emptied) {
        Clock::time_point until = Clock::time_point::max();
        for (size_t i = 0; i < units.size(); ++i) {
            const bool failing = units[i].Last() && !units[i].Last()->ok;
            until = std::min(until, failing ? std::max(emptied, readTo[i]) : readTo[i]);
        }
        return until;
    };
    auto print = [&](const std::vector<MonitorEvent>& events) {
        for (const auto& e : events)
            ctx.out << (o.json ? CMonitorEvents::JsonLine(e) : CMonitorEvents::TextLine(e)) << "\n";
        ctx.out.flush();
    };
    std::deque<Delivered> batch;
    while (!g_stop && (o.count == 0 || finished < units.size())) {
        Clock::time_point emptied;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // A signal only sets a flag, so the wait looks at it now and then.
            arrived.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue.empty(); });
            batch.swap(queue);
            emptied = Clock::now();
        }
        take(batch);
        print(order.Release(knownTo(emptied)));
    }
    scheduler.Stop();
    batch.swap(queue);
    take(batch);
    print(order.ReleaseAll());
    // Not one good reading: the units were never reached.
    ctx.exitCode = anyGood ? kExitClean : kExitCommFailed;
}
}  // namespace

void AddWatchCommand(CLI::App& app, CliContext& ctx) {
    auto options = std::make_shared<WatchOptions>();
    auto* cmd = app.add_subcommand("watch",
                                   "Read the unit (or every unit of a network file) at an interval and print each "
                                   "change as a line: the first read as the starting state, then nodes joining or "
                                   "leaving the data link, upper layer changes, error bits, new error history "
                                   "records, reads failing and recovering (what changed meanwhile told on recovery); "
                                   "with --network a change of the network once, with the units that saw it; exit 0 "
                                   "after --count reads of each unit or on SIGINT/SIGTERM, 3 when no read "
                                   "succeeded, 2 when refused");
    AddConnectionOptions(*cmd, options->connection);
    cmd->add_option("--network", options->network, "Watch every node of this network file instead of one unit");
    cmd->add_option("--interval", options->intervalMs,
                    "Milliseconds from one read of a unit to its next (default 1000)")
        ->check(CLI::Range(100, 3600000));
    cmd->add_option("--count", options->count, "Stop after this many reads of each unit (default: until a signal)")
        ->check(CLI::Range(1, 100000000));
    cmd->add_flag("--json", options->json,
                  "One JSON object per line: time (ISO 8601), target, kind, node, old, new (and bit, label, "
                  "seen_by)");
    cmd->callback([&ctx, options, cmd] { RunWatch(*options, *cmd, ctx); });
}
