/*
 * Turns a JobRequest into lines of text and back. encode() writes one line per fact, a tag
 * followed by its values, and decode() cuts the text at line ends, splits each line with JobFields
 * and lets decodeLine() store it by its tag. Lines may come in any order, and a repeated tag
 * overwrites what the earlier one stored. Both directions walk kKindNames and
 * SettingsTable::rows(), so writer and reader share one set of names.
 */
#include "app/jobs/job_request.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "app/jobs/job_fields.h"
#include "platform/path_text.h"
#include "settings/settings_table.h"

namespace ferrybox {
namespace {

// A kind without an entry here gets no kind line from encode(), and decode() then refuses the
// request as incomplete.
constexpr std::array<std::pair<JobKind, const char*>, 4> kKindNames{{
    {JobKind::SendCycle, "send-cycle"},
    {JobKind::UpdateCheck, "update-check"},
    {JobKind::EmailTest, "email-test"},
    {JobKind::FtpTest, "ftp-test"},
}};

// The whole text must be the number: "412" gives 412, while "412x", " 412", an empty text or a
// value too large for int give nothing.
std::optional<int> toInt(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void addLine(std::string& text, const std::vector<std::string>& fields) {
    text += JobFields::join(fields);
    text += '\n';
}

// Every setting of the table, named by its member, whether data.ini holds it or not.
void encodeSettings(std::string& text, const LiveSettings& settings) {
    for (const SettingRow& row : SettingsTable::rows()) {
        std::vector<std::string> fields{"setting", std::string(row.name)};
        std::ranges::move(row.liveTexts(settings), std::back_inserter(fields));
        addLine(text, fields);
    }
}

// fields starts at the setting's name, with its values after it. A name that no row has fails the
// line, and with it the whole request.
bool decodeSetting(LiveSettings& settings, std::span<const std::string> fields) {
    for (const SettingRow& row : SettingsTable::rows()) {
        if (row.name == fields[0]) return row.takeLiveTexts(settings, fields.subspan(1));
    }
    return false;
}

// One line of the request; false for a line that cannot be understood.
bool decodeLine(JobRequest& request, const std::vector<std::string>& fields) {
    const std::string& tag = fields[0];
    if (tag == "kind" && fields.size() == 2) {
        for (const auto& [kind, name] : kKindNames) {
            if (fields[1] == name) {
                request.kind = kind;
                return true;
            }
        }
        return false;
    }
    if (tag == "program" && fields.size() == 2) {
        request.programDir = PathText::fromText(fields[1]);
        return true;
    }
    // The tag and four paths make five fields. The paths fill WorkingDirs by position, so its
    // members must stay in the order encode() writes: logs, sents, forEmail, forFtp.
    if (tag == "dirs" && fields.size() == 5) {
        request.dirs = WorkingDirs{PathText::fromText(fields[1]), PathText::fromText(fields[2]),
                                   PathText::fromText(fields[3]), PathText::fromText(fields[4])};
        return true;
    }
    if (tag == "resident" && fields.size() == 2) {
        auto pid = toInt(fields[1]);
        if (pid) request.residentPid = *pid;
        return pid.has_value();
    }
    if (tag == "setting" && fields.size() >= 2) {
        return decodeSetting(request.settings, std::span(fields).subspan(1));
    }
    return false;
}

}  // namespace

std::string JobRequest::encode() const {
    std::string text;
    for (const auto& [value, name] : kKindNames) {
        if (value == kind) addLine(text, {"kind", name});
    }
    addLine(text, {"program", PathText::of(programDir)});
    // Without dirs no line is written, and decode() leaves the optional empty.
    if (dirs) {
        addLine(text, {"dirs", PathText::of(dirs->logs), PathText::of(dirs->sents),
                       PathText::of(dirs->forEmail), PathText::of(dirs->forFtp)});
    }
    addLine(text, {"resident", std::to_string(residentPid)});
    encodeSettings(text, settings);
    return text;
}

std::expected<JobRequest, AppError> JobRequest::decode(std::string_view text) {
    JobRequest request;
    bool kindSeen = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without "\n" is still taken: find() gives npos, substr() returns the rest,
        // and emptying text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        auto fields = JobFields::split(line);
        // A request that cannot be read whole must not run with half its settings.
        if (!decodeLine(request, fields)) {
            // Named by its tag only: a line may hold a password.
            return std::unexpected(
                AppError{AppError::Kind::JobRequest, "unreadable job request line: " + fields[0]});
        }
        kindSeen = kindSeen || fields[0] == "kind";
    }
    // kind has a default, so without kindSeen a request lacking that line would pass for a send
    // cycle.
    if (!kindSeen || request.programDir.empty()) {
        return std::unexpected(AppError{AppError::Kind::JobRequest, "incomplete job request"});
    }
    return request;
}

}  // namespace ferrybox
