#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "transfer/transfer_error.h"

namespace ferrybox {

class CurlHandle;

// The local file a libcurl upload reads, over FTPS and SFTP alike, and the progress it reports
// on the way. Lives as long as the handle it is attached to, at a fixed address.
class CurlUploadSource {
public:
    using BytesSent = std::function<void(std::uint64_t sentSoFar, std::uint64_t total)>;

    // Points the handle's read and progress callbacks here, once per handle.
    void attachTo(CurlHandle& curl);
    // Opens the file first, so a file that cannot be read leaves nothing on the server. Turns
    // the handle's next transfer into an upload of this file, with its size and progress.
    std::expected<void, TransferError> begin(CurlHandle& curl, const std::filesystem::path& file,
                                             const BytesSent& progress);
    // Closes the file and turns the handle back to transfers without a body; an error when the
    // upload stopped because the file could not be read to its end. Its message goes after the
    // name of the step.
    std::expected<void, TransferError> end(CurlHandle& curl);

private:
    static std::size_t readFile(char* buffer, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file{nullptr, &std::fclose};
    std::filesystem::path m_path;
    int m_readErrno = 0;
    curl_off_t m_total = -1;
    curl_off_t m_reported = 0;
    const BytesSent* m_progress = nullptr;
};

}  // namespace ferrybox
