#pragma once

#include <filesystem>
#include <string>

namespace ferrybox::test {

// The certificates of the TLS tests (tests/servers/smtp/make_certs.py: a test CA, certificates
// for localhost and for a wrong host name, and one from an untrusted CA), made once per test
// program by openssl in a folder that goes away with it.
struct TestCertificates {
    std::filesystem::path folder;
    std::filesystem::path file(const std::string& name) const { return folder / name; }
    static const TestCertificates& get();
};

}  // namespace ferrybox::test
