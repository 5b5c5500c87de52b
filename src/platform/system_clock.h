#pragma once

#include "platform/clock.h"

namespace ferrybox {

// Local wall-clock time of the machine.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
};

}  // namespace ferrybox
