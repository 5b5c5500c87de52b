/*
 * Runs SFTP work as a series of libcurl transfers on one handle. Opening a session sets the
 * options that last for its whole life, then makes a first transfer that connects, checks the
 * server key and logs in. Later steps go through perform(), which points the handle at a path,
 * runs it and turns the result code into a text for the user. Options persist on the handle
 * between steps, so a step that sets something of its own has to undo it before the next one.
 * Uploads bracket their transfer with begin and end calls on the shared upload source.
 */
#include "transfer/ftp/sftp_session.h"

#include <string_view>

#include "platform/curl_handle.h"
#include "platform/path_text.h"
#include "transfer/curl_failure_text.h"
#include "transfer/display_path.h"
#include "transfer/ftp/ftp_curl_login.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/sftp_host_key.h"
#include "transfer/ftp/url_path_segment.h"

namespace ferrybox {
namespace {

constexpr char kScheme[] = "sftp";

// A path as an argument of libcurl's SFTP quote commands, which read a quoted argument up to
// the next unescaped quote: no name can end the argument early or add one of its own.
std::string quoteArgument(std::string_view path) {
    // Quotes and backslashes inside the path get a backslash, so a"b goes out as "a\"b".
    std::string text = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}

// Encodes the path piece by piece, so the slashes between directories stay separators. The scan
// starts at 1 to step over the leading slash: "/in/x" gives the encoded "in" and "x", each behind
// its own slash. A path without that leading slash would lose its first character.
std::string encodedPath(std::string_view path) {
    std::string encoded;
    std::size_t start = 1;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        encoded += "/" + urlPathSegment(path.substr(start, slash - start));
        start = slash + 1;
    }
    return encoded.empty() ? "/" : encoded;
}

// Looks through libcurl's null-terminated protocol list. A library without the version function,
// or one that returns no information or no list, counts as not supporting SFTP.
bool librarySpeaksSftp(const CurlLibrary& library) {
    if (!library.versionInfo) return false;
    const curl_version_info_data* info = library.versionInfo(CURLVERSION_NOW);
    for (auto protocol = info ? info->protocols : nullptr; protocol && *protocol; ++protocol) {
        if (std::string_view(*protocol) == kScheme) return true;
    }
    return false;
}

}  // namespace

// Lives on the heap because libcurl holds its address as the key callback's data; moving the
// owning pointer into the session leaves that address unchanged.
struct SftpSession::State {
    explicit State(CurlHandle handle) : curl(std::move(handle)) {}

    CurlHandle curl;
    std::string where;  // "host:port", for the texts
    long readSeconds = 0;
    // A copy, since the key is checked again on a later reconnect, when the login passed to open()
    // may be gone.
    std::string pinnedKey;
    // The fingerprint of the key the server showed, where it was not the pinned one.
    std::string refusedKey;
    CurlUploadSource upload;

    // libcurl asks before it authenticates; anything but a match ends the connection there.
    static int checkHostKey(void* self, int, const char* key, std::size_t length) {
        auto* state = static_cast<State*>(self);
        auto fingerprint = SftpHostKey::fingerprintOf(std::string_view(key, length));
        if (SftpHostKey::matches(state->pinnedKey, fingerprint)) return CURLKHMATCH_OK;
        // Kept so that open() can tell a refused key from other connection failures and show its
        // fingerprint.
        state->refusedKey = fingerprint;
        return CURLKHMATCH_MISMATCH;
    }
};

SftpSession::SftpSession(std::unique_ptr<State> state) : m_state(std::move(state)) {}
SftpSession::~SftpSession() = default;

// Joins the non-empty parts of the directory and then the name: "/in//new/" with "a.txt" gives
// "/in/new/a.txt", and "in/new" gives the same directory as "/in/new/". With nothing to join the
// result is "/". The name is appended whole, without dropping empty parts inside it.
std::string SftpSession::remotePath(std::string_view remoteDir, std::string_view name) {
    std::string path;
    std::size_t start = 0;
    while (start <= remoteDir.size()) {
        auto slash = remoteDir.find('/', start);
        if (slash == std::string_view::npos) slash = remoteDir.size();
        if (slash > start) path += "/" + std::string(remoteDir.substr(start, slash - start));
        start = slash + 1;
    }
    if (!name.empty()) path += "/" + std::string(name);
    return path.empty() ? "/" : path;
}

