/*
 * Runs one easy handle's transfer as a loop of steps: perform() adds the handle to a multi handle
 * made on first use, alternates multiPerform with a wait the caller shapes, then collects the
 * result and takes the handle out again. The multi handle stays for the next call until close().
 */
#include "platform/curl_multi.h"

#include "platform/curl_handle.h"

namespace ferrybox {
namespace {

// What curl_easy_perform waits at most between two steps when libcurl names no sooner time.
constexpr int kLongestWaitMs = 1000;

}  // namespace

CurlMulti::~CurlMulti() { close(); }

void CurlMulti::close() {
    if (m_multi) m_library->multiCleanup(m_multi);
    m_multi = nullptr;
}

CURLcode CurlMulti::perform(const CurlHandle& easy, const std::function<Wait()>& beforeWait) {
    // Set before m_multi can be, so close() has a library to call whenever m_multi is non-null.
    m_library = &easy.library();
    if (!m_multi) m_multi = m_library->multiInit();
    if (!m_multi || !easy.get() || m_library->multiAddHandle(m_multi, easy.get()) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running > 0) {
        if (m_library->multiPerform(m_multi, &running) != CURLM_OK) {
            result = CURLE_SEND_ERROR;
            break;
        }
        if (running == 0) break;
        Wait wait = beforeWait ? beforeWait() : Wait{};
        curl_waitfd extra{wait.orReadable, CURL_WAIT_POLLIN, 0};
        bool watchExtra = wait.orReadable != CURL_SOCKET_BAD;
        if (m_library->multiPoll(m_multi, watchExtra ? &extra : nullptr, watchExtra ? 1u : 0u,
                                 wait.none ? 0 : kLongestWaitMs, nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    int left = 0;
    // The transfer's own outcome arrives as a message whose data does not survive
    // multiRemoveHandle, so it is read first.
    while (CURLMsg* message = m_library->multiInfoRead(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get())
            result = message->data.result;
    }
    m_library->multiRemoveHandle(m_multi, easy.get());
    return result;
}

}  // namespace ferrybox
