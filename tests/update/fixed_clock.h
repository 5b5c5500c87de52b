#pragma once

#include "platform/clock.h"

namespace ferrybox::test {

// A clock that stands still until a test moves it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime now) : m_now(now) {}
    LocalDateTime now() const override { return m_now; }
    void sleepFor(std::chrono::milliseconds) override {}
    void set(LocalDateTime now) { m_now = now; }

private:
    LocalDateTime m_now;
};

}  // namespace ferrybox::test
