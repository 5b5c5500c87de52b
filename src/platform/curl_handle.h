#pragma once

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/curl_library.h"
#include "platform/platform_error.h"

namespace ferrybox {

// The one owner of a libcurl easy handle and of everything libcurl keeps pointers to while the
// handle lives: the URL parts, the error buffer and the string lists. Whoever talks to a server
// holds one of these; closing it (or its end) closes the connection.
//
// Movable, not copyable: libcurl holds the addresses of the buffer and the lists, so they live
// on the heap and keep their place when the handle moves.
class CurlHandle {
public:
    // A fresh handle on the process's libcurl, its error buffer in place.
    static std::expected<CurlHandle, PlatformError> create();

    CurlHandle(CurlHandle&&) noexcept;
    CurlHandle& operator=(CurlHandle&&) noexcept;
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    ~CurlHandle();

    const CurlLibrary& library() const;
    // Null once closed.
    CURL* get() const;

    // The server as URL parts of their own, so no text in a host name can turn into a user, a
    // path or another scheme. false when libcurl does not take the host.
    bool setServer(const char* scheme, const std::string& host, int port);
    // The path on that server, already percent-encoded: libcurl decodes it again, so every byte
    // of a name reaches the server as it was. false when libcurl does not take it.
    bool setEncodedPath(const std::string& path);
    template <typename Value>
    CURLcode set(CURLoption option, Value value) const {
        // Through libcurl's variadic call a string object would arrive as garbage.
        static_assert(!std::is_class_v<Value>, "pass text as const std::string& or a C string");
        return library().easySetopt(get(), option, value);
    }
    // libcurl copies option strings, so the text need not outlive the call.
    CURLcode set(CURLoption option, const std::string& text) const {
        return set(option, text.c_str());
    }
    // A list option (recipients, headers); the handle keeps the list until it ends.
    CURLcode setList(CURLoption option, const std::vector<std::string>& lines);
    template <typename Value>
    CURLcode info(CURLINFO item, Value* value) const {
        return library().easyGetinfo(get(), item, value);
    }

    CURLcode perform() const;
    CURLcode send(std::string_view bytes, std::size_t& sent) const;
    CURLcode receive(char* buffer, std::size_t size, std::size_t& received) const;
    // The connection a connect-only transfer left open; CURL_SOCKET_BAD when there is none.
    curl_socket_t activeSocket() const;

    // libcurl's own words for a failure: what it wrote into the error buffer during the last
    // transfer, else its general text for the code.
    std::string errorText(CURLcode code) const;

    // Ends the handle now, and with it the connection.
    void close();

private:
    struct Parts;
    explicit CurlHandle(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> m_parts;
};

}  // namespace ferrybox
