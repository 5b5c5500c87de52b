#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ferrybox::test {

// A server the FTP channel delivers to in the reliability runs: where its uploads land, what it
// was asked, and the FTP tab's keys that reach it.
class UploadSink {
public:
    struct Key {
        std::string name;
        std::string value;
    };

    virtual ~UploadSink() = default;
    virtual const std::filesystem::path& root() const = 0;
    // One line per request, an upload as "STOR <name>" and a rename as "RNTO <name>".
    virtual std::vector<std::string> commands() const = 0;
    virtual std::string log() const = 0;
    // The [FTP] keys of data.ini that deliver into root().
    virtual std::vector<Key> ftpKeys() const = 0;
};

}  // namespace ferrybox::test
