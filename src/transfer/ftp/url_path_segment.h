#pragma once

#include <string>
#include <string_view>

namespace ferrybox {

// A name as one URL path segment: libcurl decodes the path before it names the file to the
// server, so every byte that could mean something in a URL ("%", "?", "#", ";type=", "/")
// travels encoded.
std::string urlPathSegment(std::string_view name);

}  // namespace ferrybox
