/*
 * Runs work on Windows threads held in a fixed number of slots: Start launches a thread into an
 * empty slot, Join waits for it, closes its handle and empties the slot, and the destructor joins
 * every slot, so destroying the group waits for all running work.
 */
#include "platform/ThreadGroup.h"

#include <windows.h>
#include <process.h>

#include <vector>

struct CThreadGroup::Slots {
    std::vector<HANDLE> threads;  // null: not running
    unsigned stackBytes = 0;
};

namespace {
unsigned __stdcall RunWork(void* work) {
    // Takes ownership of the copy Start allocated, deleting it when the work returns.
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    (*owned)();
    return 0;
}
}  // namespace

CThreadGroup::CThreadGroup(size_t capacity, size_t stackBytes) : m_slots(std::make_unique<Slots>()) {
    m_slots->threads.assign(capacity, nullptr);
    m_slots->stackBytes = static_cast<unsigned>(stackBytes);
}

CThreadGroup::~CThreadGroup() {
    for (size_t slot = 0; slot < m_slots->threads.size(); ++slot) Join(slot);
}

bool CThreadGroup::Start(size_t slot, std::function<void()> work) {
    // A slot stays busy until Join empties it, even after its work has ended.
    if (slot >= m_slots->threads.size() || m_slots->threads[slot]) return false;
    auto* owned = new std::function<void()>(std::move(work));
    // Reserved, not committed, as the program's own stack is.
    const uintptr_t handle =
        _beginthreadex(nullptr, m_slots->stackBytes, RunWork, owned, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        delete owned;
        return false;
    }
    m_slots->threads[slot] = reinterpret_cast<HANDLE>(handle);
    return true;
}

void CThreadGroup::Join(size_t slot) {
    if (slot >= m_slots->threads.size() || !m_slots->threads[slot]) return;
    WaitForSingleObject(m_slots->threads[slot], INFINITE);
    CloseHandle(m_slots->threads[slot]);
    m_slots->threads[slot] = nullptr;
}
