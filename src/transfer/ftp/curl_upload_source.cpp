/*
 * Feeds a local file to libcurl through its C callbacks and passes on how many bytes have gone
 * out. attachTo() binds a handle to this object; each upload is then a begin(), the transfer
 * itself and an end(). During the transfer libcurl calls readFile() for data and onProgress() for
 * counts, both reaching the object through the void pointer. A callback cannot return an error
 * text, so the errno of a failed read waits in m_readErrno until end() reports it.
 */
#include "transfer/ftp/curl_upload_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/curl_handle.h"
#include "platform/file_open.h"
#include "transfer/display_path.h"

namespace ferrybox {

void CurlUploadSource::attachTo(CurlHandle& curl) {
    curl.set(CURLOPT_READFUNCTION, &CurlUploadSource::readFile);
    curl.set(CURLOPT_READDATA, this);
    curl.set(CURLOPT_XFERINFOFUNCTION, &CurlUploadSource::onProgress);
    curl.set(CURLOPT_XFERINFODATA, this);
}

std::expected<void, TransferError> CurlUploadSource::begin(CurlHandle& curl,
                                                           const std::filesystem::path& file,
                                                           const BytesSent& progress) {
    m_file.reset(FileOpen::forReading(file));
    if (!m_file)
        return std::unexpected(TransferError{
            TransferError::Kind::LocalFile,
            "Не удалось прочитать файл " + DisplayPath(file) + ": " + std::strerror(errno)});
    m_path = file;
    std::error_code sizeError;
    auto size = std::filesystem::file_size(file, sizeError);
    m_readErrno = 0;
    // -1 tells libcurl that the size is unknown; onProgress() then gives the total as 0.
    m_total = sizeError ? -1 : static_cast<curl_off_t>(size);
    m_reported = 0;
    // Just the address is kept, so the caller's function must live until end() clears it.
    m_progress = &progress;
    curl.set(CURLOPT_INFILESIZE_LARGE, m_total);
    curl.set(CURLOPT_NOBODY, 0L);
    curl.set(CURLOPT_UPLOAD, 1L);
    curl.set(CURLOPT_NOPROGRESS, 0L);
    return {};
}

std::expected<void, TransferError> CurlUploadSource::end(CurlHandle& curl) {
    curl.set(CURLOPT_NOPROGRESS, 1L);
    curl.set(CURLOPT_UPLOAD, 0L);
    curl.set(CURLOPT_NOBODY, 1L);
    m_file.reset();
    m_progress = nullptr;
    if (m_readErrno == 0) return {};
    return std::unexpected(TransferError{
        TransferError::Kind::LocalFile,
        "не удалось прочитать файл " + DisplayPath(m_path) + ": " + std::strerror(m_readErrno)});
}

std::size_t CurlUploadSource::readFile(char* buffer, std::size_t size, std::size_t count,
                                       void* self) {
    auto* source = static_cast<CurlUploadSource*>(self);
    if (!source->m_file) return CURL_READFUNC_ABORT;
    std::size_t got = std::fread(buffer, 1, size * count, source->m_file.get());
    // Returning 0 here would tell libcurl that the file had ended, and a cut upload would look
    // complete. EIO stands in for an errno of 0, which end() reads as no failure.
    if (got == 0 && std::ferror(source->m_file.get())) {
        source->m_readErrno = errno != 0 ? errno : EIO;
        return CURL_READFUNC_ABORT;
    }
    return got;
}

int CurlUploadSource::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* source = static_cast<CurlUploadSource*>(self);
    // Counts that have not grown are dropped: 0, 4096, 4096, 9000 reaches the caller as 4096 and
    // 9000. An empty function is skipped, since calling it would throw.
    if (source->m_progress && *source->m_progress && sent > source->m_reported) {
        source->m_reported = sent;
        (*source->m_progress)(static_cast<std::uint64_t>(sent),
                              static_cast<std::uint64_t>(std::max<curl_off_t>(source->m_total, 0)));
    }
    return 0;
}

}  // namespace ferrybox
