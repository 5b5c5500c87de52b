#include "update/update_site.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>

#include "platform/curl_handle.h"
#include "platform/curl_library.h"
#include "platform/open_file.h"
#include "platform/path_text.h"
#include "update/version_file.h"

namespace ferrybox {
namespace {

// Holds a download to its bound on every path out of it.
class TargetFile {
public:
    TargetFile(OpenFile file, std::uint64_t maxBytes) : m_file(std::move(file)), m_room(maxBytes) {}

    bool write(const char* bytes, std::size_t length) {
        // A body without a length announced up front is held to the same bound.
        if (length > m_room) return false;
        m_room -= length;
        return m_file.writeAll(std::string_view(bytes, length)).has_value();
    }
    bool close() { return m_file.close().has_value(); }

private:
    OpenFile m_file;
    std::uint64_t m_room;
};

std::size_t writeBody(char* bytes, std::size_t size, std::size_t count, void* target) {
    auto length = size * count;
    // A short count makes libcurl end the transfer with an error.
    return static_cast<TargetFile*>(target)->write(bytes, length) ? length : 0;
}

bool ensureDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    if (std::filesystem::create_directory(directory, error)) return true;
    return !error && std::filesystem::is_directory(directory, error);
}

}  // namespace

UpdateSite::UpdateSite(std::string baseUrl, std::filesystem::path tempDir, DownloadLimits limits)
    : m_baseUrl(std::move(baseUrl)), m_tempDir(std::move(tempDir)), m_limits(limits) {}

std::string UpdateSite::urlFor(std::string_view baseUrl, std::string_view name) {
    std::string url(baseUrl);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                          c == '~';
        if (unreserved) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

bool UpdateSite::DownloadToTemp(std::string_view name) const {
    return DownloadToTemp(name, m_limits.maxBytes);
}

bool UpdateSite::DownloadToTemp(std::string_view name, std::uint64_t maxBytes) const {
    if (m_baseUrl.empty() || !VersionFile::isPlainFileName(name)) return false;
    if (!ensureDirectory(m_tempDir)) return false;
    maxBytes = std::min(maxBytes, m_limits.maxBytes);
    auto opened = OpenFile::forNewContent(m_tempDir / PathText::fromText(name));
    if (!opened) return false;
    TargetFile target(std::move(*opened), maxBytes);

    auto created = CurlHandle::create();
    if (!created) return false;
    CurlHandle& handle = *created;
    handle.set(CURLOPT_URL, urlFor(m_baseUrl, name));
    handle.set(CURLOPT_PROTOCOLS_STR, "http,https");
    handle.set(CURLOPT_FOLLOWLOCATION, 0L);
    handle.set(CURLOPT_PROXY, "");
    handle.set(CURLOPT_NOSIGNAL, 1L);
    handle.set(CURLOPT_FAILONERROR, 1L);
    handle.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect.count()));
    handle.set(CURLOPT_LOW_SPEED_LIMIT, std::max(1L, m_limits.minBytesPerSecond));
    handle.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stall.count()));
    handle.set(CURLOPT_TIMEOUT_MS,
               static_cast<long>(std::chrono::milliseconds(m_limits.total).count()));
    handle.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    // Every encoding this libcurl can decode, so a site that compresses spares a branch
    // office's slow link; the body reaches the target decoded, and its bound counts decoded
    // bytes, so a small compressed body cannot fill the disk.
    handle.set(CURLOPT_ACCEPT_ENCODING, "");
    handle.set(CURLOPT_WRITEFUNCTION, writeBody);
    handle.set(CURLOPT_WRITEDATA, &target);

    CURLcode result = handle.perform();
    long status = 0;
    handle.info(CURLINFO_RESPONSE_CODE, &status);
    bool closed = target.close();
    // Without redirects a 3xx answer ends "successfully" with its own small body: no file.
    return result == CURLE_OK && status >= 200 && status < 300 && closed;
}

}  // namespace ferrybox
