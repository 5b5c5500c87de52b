/*
 * Records what each dropped file contained and compares it with the folders, the FTP root and the
 * stored mail after a pass. drop() files a name as taken or kept; check() then reads the mail,
 * runs checkFile() on each taken file, compares the kept ones and ends with checkStrangers(),
 * which looks for names nobody dropped. Findings gather as sentences in one vector, so an empty
 * result means that no rule was broken. File comparisons and parsed mail are cached between
 * checks, so a later check reads only what changed.
 */
#include "delivery_ledger.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "support/temp_dir.h"

namespace ferrybox::test {
namespace {

// The prefix of a queue copy in progress: a leftover of a killed pass, never a queued file.
constexpr std::string_view kCopyPrefix = ".ferrybox-copy-";

// Nothing for a missing path or anything but a regular file, so comparing the result with expected
// bytes also fails when the file is gone.
std::optional<std::string> contentOf(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return readFile(file);
}

// A folder that cannot be opened gives an empty list, because the error code ends the loop instead
// of an exception.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error))
        names.push_back(entries->path().filename().string());
    return names;
}

}  // namespace

// m_mail is built from m_places, not from the moved-from parameter; this relies on m_places being
// declared before m_mail.
DeliveryLedger::DeliveryLedger(DeliveryPlaces places)
    : m_places(std::move(places)), m_mail(m_places.mailDir) {}

void DeliveryLedger::drop(const std::string& name, const std::string& bytes, bool taken) {
    writeFile(m_places.exportDir / name, bytes);
    // A taken file needs both forms: the bytes to compare with files on disk, the digest to
    // compare with what the mail reader reports.
    if (taken) {
        m_taken[name] = Dropped{bytes, sha256Hex(bytes)};
    } else {
        m_kept[name] = bytes;
    }
}

std::optional<bool> DeliveryLedger::matches(const std::filesystem::path& file,
                                            const Dropped& dropped) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // A file that kept its inode, size and time was compared before; queue copies and uploads
    // that replace a file always come with a new inode or a new time.
    Seen seen{info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, false};
    // The stat values were taken before the read below. If the file is replaced in between, the
    // cache holds the old inode or time, and the next check reads the file again.
    auto known = m_seen.find(file.string());
    if (known != m_seen.end() && known->second.sameFileAs(seen)) return known->second.identical;
    seen.identical = readFile(file) == dropped.bytes;
    m_seen[file.string()] = seen;
    return seen.identical;
}

std::vector<std::string> DeliveryLedger::checkInterim() { return check(false); }

std::vector<std::string> DeliveryLedger::checkFinal() { return check(true); }

std::vector<std::string> DeliveryLedger::check(bool final) {
    std::vector<std::string> problems;
    std::map<std::string, std::vector<std::string>> mailDigests;
    for (const auto& attachment : m_mail.attachments()) {
        // The mail reader leaves the name empty for a message it could not parse. The branches go
        // from there to an unknown name and then to a wrong digest, so at() is reached only for a
        // name known to exist.
        if (attachment.name.empty()) {
            problems.push_back("stored message " + attachment.message + " cannot be read");
        } else if (!m_taken.contains(attachment.name)) {
            problems.push_back("stored message " + attachment.message + " carries " +
                               attachment.name + ", which was never dropped");
        } else if (attachment.sha256 != m_taken.at(attachment.name).sha256) {
            problems.push_back("stored message " + attachment.message + " carries " +
                               attachment.name + " with other bytes (" +
                               std::to_string(attachment.size) + ")");
        }
        // Digests are collected even for a wrong copy, since a name can arrive several times: one
        // bad and one good copy give a problem above, but still count as delivered in checkFile().
        mailDigests[attachment.name].push_back(attachment.sha256);
    }
    for (const auto& [name, dropped] : m_taken)
        checkFile(name, dropped, final, mailDigests, problems);
    for (const auto& [name, bytes] : m_kept) {
        if (contentOf(m_places.exportDir / name) != bytes)
            problems.push_back(name + " should have stayed untouched in the export folder");
    }
    checkStrangers(final, problems);
    return problems;
}

