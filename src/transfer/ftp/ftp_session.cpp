#include "transfer/ftp/ftp_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <span>
#include <vector>

#include "platform/curl_handle.h"
#include "platform/curl_library.h"
#include "platform/open_file.h"
#include "platform/socket_calls.h"
#include "transfer/curl_failure_text.h"
#include "transfer/display_path.h"
#include "transfer/ftp/ftp_curl_login.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_reply_reader.h"
#include "transfer/ftp/ftp_wait.h"

namespace ferrybox {
namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
// A command earns one preliminary reply, two at most in practice (a restart marker and "150");
// a server that keeps sending them is not going to finish.
constexpr int kMaxPreliminaryReplies = 4;
// The QUIT after a refused login is a courtesy: a server slow to answer it costs no more.
constexpr std::chrono::milliseconds kQuitAnswerWait{2000};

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

// In the words the send cycle uses for a queued file it cannot read.
TransferError unreadable(const std::filesystem::path& file, const PlatformError& error) {
    return TransferError{
        TransferError::Kind::LocalFile,
        "Файл " + DisplayPath(file) + " не удается прочитать (" + error.message + ")"};
}

std::string portArgument(std::string ipv4, int port) {
    std::replace(ipv4.begin(), ipv4.end(), '.', ',');
    return ipv4 + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

// The local side of one upload, open for the length of its STOR.
class LocalFile {
public:
    LocalFile(OpenFile file, std::filesystem::path path)
        : m_file(std::move(file)), m_path(std::move(path)) {}

    const OpenFile& file() const { return m_file; }
    std::uint64_t size() const { return m_file.size(); }
    // The next piece of the file; empty at its end.
    std::expected<std::span<const char>, TransferError> read(std::vector<char>& buffer) {
        auto count = m_file.readSome(buffer);
        if (!count) return std::unexpected(unreadable(m_path, count.error()));
        return std::span<const char>(buffer.data(), *count);
    }

private:
    OpenFile m_file;
    std::filesystem::path m_path;
};

std::expected<void, TransferError> sendFile(FtpDataSocket& data, LocalFile& file,
                                            std::chrono::milliseconds stallLimit,
                                            const FtpSession::BytesSent& progress) {
    std::uint64_t total = file.size();
    std::uint64_t sentSoFar = 0;
    auto advance = [&](std::size_t count) {
        sentSoFar += count;
        if (progress) progress(sentSoFar, total);
    };
    // The system moves the bytes from the file to the socket where it can: one copy less,
    // which on a fast line is much of the upload's work.
    auto whole = data.sendFileToEnd(file.file().descriptor(), stallLimit, advance);
    if (!whole) return std::unexpected(whole.error());
    if (*whole) return {};
    std::vector<char> buffer(kChunkSize);
    while (true) {
        auto chunk = file.read(buffer);
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) return {};
        if (auto sent = data.sendAll(*chunk, stallLimit); !sent) return sent;
        advance(chunk->size());
    }
}

}  // namespace

struct FtpSession::State {
    explicit State(CurlHandle handle) : curl(std::move(handle)) {}
    CurlHandle curl;
    std::string lastReply;
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::string serverIp;
    std::string localIp;
    FtpReplyReader replies;
    FtpLimits limits;
    bool passive = true;
    // False once the control connection timed out or broke: nothing more is said on it.
    bool usable = true;
    bool loggedIn = false;

