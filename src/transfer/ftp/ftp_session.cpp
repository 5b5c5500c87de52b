#include "transfer/ftp/ftp_session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>
#include <span>
#include <vector>

#include "platform/curl_library.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_wait.h"

namespace ferrybox {
namespace {

constexpr std::size_t kChunkSize = 256 * 1024;

struct CurlCleanup {
    const CurlLibrary* library = nullptr;
    void operator()(CURL* curl) const { library->easyCleanup(curl); }
};
struct UrlCleanup {
    const CurlLibrary* library = nullptr;
    void operator()(CURLU* url) const { library->urlCleanup(url); }
};

// Keeps the server's replies during login, so that a refusal can be shown in its own words.
std::size_t keepReply(char* text, std::size_t size, std::size_t count, void* lastReply) {
    auto length = size * count;
    std::string_view line(text, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    *static_cast<std::string*>(lastReply) = line;
    return length;
}

// The port of a 227 reply. Its address is not used: the data connection goes to the server the
// control connection reached, so a reply cannot point uploads at another machine.
std::optional<int> passivePort(const std::string& replyText) {
    static const std::regex numbers(R"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))");
    std::smatch match;
    if (!std::regex_search(replyText, match, numbers)) return std::nullopt;
    auto high = std::stoi(match[5].str());
    auto low = std::stoi(match[6].str());
    if (high > 255 || low > 255) return std::nullopt;
    int port = high * 256 + low;
    if (port == 0) return std::nullopt;
    return port;
}

std::string portArgument(std::string ipv4, int port) {
    std::replace(ipv4.begin(), ipv4.end(), '.', ',');
    return ipv4 + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

std::string curlText(const CurlLibrary& curl, CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl.easyStrerror(code);
}

// The local side of one upload, open for the length of its STOR.
class LocalFile {
public:
    explicit LocalFile(const std::filesystem::path& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), m_path(path) {}
    ~LocalFile() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    std::uint64_t size() const {
        struct stat info {};
        return ::fstat(m_descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    // The next piece of the file; empty at its end.
    std::expected<std::span<const char>, FtpFailure> read(std::vector<char>& buffer) {
        while (true) {
            auto count = ::read(m_descriptor, buffer.data(), buffer.size());
            if (count >= 0)
                return std::span<const char>(buffer.data(), static_cast<std::size_t>(count));
            if (errno != EINTR)
                return std::unexpected(
                    FtpFailure{"Cannot read " + m_path.string() + ": " + std::strerror(errno)});
        }
    }

private:
    int m_descriptor;
    std::filesystem::path m_path;
};

std::expected<void, FtpFailure> sendFile(FtpDataSocket& data, LocalFile& file,
                                         std::chrono::milliseconds stallLimit,
                                         const FtpSession::BytesSent& progress) {
    std::vector<char> buffer(kChunkSize);
    std::uint64_t total = file.size();
    std::uint64_t sentSoFar = 0;
    while (true) {
        auto chunk = file.read(buffer);
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) return {};
        if (auto sent = data.sendAll(*chunk, stallLimit); !sent) return sent;
        sentSoFar += chunk->size();
        if (progress) progress(sentSoFar, total);
    }
}

}  // namespace

struct FtpSession::State {
    const CurlLibrary* library = nullptr;
    std::unique_ptr<CURL, CurlCleanup> curl;
    std::unique_ptr<CURLU, UrlCleanup> url;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    std::string lastReply;
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::string serverIp;
    std::string localIp;
    std::string received;
    FtpLimits limits;
    bool passive = true;
    // False once the control connection timed out or broke: nothing more is said on it.
    bool usable = true;
};

FtpSession::FtpSession(std::unique_ptr<State> state) : m_state(std::move(state)) {}
FtpSession::FtpSession(FtpSession&&) noexcept = default;
FtpSession& FtpSession::operator=(FtpSession&&) noexcept = default;
FtpSession::~FtpSession() = default;

std::expected<FtpSession, FtpFailure> FtpSession::open(const FtpLogin& login,
                                                       const FtpLimits& limits) {
    const auto& address = login.address;
    auto where = address.host + ":" + std::to_string(address.port);
    if (address.host.empty()) return std::unexpected(FtpFailure{"No FTP server address is set"});

    auto library = CurlLibrary::instance();
    if (!library)
        return std::unexpected(
            FtpFailure{"The FTP client could not be started: " + library.error().message});
    const CurlLibrary& lib = **library;

    auto state = std::make_unique<State>();
    state->library = &lib;
    state->limits = limits;
    state->passive = login.passive;
    state->curl = std::unique_ptr<CURL, CurlCleanup>(lib.easyInit(), CurlCleanup{&lib});
    state->url = std::unique_ptr<CURLU, UrlCleanup>(lib.urlNew(), UrlCleanup{&lib});
    if (!state->curl || !state->url)
        return std::unexpected(FtpFailure{"The FTP client could not be started"});

    // Host and port go in as parts of their own, so no text in the address can turn into a
    // user, a path or another scheme.
    auto port = std::to_string(address.port);
    if (lib.urlSet(state->url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        lib.urlSet(state->url.get(), CURLUPART_HOST, address.host.c_str(), 0) != CURLUE_OK ||
        lib.urlSet(state->url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK) {
        return std::unexpected(FtpFailure{"'" + address.host + "' is not a valid FTP server name"});
    }

    auto responseSeconds = std::max<long>(1, static_cast<long>((limits.read.count() + 999) / 1000));
    CURL* curl = state->curl.get();
    lib.easySetopt(curl, CURLOPT_CURLU, state->url.get());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    lib.easySetopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    lib.easySetopt(curl, CURLOPT_USERNAME, login.user.c_str());
    lib.easySetopt(curl, CURLOPT_PASSWORD, login.password.c_str());
    lib.easySetopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    lib.easySetopt(curl, CURLOPT_PROXY, "");
    lib.easySetopt(curl, CURLOPT_TCP_KEEPALIVE, 0L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    lib.easySetopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, state->errorBuffer.data());
    lib.easySetopt(curl, CURLOPT_HEADERFUNCTION, keepReply);
    lib.easySetopt(curl, CURLOPT_HEADERDATA, &state->lastReply);

    CURLcode result = lib.easyPerform(curl);
    if (result == CURLE_LOGIN_DENIED) {
        auto reply = state->lastReply.empty() ? curlText(lib, result, state->errorBuffer.data())
                                              : state->lastReply;
        return std::unexpected(
            FtpFailure{"Login as '" + login.user + "' on " + where + " refused: " + reply});
    }
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
        (result == CURLE_OPERATION_TIMEDOUT && state->lastReply.empty())) {
        return std::unexpected(FtpFailure{"Cannot connect to the FTP server " + where + ": " +
                                          curlText(lib, result, state->errorBuffer.data())});
    }
    if (result != CURLE_OK) {
        auto message = "FTP connection to " + where +
                       " failed: " + curlText(lib, result, state->errorBuffer.data());
        if (!state->lastReply.empty()) message += " (server: " + state->lastReply + ")";
        return std::unexpected(FtpFailure{message});
    }

    char* serverIp = nullptr;
    char* localIp = nullptr;
    lib.easyGetinfo(curl, CURLINFO_ACTIVESOCKET, &state->socket);
    lib.easyGetinfo(curl, CURLINFO_PRIMARY_IP, &serverIp);
    lib.easyGetinfo(curl, CURLINFO_LOCAL_IP, &localIp);
    if (state->socket == CURL_SOCKET_BAD || !serverIp || !localIp)
        return std::unexpected(FtpFailure{"The FTP connection to " + where + " was lost"});
    state->serverIp = serverIp;
    state->localIp = localIp;
    return FtpSession(std::move(state));
}

std::expected<void, FtpFailure> FtpSession::sendLine(std::string_view line) {
    std::string bytes = std::string(line) + "\r\n";
    std::string_view rest = bytes;
    while (!rest.empty()) {
        std::size_t sent = 0;
        CURLcode result =
            m_state->library->easySend(m_state->curl.get(), rest.data(), rest.size(), &sent);
        if (result == CURLE_AGAIN) {
            if (!waitForSocket(m_state->socket, POLLOUT, m_state->limits.read)) {
                m_state->usable = false;
                return std::unexpected(FtpFailure{std::string(line) +
                                                      ": the server took no data for " +
                                                      secondsText(m_state->limits.read),
                                                  true});
            }
            continue;
        }
        if (result != CURLE_OK) {
            m_state->usable = false;
            return std::unexpected(FtpFailure{std::string(line) + ": the connection broke (" +
                                              m_state->library->easyStrerror(result) + ")"});
        }
        rest.remove_prefix(sent);
    }
    return {};
}

std::expected<FtpReply, FtpFailure> FtpSession::readReply(std::string_view line) {
    std::array<char, 4096> buffer{};
    while (true) {
        if (auto reply = FtpReply::takeFrom(m_state->received)) return *reply;
        std::size_t received = 0;
        CURLcode result = m_state->library->easyRecv(m_state->curl.get(), buffer.data(),
                                                     buffer.size(), &received);
        if (result == CURLE_AGAIN) {
            if (!waitForSocket(m_state->socket, POLLIN, m_state->limits.read)) {
                m_state->usable = false;
                return std::unexpected(FtpFailure{std::string(line) +
                                                      ": no reply from the server within " +
                                                      secondsText(m_state->limits.read),
                                                  true});
            }
            continue;
        }
        if (result != CURLE_OK || received == 0) {
            m_state->usable = false;
            std::string why = result != CURLE_OK ? m_state->library->easyStrerror(result)
                                                 : "the server closed the connection";
            return std::unexpected(FtpFailure{std::string(line) + ": " + why});
        }
        m_state->received.append(buffer.data(), received);
    }
}

std::expected<FtpReply, FtpFailure> FtpSession::command(std::string_view line) {
    if (auto sent = sendLine(line); !sent) return std::unexpected(sent.error());
    auto reply = readReply(line);
    while (reply && reply->isPreliminary()) reply = readReply(line);
    if (!reply) return reply;
    if (!reply->isSuccess())
        return std::unexpected(FtpFailure{std::string(line) + ": " + reply->text});
    return reply;
}

std::expected<FtpDataSocket, FtpFailure> FtpSession::prepareDataConnection() {
    if (m_state->passive) {
        auto reply = command("PASV");
        if (!reply) return std::unexpected(reply.error());
        auto port = passivePort(reply->text);
        if (!port)
            return std::unexpected(FtpFailure{"PASV: no data port in the reply " + reply->text});
        return FtpDataSocket::connectTo(m_state->serverIp, *port, m_state->limits.connect);
    }
    auto listener = FtpDataSocket::listenOn(m_state->localIp);
    if (!listener) return std::unexpected(listener.error());
    auto reply = command("PORT " + portArgument(m_state->localIp, listener->localPort()));
    if (!reply) return std::unexpected(reply.error());
    return listener;
}

std::expected<void, FtpFailure> FtpSession::store(const std::filesystem::path& localFile,
                                                  std::string_view remoteName,
                                                  const BytesSent& progress) {
    auto storLine = "STOR " + std::string(remoteName);
    // The file is opened first, so a file that cannot be read leaves nothing on the server.
    LocalFile file(localFile);
    if (!file.isOpen()) {
        return std::unexpected(
            FtpFailure{"Cannot read " + localFile.string() + ": " + std::strerror(errno)});
    }

    auto data = prepareDataConnection();
    if (!data) return std::unexpected(data.error());
    if (auto sent = sendLine(storLine); !sent) return std::unexpected(sent.error());
    auto start = readReply(storLine);
    if (!start) return std::unexpected(start.error());
    if (!start->isPreliminary()) return std::unexpected(FtpFailure{storLine + ": " + start->text});
    if (!m_state->passive) {
        auto accepted = data->acceptOne(m_state->limits.read);
        if (!accepted)
            return std::unexpected(FtpFailure{storLine + ": " + accepted.error().message});
        data = std::move(accepted);
    }

    if (auto sent = sendFile(*data, file, m_state->limits.read, progress); !sent) {
        auto failure = FtpFailure{storLine + ": " + sent.error().message, sent.error().timedOut};
        // A stalled server still waits for the file, not for a command.
        if (failure.timedOut) {
            m_state->usable = false;
            return std::unexpected(failure);
        }
        // A server that gives up on a transfer usually says why before it drops the data
        // connection; its words beat the socket's.
        { FtpDataSocket dropped = std::move(*data); }
        if (auto reply = readReply(storLine); reply && !reply->isSuccess())
            return std::unexpected(FtpFailure{storLine + ": " + reply->text});
        return std::unexpected(failure);
    }
    data->finish();
    auto done = readReply(storLine);
    if (!done) return std::unexpected(done.error());
    if (!done->isSuccess()) return std::unexpected(FtpFailure{storLine + ": " + done->text});
    return {};
}

std::expected<void, FtpFailure> FtpSession::quit() {
    auto reply = command("QUIT");
    m_state->curl.reset();
    m_state->usable = false;
    if (!reply) return std::unexpected(reply.error());
    return {};
}

void FtpSession::abandon() {
    if (m_state->usable) (void)quit();
    m_state->curl.reset();
    m_state->usable = false;
}

}  // namespace ferrybox
