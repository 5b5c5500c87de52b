/*
 * Keeps one libcurl easy handle together with the memory it points into, and reaches libcurl
 * through the shared CurlLibrary. create puts the parts on the heap and sets the error buffer; the
 * other methods then work on that handle. setServer must come before setEncodedPath, because both
 * write to one URL object and only setServer creates it. library still works after close, but not
 * on an object that was moved from.
 */
#include "platform/curl_handle.h"

#include <array>

namespace ferrybox {

struct CurlHandle::Parts {
    const CurlLibrary* library = nullptr;
    CURL* handle = nullptr;
    CURLU* url = nullptr;
    std::vector<curl_slist*> lists;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};

    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() { release(); }

    // The handle first: it may still point at the URL and the lists.
    void release() {
        if (handle) library->easyCleanup(handle);
        // Pointers are cleared once freed, so a close followed by the destructor frees nothing
        // twice.
        handle = nullptr;
        if (url) library->urlCleanup(url);
        url = nullptr;
        for (auto* list : lists) library->slistFreeAll(list);
        lists.clear();
    }
};

CurlHandle::CurlHandle(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
CurlHandle::CurlHandle(CurlHandle&&) noexcept = default;
CurlHandle& CurlHandle::operator=(CurlHandle&&) noexcept = default;
// Defaulted here, where Parts is complete: unique_ptr needs the full type to delete it.
CurlHandle::~CurlHandle() = default;

std::expected<CurlHandle, PlatformError> CurlHandle::create() {
    auto library = CurlLibrary::instance();
    if (!library) return std::unexpected(library.error());
    auto parts = std::make_unique<Parts>();
    parts->library = *library;
    parts->handle = parts->library->easyInit();
    if (!parts->handle)
        return std::unexpected(PlatformError{"libcurl не выдала дескриптор соединения"});
    parts->library->easySetopt(parts->handle, CURLOPT_ERRORBUFFER, parts->errorBuffer.data());
    return CurlHandle(std::move(parts));
}

const CurlLibrary& CurlHandle::library() const { return *m_parts->library; }

CURL* CurlHandle::get() const { return m_parts ? m_parts->handle : nullptr; }

bool CurlHandle::setServer(const char* scheme, const std::string& host, int port) {
    const auto& curl = library();
    // A later call reuses the URL object and replaces only the scheme, host and port.
    if (!m_parts->url) m_parts->url = curl.urlNew();
    auto portText = std::to_string(port);
    CURLU* url = m_parts->url;
    if (!url || curl.urlSet(url, CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
        curl.urlSet(url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl.urlSet(url, CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK)
        return false;
    return set(CURLOPT_CURLU, url) == CURLE_OK;
}

bool CurlHandle::setEncodedPath(const std::string& path) {
    const auto& curl = library();
    if (!m_parts->url || curl.urlSet(m_parts->url, CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
        return false;
    return set(CURLOPT_CURLU, m_parts->url) == CURLE_OK;
}

CURLcode CurlHandle::setList(CURLoption option, const std::vector<std::string>& lines) {
    const auto& curl = library();
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        auto* longer = curl.slistAppend(list, line.c_str());
        if (!longer) {
            // A failed append leaves the old list as it was, so it still has to be freed here.
            curl.slistFreeAll(list);
            return CURLE_OUT_OF_MEMORY;
        }
        list = longer;
    }
    // Stored before the option is set, so the list is freed with the handle even if libcurl
    // refuses it. Lists from earlier calls are kept as well.
    m_parts->lists.push_back(list);
    return set(option, list);
}

CURLcode CurlHandle::perform() const { return library().easyPerform(get()); }

// libcurl may take fewer bytes than offered; the caller goes on from sent.
CURLcode CurlHandle::send(std::string_view bytes, std::size_t& sent) const {
    return library().easySend(get(), bytes.data(), bytes.size(), &sent);
}

CURLcode CurlHandle::receive(char* buffer, std::size_t size, std::size_t& received) const {
    return library().easyRecv(get(), buffer, size, &received);
}

curl_socket_t CurlHandle::activeSocket() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    // The handle is tested first, so a closed one answers that there is no socket.
    if (!get() || info(CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK) return CURL_SOCKET_BAD;
    return socket;
}

std::string CurlHandle::errorText(CURLcode code) const {
    // The buffer starts zeroed, so an empty first byte means libcurl wrote nothing. close leaves
    // the buffer alone, and its text stays readable.
    if (m_parts->errorBuffer[0] != '\0') return m_parts->errorBuffer.data();
    return library().easyStrerror(code);
}

void CurlHandle::close() {
    if (m_parts) m_parts->release();
}

}  // namespace ferrybox
