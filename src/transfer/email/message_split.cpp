#include "transfer/email/message_split.h"

#include <algorithm>

namespace ferrybox {
namespace {

// A Received line is a few hundred bytes and postfix's envelope records a few more; 16 KiB
// leaves room for several of each, and a small limit keeps all but a fiftieth of itself.
constexpr std::uint64_t kHeadroom = 16 * 1024;

}  // namespace

std::uint64_t MessageSplit::budgetFor(std::uint64_t sizeLimit) {
    return sizeLimit - std::min(kHeadroom, sizeLimit / 50);
}

MessageSplit::MessageSplit(std::uint64_t frameSize, std::vector<std::uint64_t> partSizes,
                           std::uint64_t sizeLimit) {
    const auto budget = budgetFor(sizeLimit);
    std::vector<std::size_t> current;
    std::uint64_t currentSize = frameSize;
    for (std::size_t index = 0; index < partSizes.size(); ++index) {
        auto part = partSizes[index];
        if (frameSize > budget || part > budget - frameSize) {
            m_oversized.push_back(index);
            continue;
        }
        if (!current.empty() && part > budget - currentSize) {
            m_messages.push_back(std::move(current));
            current.clear();
            currentSize = frameSize;
        }
        current.push_back(index);
        currentSize += part;
    }
    if (!current.empty()) m_messages.push_back(std::move(current));
}

}  // namespace ferrybox
