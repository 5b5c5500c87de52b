#pragma once

#include <curl/curl.h>

#include <functional>

namespace ferrybox {

class CurlHandle;
class CurlLibrary;

// A libcurl multi handle that runs the transfers of one easy handle, one after the other, and
// keeps their connection between them (the connection lives in the multi handle's cache, so it
// closes with this object, not with the easy handle). Driving the transfer here instead of in
// curl_easy_perform lets the caller cut a wait short where libcurl has work to do but watches no
// socket for it.
class CurlMulti {
public:
    CurlMulti() = default;
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;
    ~CurlMulti();

    // What the caller asks of the wait before the next step.
    struct Wait {
        bool none = false;  // the next step follows at once
        // Ends the wait as soon as this socket has bytes to read, beside the sockets libcurl
        // watches itself.
        curl_socket_t orReadable = CURL_SOCKET_BAD;
    };

    // One transfer, as curl_easy_perform would run it. beforeWait() runs after each step while
    // the transfer goes on, outside any libcurl callback, and shapes the wait for the next one.
    CURLcode perform(const CurlHandle& easy, const std::function<Wait()>& beforeWait);
    // Closes the kept connection (libcurl says QUIT on an FTP one as it goes).
    void close();

private:
    const CurlLibrary* m_library = nullptr;
    CURLM* m_multi = nullptr;
};

}  // namespace ferrybox
