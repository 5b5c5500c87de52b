#pragma once

#include <string>
#include <string_view>

namespace ferrybox {

// An SSH server key as FTP/HostKey pins it: the SHA-256 of the key as the server sends it,
// "SHA256:<base64 without padding>", which is what ssh-keygen -lf prints for the key's file.
class SftpHostKey {
public:
    static std::string fingerprintOf(std::string_view keyBlob);
    // pinned as a person may write it into data.ini: the "SHA256:" prefix may be missing, and
    // '=' padding and blanks around it do not count; the base64 itself must match exactly.
    static bool matches(std::string_view pinned, std::string_view fingerprint);
    // text exactly as ssh-keygen -lf prints a SHA-256 fingerprint: "SHA256:" and 32 bytes in
    // base64, with or without its one padding character. The settings window asks for this
    // form; matches() also takes what a person may have typed into data.ini.
    static bool isPrintedForm(std::string_view text);
};

}  // namespace ferrybox
