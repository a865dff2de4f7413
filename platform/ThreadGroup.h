#pragma once
#include <cstddef>
#include <functional>
#include <memory>

// Threads in numbered slots, each with a stack of a given size, for many that run side by side
// and end about together (a network run's one thread per unit). On Linux the stacks, each below a
// guard page, are cut from one mapping the group holds and frees once at its end: no thread maps a
// stack of its own, nor clears and unmaps it as it ends, each of which makes every processor flush
// its address translations (a few hundred such flushes take milliseconds on two processors, and the
// ends queue up behind them).
class CThreadGroup {
public:
    CThreadGroup(size_t capacity, size_t stackBytes);
    // Joins every thread started and not joined yet. No Start may be under way.
    ~CThreadGroup();
    CThreadGroup(const CThreadGroup&) = delete;
    CThreadGroup& operator=(const CThreadGroup&) = delete;

    // Starts slot's thread (slot below capacity, each slot once) running work. False, with work not
    // run, when the system gives no thread. Any thread may start slots, also one of the group's,
    // several at once.
    bool Start(size_t slot, std::function<void()> work);
    // Waits until slot's thread has ended; returns at once when it did not start or was joined
    // already. Only after Start(slot) has returned, on whichever thread.
    void Join(size_t slot);

private:
    struct Slots;  // the threads as the system knows them, and their stacks
    std::unique_ptr<Slots> m_slots;
};