// Judges one taken file by the set of places that hold it. For example, a file found only in
// ForEmail and Sents has left the FTP queue, so the FTP server must hold it in full, while no
// stored message is required yet.
void DeliveryLedger::checkFile(const std::string& name, const Dropped& dropped, bool final,
                               const std::map<std::string, std::vector<std::string>>& mailDigests,
                               std::vector<std::string>& problems) {
    struct Place {
        const char* label;
        std::filesystem::path folder;
        std::optional<bool> content;  // nothing: no file; false: other bytes
    };
    // The order matters: the code below addresses these entries by index, 0 for the export folder
    // up to 3 for Sents.
    std::vector<Place> places{{"the export folder", m_places.exportDir, {}},
                              {"ForFTP", m_places.forFtp, {}},
                              {"ForEmail", m_places.forEmail, {}},
                              {"Sents", m_places.sents, {}}};
    bool anywhere = false;
    for (auto& place : places) {
        place.content = matches(place.folder / name, dropped);
        // Tests presence, not equality: a file with other bytes is still somewhere, so it is
        // reported as altered rather than as lost.
        if (!place.content) continue;
        anywhere = true;
        if (!*place.content)
            problems.push_back(name + " in " + place.label + " is not the dropped file");
    }
    if (!anywhere) problems.push_back(name + " is lost: neither exported, queued nor archived");

    const bool exported = places[0].content.has_value();
    if (final) {
        if (exported || places[1].content || places[2].content)
            problems.push_back(name + " was not delivered by the clean pass");
        if (!places[3].content) problems.push_back(name + " is not in Sents after the clean pass");
    }
    // Without a suffix, uploads write straight to the final name, so a partial file there is
    // legitimate while the file is still queued. The comparison with false is met only by a file
    // that exists and differs; a missing one gives nothing, which is not equal to false.
    if (!m_places.ftpTemporarySuffix.empty()) {
        if (matches(m_places.ftpRoot / name, dropped) == false)
            problems.push_back("the FTP server holds " + name +
                               " under its own name, but not whole or with other bytes");
    }
    // A file leaves a queue only once its channel has delivered it, so a file that is in neither
    // the export folder nor a queue must be on that channel's server in full.
    if (!exported && !places[1].content) {
        auto uploaded = matches(m_places.ftpRoot / name, dropped);
        if (uploaded != true)
            problems.push_back(name + " left the FTP queue, but the FTP server holds " +
                               (uploaded ? "other bytes" : "nothing"));
    }
    // One matching digest among all copies of the name is enough.
    if (!exported && !places[2].content) {
        auto found = mailDigests.find(name);
        if (found == mailDigests.end() ||
            std::ranges::find(found->second, dropped.sha256) == found->second.end())
            problems.push_back(name + " left the e-mail queue, but no stored message carries it");
    }
}

// Covers the opposite direction to checkFile(): it starts from the names found on disk. Kept names
// are accepted only in the export folder, so one that turns up in a queue, in Sents or on the FTP
// server is reported.
void DeliveryLedger::checkStrangers(bool final, std::vector<std::string>& problems) const {
    for (const auto& name : namesIn(m_places.exportDir)) {
        if (!m_taken.contains(name) && !m_kept.contains(name))
            problems.push_back("the export folder holds " + name + ", which was never dropped");
    }
    for (const auto& [label, folder] :
         {std::pair{"ForFTP", m_places.forFtp}, std::pair{"ForEmail", m_places.forEmail}}) {
        for (const auto& name : namesIn(folder)) {
            if (m_taken.contains(name)) continue;
            // A copy in progress never carries a name that a pass would take from the queue.
            if (name.starts_with(kCopyPrefix) && !final) continue;
            problems.push_back(std::string(label) + " holds " + name +
                               (final ? " after the clean pass" : ", which was never dropped"));
        }
    }
    for (const auto& name : namesIn(m_places.sents)) {
        if (m_taken.contains(name)) continue;
        // An archive on another file system is filled by copying under a hidden name first.
        if (name.starts_with(kCopyPrefix) && !final) continue;
        problems.push_back("Sents holds " + name +
                           (final ? " after the clean pass" : ", which is no dropped file"));
    }
    const std::string& suffix = m_places.ftpTemporarySuffix;
    for (const auto& name : namesIn(m_places.ftpRoot)) {
        if (m_taken.contains(name)) continue;
        // With the suffix ".part", "F1.txt.part" is temporary if F1.txt was taken. The ends_with
        // test comes first, so the subtraction of sizes cannot wrap around.
        bool temporary = !suffix.empty() && name.ends_with(suffix) &&
                         m_taken.contains(name.substr(0, name.size() - suffix.size()));
        // A killed upload leaves its temporary name; the next delivery of the file renames it.
        if (temporary && !final) continue;
        problems.push_back("the FTP server holds " + name +
                           (temporary ? " after the clean pass" : ", which is no dropped file"));
    }
}

// With 3 taken files and 5 attachments the result is 2. Fewer attachments than files give 0, as
// the unsigned subtraction would otherwise wrap.
std::size_t DeliveryLedger::repeatedMailCopies() {
    const auto& attachments = m_mail.attachments();
    return attachments.size() > m_taken.size() ? attachments.size() - m_taken.size() : 0;
}

std::size_t DeliveryLedger::queueLeftovers() const {
    std::size_t count = 0;
    for (const auto& folder : {m_places.forFtp, m_places.forEmail}) {
        for (const auto& name : namesIn(folder)) count += name.starts_with(kCopyPrefix) ? 1 : 0;
    }
    return count;
}

}  // namespace ferrybox::test
