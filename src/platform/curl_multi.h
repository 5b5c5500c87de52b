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

    // One transfer, as curl_easy_perform would run it. betweenSteps() runs after each step
    // while the transfer goes on, outside any libcurl callback; while it returns true, the next
    // step follows at once instead of after a wait for the network.
    CURLcode perform(const CurlHandle& easy, const std::function<bool()>& betweenSteps);
    // Closes the kept connection (libcurl says QUIT on an FTP one as it goes).
    void close();

private:
    const CurlLibrary* m_library = nullptr;
    CURLM* m_multi = nullptr;
};

}  // namespace ferrybox
