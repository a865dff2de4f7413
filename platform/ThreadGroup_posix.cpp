#include "platform/ThreadGroup.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#ifndef MADV_GUARD_INSTALL
#define MADV_GUARD_INSTALL 102  // Linux 6.13 and later; older kernels refuse it
#endif

struct CThreadGroup::Slots {
    std::vector<pthread_t> threads;
    std::vector<char> running;  // started and not joined (char: slots are written side by side)
    size_t page = 0;
    size_t stackBytes = 0;      // per slot, guard page included
    char* stacks = nullptr;     // null: stacks of the system's own making, one by one
    size_t mapped = 0;
    bool guardsMade = false;    // every slot's guard page is there already
};

namespace {
void* RunWork(void* work) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    (*owned)();
    return nullptr;
}
}  // namespace

CThreadGroup::CThreadGroup(size_t capacity, size_t stackBytes) : m_slots(std::make_unique<Slots>()) {
    Slots& s = *m_slots;
    s.threads.resize(capacity);
    s.running.assign(capacity, 0);
    s.page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
    s.stackBytes = ((stackBytes < least ? least : stackBytes) + s.page - 1) / s.page * s.page + s.page;
    if (capacity == 0) return;
    // Reserved, not committed: only the pages a thread touches take memory.
    void* block = mmap(nullptr, capacity * s.stackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (block == MAP_FAILED) return;  // short of address space
    s.stacks = static_cast<char*>(block);
    s.mapped = capacity * s.stackBytes;
    // A guard page marked in the page tables (Linux 6.13 on) costs little as each thread starts.
    // Else each is a protected mapping of its own, all made now: made as the threads start, each
    // would wait for the running threads' page faults (and they for it), two per cent of a network
    // run of a few hundred threads.
    if (madvise(s.stacks, s.page, MADV_GUARD_INSTALL) == 0) return;
    for (size_t slot = 0; slot < capacity; ++slot)
        if (mprotect(s.stacks + slot * s.stackBytes, s.page, PROT_NONE) != 0) {
            munmap(block, s.mapped);  // short of mappings: the system's stacks then
            s.stacks = nullptr;
            return;
        }
    s.guardsMade = true;
}

CThreadGroup::~CThreadGroup() {
    for (size_t slot = 0; slot < m_slots->threads.size(); ++slot) Join(slot);
    if (m_slots->stacks) munmap(m_slots->stacks, m_slots->mapped);
}

bool CThreadGroup::Start(size_t slot, std::function<void()> work) {
    Slots& s = *m_slots;
    if (slot >= s.threads.size() || s.running[slot]) return false;
    auto* owned = new std::function<void()>(std::move(work));
    // On the group's stack, else (no mapping, or a sanitizer that wants more of a thread's stack
    // for itself than the slot has) on one of the system's.
    auto create = [&](bool onGroupStack) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        bool ready;
        if (onGroupStack) {
            // The guard page at the bottom: an overflow faults rather than runs into the next stack.
            char* bottom = s.stacks + slot * s.stackBytes;
            ready = (s.guardsMade || madvise(bottom, s.page, MADV_GUARD_INSTALL) == 0) &&
                    pthread_attr_setstack(&attributes, bottom + s.page, s.stackBytes - s.page) == 0;
        } else {
            ready = pthread_attr_setstacksize(&attributes, s.stackBytes - s.page) == 0;
        }
        ready = ready && pthread_create(&s.threads[slot], &attributes, RunWork, owned) == 0;
        pthread_attr_destroy(&attributes);
        return ready;
    };
    if (!(s.stacks && create(true)) && !create(false)) {
        delete owned;
        return false;
    }
    s.running[slot] = 1;
    return true;
}

void CThreadGroup::Join(size_t slot) {
    Slots& s = *m_slots;
    if (slot >= s.threads.size() || !s.running[slot]) return;
    pthread_join(s.threads[slot], nullptr);
    s.running[slot] = 0;
}
