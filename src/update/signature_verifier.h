#pragma once

#include <string_view>

namespace ferrybox {

// Decides whether bytes fetched from the update site come from the publisher. The bytes are
// checked as they are held in memory, so what gets installed is exactly what was checked.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    virtual bool isAuthentic(std::string_view content, std::string_view signatureFile) const = 0;
};

}  // namespace ferrybox
