#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cycle_result.h"

namespace ferrybox {

// The lines a job process writes to the tray program: progress while it runs, then one result.
// Each message names itself by its tag, the first field of its line; the fields that follow are
// made by fields() and read back by fromFields(), which refuses a line of another shape.

// Progress: a delivery started on a file (index counts from 1).
struct FileStartedMessage {
    static constexpr char kTag[] = "file";
    std::string channel;
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    std::string file;

    std::vector<std::string> fields() const;
    static std::optional<FileStartedMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const FileStartedMessage&, const FileStartedMessage&) = default;
};

// Progress: bytes of the current file sent so far.
struct BytesSentMessage {
    static constexpr char kTag[] = "bytes";
    std::uint64_t sentSoFar = 0;
    std::uint64_t total = 0;

    std::vector<std::string> fields() const;
    static std::optional<BytesSentMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const BytesSentMessage&, const BytesSentMessage&) = default;
};

// Result of a send cycle that ran.
struct CycleDoneMessage {
    static constexpr char kTag[] = "cycle";
    CycleResult result;

    std::vector<std::string> fields() const;
    static std::optional<CycleDoneMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const CycleDoneMessage&, const CycleDoneMessage&) = default;
};

// Result of a send cycle that could not run.
struct CycleFailedMessage {
    static constexpr char kTag[] = "cycle-error";
    std::string message;

    std::vector<std::string> fields() const;
    static std::optional<CycleFailedMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const CycleFailedMessage&, const CycleFailedMessage&) = default;
};

// Result of an update check: whether an update was handed over and the program must close.
struct UpdateDoneMessage {
    static constexpr char kTag[] = "update";
    bool handedOver = false;

    std::vector<std::string> fields() const;
    static std::optional<UpdateDoneMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const UpdateDoneMessage&, const UpdateDoneMessage&) = default;
};

// Result of an update check that failed.
struct UpdateFailedMessage {
    static constexpr char kTag[] = "update-error";
    std::string message;

    std::vector<std::string> fields() const;
    static std::optional<UpdateFailedMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const UpdateFailedMessage&, const UpdateFailedMessage&) = default;
};

// Result of a connection test: the text for the user, which box shows it, and the SFTP server
// key the test offers for pinning (empty: none).
struct TestDoneMessage {
    static constexpr char kTag[] = "test";
    bool inErrorBox = false;
    std::string text;
    std::string offeredHostKey{};

    std::vector<std::string> fields() const;
    static std::optional<TestDoneMessage> fromFields(std::span<const std::string> fields);
    friend bool operator==(const TestDoneMessage&, const TestDoneMessage&) = default;
};

using JobMessage =
    std::variant<FileStartedMessage, BytesSentMessage, CycleDoneMessage, CycleFailedMessage,
                 UpdateDoneMessage, UpdateFailedMessage, TestDoneMessage>;

// One message as one line (JobFields) and back.
class JobMessages {
public:
    // The line without its line end.
    static std::string encode(const JobMessage& message);
    // Nothing for a line that no job process writes: an unknown tag or a field too many, too
    // few or not a number.
    static std::optional<JobMessage> decode(std::string_view line);
};

}  // namespace ferrybox