std::expected<std::unique_ptr<SftpSession>, TransferError> SftpSession::open(
    const FtpLogin& login, const FtpLimits& limits, std::string* offeredHostKey) {
    auto where = login.where();
    auto handle = FtpCurlLogin::handleFor(login.address, "/", kScheme);
    if (!handle) return std::unexpected(handle.error());
    // Asked before anything connects, so a libcurl built without SFTP gives a text that says what
    // to do instead of a general protocol error.
    if (!librarySpeaksSftp(handle->library()))
        return std::unexpected(TransferError{
            TransferError::Kind::Library,
            "SFTP " + where +
                ": библиотека libcurl этой установки не поддерживает SFTP (собрана без libssh2); "
                "выберите на вкладке FTP другой протокол или обновите программу"});

    auto state = std::make_unique<State>(std::move(*handle));
    state->where = where;
    state->pinnedKey = login.hostKey;
    state->readSeconds = FtpCurlLogin::seconds(limits);
    CurlHandle& curl = state->curl;
    FtpCurlLogin::apply(curl, login, limits, kScheme);
    curl.set(CURLOPT_SSH_HOSTKEYFUNCTION, &State::checkHostKey);
    curl.set(CURLOPT_SSH_HOSTKEYDATA, state.get());
    // Never the user's own keys from ~/.ssh, which libcurl would try otherwise.
    long methods = CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
    if (!login.keyFile.empty()) {
        methods |= CURLSSH_AUTH_PUBLICKEY;
        curl.set(CURLOPT_SSH_PRIVATE_KEYFILE, PathText::forCRuntime(login.keyFile));
        // Empty: libssh2 derives the public key from the private one.
        curl.set(CURLOPT_SSH_PUBLIC_KEYFILE, "");
        curl.set(CURLOPT_KEYPASSWD, login.password);
    }
    curl.set(CURLOPT_SSH_AUTH_TYPES, methods);
    // A transfer that moves nothing for the read limit is a stalled one.
    curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl ends such a transfer with CURLE_OPERATION_TIMEDOUT, which perform() reports with
    // this same number of seconds.
    curl.set(CURLOPT_LOW_SPEED_TIME, state->readSeconds);
    state->upload.attachTo(curl);
    // No body is wanted: the first transfer, to "/", is there to connect, check the key and log
    // in, not to fetch a listing.
    curl.set(CURLOPT_NOBODY, 1L);

    // The session is built before the connection is tried, so the error paths below can use
    // failure(); returning an error destroys it again. The constructor is private, which keeps
    // std::make_unique from calling it.
    std::unique_ptr<SftpSession> session(new SftpSession(std::move(state)));
    CURLcode result = session->m_state->curl.perform();
    if (result == CURLE_OK) return session;
    const auto& refused = session->m_state->refusedKey;
    // Looked at before the result code, because a recorded key names the cause more exactly than
    // the code does. An empty pin matches no key, so a first connection without one also ends
    // here, and the caller learns the fingerprint to pin.
    if (!refused.empty()) {
        if (offeredHostKey) *offeredHostKey = refused;
        auto why = login.hostKey.empty()
                       ? "ключ сервера " + refused +
                             " не закреплен в настройках (FTP/HostKey); проверьте его у "
                             "администратора сервера и закрепите проверкой связи на вкладке FTP"
                       : "сервер показал ключ " + refused + ", а закреплен " + login.hostKey +
                             ": это может быть чужой сервер; проверьте ключ у администратора "
                             "сервера";
        return std::unexpected(session->failure(TransferError::Kind::Connection,
                                                why + ". Логин и пароль не отправлены"));
    }
    if (result == CURLE_LOGIN_DENIED)
        return std::unexpected(session->failure(
            TransferError::Kind::LoginRefused,
            "сервер отказал во входе (логин '" + login.user + "'" +
                (login.keyFile.empty() ? std::string() : ", ключ " + DisplayPath(login.keyFile)) +
                ")"));
    // The limit is in milliseconds and is rounded up to whole seconds: 1500 becomes 2499 / 1000 =
    // 2, and 2000 stays 2, so a limit under a second is not shown as 0.
    if (result == CURLE_OPERATION_TIMEDOUT)
        return std::unexpected(
            session->failure(TransferError::Kind::TimedOut,
                             "сервер не ответил за " +
                                 std::to_string((limits.connect.count() + 999) / 1000) + " с"));
    return std::unexpected(session->failure(
        curlFailureKind(result),
        curlFailureText(result) + " (" + session->m_state->curl.errorText(result) + ")"));
}

