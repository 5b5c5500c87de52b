#pragma once

#include <chrono>
#include <functional>

#include "platform/clock.h"

namespace ferrybox::test {

// A clock that stands still until a test moves it; a wait returns at once after running
// onSleep, which lets a test act as another program during the wait.
class FakeClock final : public Clock {
public:
    LocalDateTime current{CivilDate{2024, 3, 5}, TimeOfDay{10, 15, 0}, 0};
    std::function<void()> onSleep;
    std::chrono::milliseconds slept{0};
    int sleeps = 0;

    LocalDateTime now() const override { return current; }
    void sleepFor(std::chrono::milliseconds duration) override {
        slept += duration;
        ++sleeps;
        if (onSleep) onSleep();
    }
};

}  // namespace ferrybox::test
