#pragma once

#include <chrono>

#include "platform/date_time.h"

namespace ferrybox {

// The one source of "now" and of waiting, so that tests can move time without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

}  // namespace ferrybox