    ~State() { close(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void close() {
        // libcurl says QUIT of its own when the handle ends and waits for the answer as long
        // as for any reply; on a connection that is no longer in step that wait would only
        // double the one that already failed, so the connection is cut under it first.
        if (!usable && socket != CURL_SOCKET_BAD) cutConnection(socket);
        socket = CURL_SOCKET_BAD;
        usable = false;
        curl.close();
    }

    // libcurl drops the connection of a refused login without a word; the server is owed a QUIT
    // all the same, so that it sees a client that left rather than one that vanished.
    static int closeSocket(void* self, curl_socket_t socket) {
        const auto* state = static_cast<const State*>(self);
        const auto& last = state->lastReply;
        bool refused = !state->loggedIn && !last.empty() && (last[0] == '4' || last[0] == '5');
        if (refused && SocketCalls::sendSome(static_cast<int>(socket), "QUIT\r\n", 6) == 6) {
            // The answer is waited for briefly, so that the server reads the QUIT before the end
            // of the connection.
            waitForSocket(socket, SocketWait::Event::Readable, kQuitAnswerWait);
        }
        SocketCalls::close(static_cast<int>(socket));
        return 0;
    }
};

FtpSession::FtpSession(std::unique_ptr<State> state, std::string where)
    : FtpConversation(std::move(where)), m_state(std::move(state)) {}
FtpSession::FtpSession(FtpSession&&) noexcept = default;
FtpSession& FtpSession::operator=(FtpSession&&) noexcept = default;
FtpSession::~FtpSession() = default;

std::expected<FtpSession, TransferError> FtpSession::open(const FtpLogin& login,
                                                          const FtpLimits& limits) {
    const auto& address = login.address;
    auto where = address.host + ":" + std::to_string(address.port);
    auto handle = FtpCurlLogin::handleFor(address);
    if (!handle) return std::unexpected(handle.error());
    auto state = std::make_unique<State>(std::move(*handle));
    state->limits = limits;
    state->passive = login.passive;
    CurlHandle& curl = state->curl;

    FtpCurlLogin::apply(curl, login, limits);
    curl.set(CURLOPT_CONNECT_ONLY, 1L);
    curl.set(CURLOPT_HEADERFUNCTION, keepReply);
    curl.set(CURLOPT_HEADERDATA, &state->lastReply);
    curl.set(CURLOPT_CLOSESOCKETFUNCTION, &State::closeSocket);
    curl.set(CURLOPT_CLOSESOCKETDATA, state.get());

    CURLcode result = curl.perform();
    if (result != CURLE_OK) {
        // A server that never answered has no reply to show; one that did, shows its last.
        bool unanswered = result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
                          (result == CURLE_OPERATION_TIMEDOUT && state->lastReply.empty());
        // The user name says which login was refused; the password is never shown.
        auto who = result == CURLE_LOGIN_DENIED ? " (логин '" + login.user + "')" : std::string();
        return std::unexpected(TransferError{
            curlFailureKind(result),
            "FTP " + where + who + ": " +
                curlFailureText(result, unanswered ? std::string() : state->lastReply)});
    }

    char* serverIp = nullptr;
    char* localIp = nullptr;
    state->socket = curl.activeSocket();
    curl.info(CURLINFO_PRIMARY_IP, &serverIp);
    curl.info(CURLINFO_LOCAL_IP, &localIp);
    if (state->socket == CURL_SOCKET_BAD || !serverIp || !localIp)
        return std::unexpected(TransferError{TransferError::Kind::Connection,
                                             "FTP " + where + ": соединение потеряно"});
    state->serverIp = serverIp;
    state->localIp = localIp;
    state->loggedIn = true;
    return FtpSession(std::move(state), where);
}

std::expected<void, TransferError> FtpSession::sendLine(std::string_view line) {
    std::string bytes = m_coding.lineToServer(line) + "\r\n";
    std::string_view rest = bytes;
    while (!rest.empty()) {
        std::size_t sent = 0;
        CURLcode result = m_state->curl.send(rest, sent);
        if (result == CURLE_AGAIN) {
            if (!waitForSocket(m_state->socket, SocketWait::Event::Writable,
                               m_state->limits.read)) {
                m_state->usable = false;
                return std::unexpected(TransferError{TransferError::Kind::TimedOut,
                                                     std::string(line) +
                                                         ": сервер не принимал данные " +
                                                         secondsText(m_state->limits.read)});
            }
            continue;
        }
        if (result != CURLE_OK) {
            m_state->usable = false;
            return std::unexpected(TransferError{
                TransferError::Kind::Connection,
                std::string(line) + ": соединение оборвалось (" + curlFailureText(result) + ")"});
        }
        rest.remove_prefix(sent);
    }
    return {};
}

std::expected<FtpReply, TransferError> FtpSession::readReply(std::string_view line) {
    return readReply(line, std::chrono::steady_clock::now() + m_state->limits.read);
}

std::expected<FtpReply, TransferError> FtpSession::readReply(std::string_view line,
                                                             Deadline deadline) {
    std::array<char, 4096> buffer{};
    while (true) {
        auto reply = m_state->replies.next();
        if (!reply) {
            m_state->usable = false;
            return std::unexpected(
                TransferError{TransferError::Kind::CommandRefused,
                              std::string(line) + ": ответ сервера длиннее " +
                                  std::to_string(FtpReplyReader::kMaxReplyBytes / 1024) + " КБ"});
        }
        if (*reply) {
            (*reply)->text = m_coding.fromServer((*reply)->text);
            return **reply;
        }
        std::size_t received = 0;
        CURLcode result = m_state->curl.receive(buffer.data(), buffer.size(), received);
        if (result == CURLE_AGAIN) {
            // The limit holds for the whole reply: a server dripping a byte now and then must
            // not stretch it.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 ||
                !waitForSocket(m_state->socket, SocketWait::Event::Readable, left)) {
                m_state->usable = false;
                return std::unexpected(TransferError{TransferError::Kind::TimedOut,
                                                     std::string(line) + ": сервер не ответил за " +
                                                         secondsText(m_state->limits.read)});
            }
            continue;
        }
        if (result != CURLE_OK || received == 0) {
            m_state->usable = false;
            std::string why =
                result != CURLE_OK ? curlFailureText(result) : "сервер закрыл соединение";
            return std::unexpected(
                TransferError{TransferError::Kind::Connection, std::string(line) + ": " + why});
        }
        m_state->replies.add(std::string_view(buffer.data(), received));
    }
}

std::expected<FtpReply, TransferError> FtpSession::exchange(std::string_view line) {
    if (auto sent = sendLine(line); !sent) return std::unexpected(sent.error());
    // One limit for the command's final reply and every preliminary one before it.
    auto deadline = std::chrono::steady_clock::now() + m_state->limits.read;
    auto reply = readReply(line, deadline);
    for (int preliminary = 0; reply && reply->isPreliminary(); ++preliminary) {
        if (preliminary == kMaxPreliminaryReplies) {
            m_state->usable = false;
            return std::unexpected(TransferError{
                TransferError::Kind::CommandRefused,
                std::string(line) + ": сервер без конца присылает предварительные ответы (" +
                    reply->text + ")"});
        }
        reply = readReply(line, deadline);
    }
    return reply;
}

std::expected<FtpReply, TransferError> FtpSession::require(std::string_view line) {
    auto reply = exchange(line);
    if (reply && !reply->isSuccess())
        return std::unexpected(TransferError{TransferError::Kind::CommandRefused,
                                             std::string(line) + ": " + reply->text});
    return reply;
}

std::expected<FtpReply, TransferError> FtpSession::ask(std::string_view line) {
    auto reply = exchange(line);
    if (!reply) return std::unexpected(failure(reply.error()));
    return reply;
}

std::expected<FtpDataSocket, TransferError> FtpSession::prepareDataConnection() {
    if (m_state->passive) {
        auto reply = require("PASV");
        if (!reply) return std::unexpected(reply.error());
        auto port = passivePort(reply->text);
        if (!port)
            return std::unexpected(TransferError{
                TransferError::Kind::CommandRefused,
                "PASV: в ответе нет порта для канала данных (ответ сервера: " + reply->text + ")"});
        return FtpDataSocket::connectTo(m_state->serverIp, *port, m_state->limits.connect);
    }
    auto listener = FtpDataSocket::listenOn(m_state->localIp);
    if (!listener) return std::unexpected(listener.error());
    auto reply = require("PORT " + portArgument(m_state->localIp, listener->localPort()));
    if (!reply) return std::unexpected(reply.error());
    return listener;
}

std::expected<void, TransferError> FtpSession::store(const std::filesystem::path& localFile,
                                                     std::string_view remoteName,
                                                     const BytesSent& progress) {
    auto stored = storeFile(localFile, remoteName, progress);
    if (!stored) return std::unexpected(failure(stored.error()));
    return {};
}

std::expected<void, TransferError> FtpSession::storeFile(const std::filesystem::path& localFile,
                                                         std::string_view remoteName,
                                                         const BytesSent& progress) {
    auto storLine = "STOR " + std::string(remoteName);
    // The file is opened first, so a file that cannot be read leaves nothing on the server.
    auto opened = OpenFile::forReading(localFile);
    if (!opened) return std::unexpected(unreadable(localFile, opened.error()));
    LocalFile file(std::move(*opened), localFile);

    auto data = prepareDataConnection();
    if (!data) return std::unexpected(data.error());
    if (auto sent = sendLine(storLine); !sent) return std::unexpected(sent.error());
    auto start = readReply(storLine);
    if (!start) return std::unexpected(start.error());
    if (!start->isPreliminary())
        return std::unexpected(
            TransferError{TransferError::Kind::CommandRefused, storLine + ": " + start->text});
    if (!m_state->passive) {
        auto accepted = data->acceptOne(m_state->limits.read);
        if (!accepted)
            return std::unexpected(
                TransferError{accepted.error().kind, storLine + ": " + accepted.error().message});
        data = std::move(accepted);
    }

    if (auto sent = sendFile(*data, file, m_state->limits.read, progress); !sent) {
        auto broken = TransferError{sent.error().kind, storLine + ": " + sent.error().message};
        // A stalled server still waits for the file, not for a command.
        if (broken.kind == TransferError::Kind::TimedOut) {
            m_state->usable = false;
            return std::unexpected(broken);
        }
        // A server that gives up on a transfer usually says why before it drops the data
        // connection; its words beat the socket's.
        { FtpDataSocket dropped = std::move(*data); }
        auto reply = readReply(storLine);
        if (reply && !reply->isSuccess())
            return std::unexpected(
                TransferError{TransferError::Kind::CommandRefused, storLine + ": " + reply->text});
        // A server that went away closes both connections; which of them the client finds
        // broken first is chance, and "the server closed the connection" is the whole story.
        if (!reply && reply.error().kind == TransferError::Kind::Connection)
            return std::unexpected(reply.error());
        return std::unexpected(broken);
    }
    data->finish();
    auto done = readReply(storLine);
    if (!done) return std::unexpected(done.error());
    if (!done->isSuccess())
        return std::unexpected(
            TransferError{TransferError::Kind::CommandRefused, storLine + ": " + done->text});
    return {};
}

std::expected<void, TransferError> FtpSession::quit() {
    auto reply = command("QUIT");
    m_state->close();
    if (!reply) return std::unexpected(reply.error());
    return {};
}

void FtpSession::abandon() {
    if (m_state->usable) (void)quit();
    m_state->close();
}

}  // namespace ferrybox
