/*
 * Converts typed job messages to lines and back. encode() puts the type's tag before the values
 * from its fields(), and JobFields joins them. decode() splits the line, finds the type by its tag
 * and hands the rest to that type's fromFields(), which checks the number of fields before reading
 * them. The order in fields() and the positions in fromFields() therefore have to change together.
 */
#include "app/jobs/job_message.h"

#include <charconv>
#include <utility>

#include "app/jobs/job_fields.h"

namespace ferrybox {
namespace {

std::optional<std::uint64_t> toNumber(const std::string& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: an empty text, 12x, -1 and a value beyond 64 bits are all
    // refused.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string flagText(bool value) { return value ? "1" : "0"; }

std::optional<bool> toFlag(const std::string& text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// The message whose tag the line starts with, read from the fields after the tag.
template <std::size_t Index = 0>
std::optional<JobMessage> decodeFields(const std::vector<std::string>& fields) {
    // The recursion has passed the last type of the variant, so the tag is unknown.
    if constexpr (Index == std::variant_size_v<JobMessage>) {
        return std::nullopt;
    } else {
        using Message = std::variant_alternative_t<Index, JobMessage>;
        // Tries the variant's types in order, so a type added to JobMessage is found without a
        // change here, but its tag must differ from the others. Reading the first field is valid
        // because split() returns at least one.
        if (fields[0] != Message::kTag) return decodeFields<Index + 1>(fields);
        auto message = Message::fromFields(std::span(fields).subspan(1));
        // A matching tag settles the type; when its fields do not fit, no further type is tried.
        if (!message) return std::nullopt;
        return JobMessage(std::move(*message));
    }
}

}  // namespace

std::vector<std::string> FileStartedMessage::fields() const {
    return {channel, std::to_string(index), std::to_string(count), file};
}

std::optional<FileStartedMessage> FileStartedMessage::fromFields(
    std::span<const std::string> fields) {
    if (fields.size() != 4) return std::nullopt;
    auto index = toNumber(fields[1]);
    auto count = toNumber(fields[2]);
    if (!index || !count) return std::nullopt;
    return FileStartedMessage{fields[0], *index, *count, fields[3]};
}

std::vector<std::string> BytesSentMessage::fields() const {
    return {std::to_string(sentSoFar), std::to_string(total)};
}

std::optional<BytesSentMessage> BytesSentMessage::fromFields(std::span<const std::string> fields) {
    if (fields.size() != 2) return std::nullopt;
    auto sent = toNumber(fields[0]);
    auto total = toNumber(fields[1]);
    if (!sent || !total) return std::nullopt;
    return BytesSentMessage{*sent, *total};
}

std::vector<std::string> CycleDoneMessage::fields() const {
    std::vector<std::string> fields{result.statusText};
    // Email comes before FTP, three fields each. With the status text at 0, email takes 1 to 3,
    // FTP 4 to 6, and the three closing texts 7 to 9.
    for (const ChannelPass* pass : {&result.email, &result.ftp}) {
        // The outcome travels as its enum number, which holds because both processes run the same
        // executable.
        fields.push_back(std::to_string(static_cast<int>(pass->outcome)));
        fields.push_back(pass->reason);
        fields.push_back(flagText(pass->leftAFileQueued));
    }
    fields.push_back(result.stopReason);
    fields.push_back(result.queueFailure);
    fields.push_back(result.unwrittenLog);
    return fields;
}

std::optional<CycleDoneMessage> CycleDoneMessage::fromFields(std::span<const std::string> fields) {
    // One status text, two passes of three fields and three closing texts make 10.
    if (fields.size() != 10) return std::nullopt;
    auto pass = [&](std::size_t at) -> std::optional<ChannelPass> {
        auto outcome = toNumber(fields[at]);
        // Checked before the cast, so that no number beyond the enum's Failed becomes an outcome.
        // An outcome added with a higher value would be refused until this bound is moved.
        if (!outcome || *outcome > static_cast<std::uint64_t>(ChannelPass::Outcome::Failed)) {
            return std::nullopt;
        }
        auto leftAFileQueued = toFlag(fields[at + 2]);
        if (!leftAFileQueued) return std::nullopt;
        return ChannelPass{static_cast<ChannelPass::Outcome>(*outcome), fields[at + 1],
                           *leftAFileQueued};
    };
    // The argument is the position of the pass's first field; its reason and queue flag follow at
    // the next two.
    auto email = pass(1);
    auto ftp = pass(4);
    if (!email || !ftp) return std::nullopt;
    // The inner braces fill CycleResult by position, so its members must keep the order used in
    // fields().
    return CycleDoneMessage{{fields[0], *email, *ftp, fields[7], fields[8], fields[9]}};
}

std::vector<std::string> CycleFailedMessage::fields() const { return {message}; }

std::optional<CycleFailedMessage> CycleFailedMessage::fromFields(
    std::span<const std::string> fields) {
    if (fields.size() != 1) return std::nullopt;
    return CycleFailedMessage{fields[0]};
}

std::vector<std::string> UpdateDoneMessage::fields() const { return {flagText(handedOver)}; }

std::optional<UpdateDoneMessage> UpdateDoneMessage::fromFields(
    std::span<const std::string> fields) {
    if (fields.size() != 1) return std::nullopt;
    // Anything but 0 or 1 refuses the message, rather than being read as false and hiding an
    // update that was handed over.
    auto handedOver = toFlag(fields[0]);
    if (!handedOver) return std::nullopt;
    return UpdateDoneMessage{*handedOver};
}

std::vector<std::string> UpdateFailedMessage::fields() const { return {message}; }

std::optional<UpdateFailedMessage> UpdateFailedMessage::fromFields(
    std::span<const std::string> fields) {
    if (fields.size() != 1) return std::nullopt;
    return UpdateFailedMessage{fields[0]};
}

std::vector<std::string> TestDoneMessage::fields() const {
    return {flagText(inErrorBox), text, offeredHostKey};
}

std::optional<TestDoneMessage> TestDoneMessage::fromFields(std::span<const std::string> fields) {
    if (fields.size() != 3) return std::nullopt;
    auto inErrorBox = toFlag(fields[0]);
    if (!inErrorBox) return std::nullopt;
    return TestDoneMessage{*inErrorBox, fields[1], fields[2]};
}

std::string JobMessages::encode(const JobMessage& message) {
    return std::visit(
        [](const auto& typed) {
            // For example, 512 of 2048 bytes sent becomes the fields bytes, 512 and 2048, with
            // tabs between them.
            std::vector<std::string> fields{typed.kTag};
            for (auto& field : typed.fields()) fields.push_back(std::move(field));
            return JobFields::join(fields);
        },
        message);
}

std::optional<JobMessage> JobMessages::decode(std::string_view line) {
    // The split fields live until this expression ends, which covers the spans that fromFields()
    // reads; the message returned holds its own strings.
    return decodeFields(JobFields::split(line));
}

}  // namespace ferrybox
