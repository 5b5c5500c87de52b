#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrybox {

// How a queue is shared out among messages when one message would exceed the server's SIZE
// limit: files in queue order, each in exactly one message, a message closed when the next
// file would take it over the limit. A file that exceeds the limit in a message of its own
// goes in none.
class MessageSplit {
public:
    // frameSize: the bytes of a message without any attachment (its header and the closing
    // delimiter); partSizes: the bytes each file adds, its part header and its Base64 lines.
    MessageSplit(std::uint64_t frameSize, std::vector<std::uint64_t> partSizes,
                 std::uint64_t sizeLimit);

    // The file indices of each message, in order.
    const std::vector<std::vector<std::size_t>>& messages() const { return m_messages; }
    // The files that fit in no message.
    const std::vector<std::size_t>& oversized() const { return m_oversized; }

    // What a message may take of a server's limit. The server counts its own additions (the
    // Received line, postfix its envelope records) against the same limit, so a little is
    // kept back for them.
    static std::uint64_t budgetFor(std::uint64_t sizeLimit);

private:
    std::vector<std::vector<std::size_t>> m_messages;
    std::vector<std::size_t> m_oversized;
};

}  // namespace ferrybox
