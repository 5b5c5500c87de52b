#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mail_attachments.h"

namespace ferrybox::test {

// Where files can be after a pass: the program's folders and what the two servers received.
struct DeliveryPlaces {
    std::filesystem::path exportDir;
    std::filesystem::path forFtp;
    std::filesystem::path forEmail;
    std::filesystem::path sents;
    std::filesystem::path ftpRoot;  // the FTP server's upload folder
    std::filesystem::path mailDir;  // the SMTP server's stored messages
    // Set when the program uploads under a temporary name with this suffix and renames after:
    // then no file under its own name on the FTP server may ever be partial, and only killed
    // uploads may leave a temporary name behind.
    std::string ftpTemporarySuffix;
};

// Every file dropped into the export folder, and the rules for where each may be. A file may
// reach a server more than once, but must never be lost, and no copy under its name in a queue,
// the archive or a stored message may differ from what was dropped.
class DeliveryLedger {
public:
    explicit DeliveryLedger(DeliveryPlaces places);

    // Writes the file into the export folder. Names that the send cycle does not take stay there.
    void drop(const std::string& name, const std::string& bytes, bool taken = true);

    // After a pass that may have been killed at any moment.
    std::vector<std::string> checkInterim();
    // After a pass that ran to its end with both servers up: everything is archived and on both
    // servers, and nothing is left over anywhere.
    std::vector<std::string> checkFinal();

    std::size_t droppedCount() const { return m_taken.size(); }
    // How many copies the mail server holds beyond one per file: deliveries repeated after a kill.
    std::size_t repeatedMailCopies();
    // Temporary copies that killed passes left in the queues (removed by the next pass).
    std::size_t queueLeftovers() const;

private:
    struct Dropped {
        std::string bytes;
        std::string sha256;
    };

    std::vector<std::string> check(bool final);
    // Whether file holds the dropped bytes; nothing when there is no such file.
    std::optional<bool> matches(const std::filesystem::path& file, const Dropped& dropped);
    void checkFile(const std::string& name, const Dropped& dropped, bool final,
                   const std::map<std::string, std::vector<std::string>>& mailDigests,
                   std::vector<std::string>& problems);
    void checkStrangers(bool final, std::vector<std::string>& problems) const;

    DeliveryPlaces m_places;
    struct Seen {
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool identical;
        bool sameFileAs(const Seen& other) const {
            return inode == other.inode && size == other.size && seconds == other.seconds &&
                   nanoseconds == other.nanoseconds;
        }
    };

    MailFolderReader m_mail;
    std::map<std::string, Seen> m_seen;  // by path: what the last comparison found
    std::map<std::string, Dropped> m_taken;
    std::map<std::string, std::string> m_kept;  // names the cycle leaves alone
};

}  // namespace ferrybox::test