TransferError SftpSession::failure(TransferError::Kind kind, std::string_view why) const {
    return TransferError{kind, "SFTP " + m_state->where + ": " + std::string(why)};
}

std::expected<void, TransferError> SftpSession::perform(std::string_view step,
                                                        const std::string& path) {
    CurlHandle& curl = m_state->curl;
    // Stands when no transfer runs, because the handle is empty or the path could not be set; the
    // default branch below then reports it as a failure.
    CURLcode result = CURLE_SEND_ERROR;
    if (curl.get() && curl.setEncodedPath(encodedPath(path))) result = curl.perform();
    if (result == CURLE_OK) return {};
    auto prefix = std::string(step) + ": ";
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
            return std::unexpected(failure(TransferError::Kind::TimedOut,
                                           prefix + "сервер молчит и не принимает данные дольше " +
                                               std::to_string(m_state->readSeconds) + " с"));
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return std::unexpected(failure(TransferError::Kind::CommandRefused,
                                           prefix + "нет такого файла или каталога"));
        default:
            return std::unexpected(
                failure(curlFailureKind(result),
                        prefix + curlFailureText(result) + " (" + curl.errorText(result) + ")"));
    }
}

// The path has no trailing slash, since remotePath() drops empty parts, and it serves both as the
// target and as the name in the error text.
std::expected<void, TransferError> SftpSession::checkDirectory(std::string_view remoteDir) {
    auto path = remotePath(remoteDir);
    return perform("каталог " + path, path);
}

std::expected<void, TransferError> SftpSession::store(const std::filesystem::path& localFile,
                                                      const std::string& path,
                                                      const BytesSent& progress) {
    CurlHandle& curl = m_state->curl;
    // When this fails nothing was sent, and the function returns without calling end().
    if (auto opened = m_state->upload.begin(curl, localFile, progress); !opened)
        return std::unexpected(failure(opened.error().kind, opened.error().message));
    auto stored = perform("запись " + path, path);
    // Called after a failed transfer too, since the source has to be detached before the next
    // step. Its error takes precedence over the transfer's: when the local file could not be read,
    // that is the cause, and libcurl's code is only the consequence.
    if (auto read = m_state->upload.end(curl); !read)
        return std::unexpected(
            failure(read.error().kind, "запись " + path + ": " + read.error().message));
    return stored;
}

std::expected<void, TransferError> SftpSession::checkStoredSize(const std::string& path,
                                                                std::uint64_t localSize) {
    auto step = "размер " + path;
    if (auto stat = perform(step, path); !stat) return stat;
    // Stays negative, meaning unknown, unless libcurl supplies a size.
    curl_off_t stored = -1;
    if (m_state->curl.info(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &stored) != CURLE_OK) stored = -1;
    // libcurl reports a stored size of 0 as unknown; an empty file cannot arrive cut short.
    if (stored < 0 && localSize == 0) return {};
    if (stored < 0)
        return std::unexpected(failure(TransferError::Kind::CommandRefused,
                                       step + ": сервер не сообщил размер файла"));
    // Negative values have returned by now, so the cast keeps the number. The sizes must be equal:
    // 900 stored of 1000 fails, and so does 1200 of 1000.
    if (static_cast<std::uint64_t>(stored) != localSize)
        return std::unexpected(failure(TransferError::Kind::CommandRefused,
                                       step + ": сервер хранит " + std::to_string(stored) +
                                           " байт из " + std::to_string(localSize) +
                                           " отправленных; файл остается в очереди"));
    return {};
}

std::expected<void, TransferError> SftpSession::rename(const std::string& from,
                                                       const std::string& to) {
    CurlHandle& curl = m_state->curl;
    // The asterisk lets the removal fail: most often there is no earlier file to remove.
    curl.setList(CURLOPT_QUOTE, {"*rm " + quoteArgument(to),
                                 "rename " + quoteArgument(from) + " " + quoteArgument(to)});
    // Quote commands run before the transfer itself and carry their own full paths, so the
    // transfer needs only some path that exists, and "/" serves.
    auto renamed = perform("переименование " + from + " в " + to, "/");
    // The list would otherwise stay on the handle, and the next step would run both commands
    // again, removing the file just renamed into place. It is cleared before returning, whether or
    // not the rename succeeded.
    curl.set(CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
    return renamed;
}

void SftpSession::close() { m_state->curl.close(); }

}  // namespace ferrybox
