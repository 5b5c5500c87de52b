#pragma once

#include <unistd.h>

#include <utility>

namespace ferrybox {

// An open file descriptor that is closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // Hands the descriptor over to another owner.
    int release() { return std::exchange(m_descriptor, -1); }
    // Closing reports the last write errors of some file systems, so callers that wrote check it.
    int close() {
        if (m_descriptor < 0) return 0;
        int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result;
    }

private:
    int m_descriptor;
};

}  // namespace ferrybox
