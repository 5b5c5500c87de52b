#pragma once

#include <functional>
#include <mutex>

namespace ferrybox {

// Lets another thread end a child process that a blocking run waits for: a connection test the
// user gave up on. A stop asked for before the child has started ends it as soon as it starts.
class ProcessStopper {
public:
    void stop();
    bool stopped() const;

    // The run's side. end ends the running child; false when a stop came first, so the caller
    // ends the child itself at once.
    bool attach(std::function<void()> end);
    // The child is about to be reaped: its id may name another process from now on.
    void detach();

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_end;
    bool m_stopped = false;
};

}  // namespace ferrybox
