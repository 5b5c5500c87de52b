#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ferrybox::test {

// data.ini and the send logs of one program folder, compared with what they held at the last
// look: both must always parse, no key written before may go missing, and every log keeps the
// lines it had and ends with a whole pass.
class ProgramRecordsWatch {
public:
    struct Key {
        std::string section;
        std::string name;
        std::string value;
    };

    ProgramRecordsWatch(std::filesystem::path programDir, std::vector<Key> settings);

    // Writes data.ini with the settings given to the constructor.
    void writeSettings() const;
    std::vector<std::string> check();
    // Temporary files that killed writes of data.ini or a log left beside them.
    std::size_t writeLeftovers() const;

private:
    void checkSettings(std::vector<std::string>& problems);
    void checkLogs(std::vector<std::string>& problems);

    std::filesystem::path m_programDir;
    std::vector<Key> m_settings;
    bool m_sendDateSeen = false;
    std::map<std::string, std::vector<std::string>> m_logs;  // file name -> lines
};

}  // namespace ferrybox::test
