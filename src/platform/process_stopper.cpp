/*
 * One mutex guards the flag and the callback, so a stop either reaches the attached callback or
 * makes a later attach() return false.
 */
#include "platform/process_stopper.h"

#include <utility>

namespace ferrybox {

void ProcessStopper::stop() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    // The callback runs under the lock: detach() waits for it to finish, and it must not call back
    // into this object.
    if (m_end) m_end();
}

bool ProcessStopper::stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool ProcessStopper::attach(std::function<void()> end) {
    std::lock_guard lock(m_mutex);
    if (m_stopped) return false;
    m_end = std::move(end);
    return true;
}

void ProcessStopper::detach() {
    std::lock_guard lock(m_mutex);
    m_end = nullptr;
}

}  // namespace ferrybox
