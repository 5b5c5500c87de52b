#include "transfer/email/smtp_session.h"

#include <curl/curl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/curl_library.h"
#include "transfer/display_path.h"
#include "transfer/email/mail_message.h"

namespace ferrybox {
namespace {

// libcurl already gives up on a reply after 120 s; these bound the connect and a stalled send.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStalledSeconds = 120;
constexpr int kQuitReplyWaitMs = 10000;

struct HandleDeleter {
    const CurlLibrary* library = nullptr;
    void operator()(CURL* handle) const { library->easyCleanup(handle); }
};
using Handle = std::unique_ptr<CURL, HandleDeleter>;

// The name this host greets with: the host name when it is a plain DNS name, else "localhost".
std::string ehloName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    std::string_view text(name);
    bool plain = std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-';
    });
    return plain ? std::string(text) : "localhost";
}

// The last complete reply of the server, gathered from libcurl's debug stream. Only what the
// server sent is kept; what the client sent (login payloads among it) is never looked at.
class ReplyRecorder {
public:
    static int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* arg) {
        auto* recorder = static_cast<ReplyRecorder*>(arg);
        std::string_view text(data, size);
        // libcurl says QUIT inside a failed transfer already; its "221" must not hide the reply
        // that made the transfer fail.
        if (type == CURLINFO_HEADER_OUT && text.starts_with("QUIT")) recorder->m_closed = true;
        if (type == CURLINFO_HEADER_IN && !recorder->m_closed) recorder->add(text);
        return 0;
    }

    int code() const {
        if (m_lines.empty() || m_lines.back().size() < 3) return 0;
        const auto& line = m_lines.back();
        if (!std::all_of(line.begin(), line.begin() + 3,
                         [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        return std::stoi(line.substr(0, 3));
    }

    std::string text() const {
        std::string joined;
        for (const auto& line : m_lines) joined += (joined.empty() ? "" : " ") + line;
        return joined;
    }

private:
    void add(std::string_view chunk) {
        while (!chunk.empty()) {
            auto end = chunk.find('\n');
            auto line = chunk.substr(0, end);
            chunk = end == std::string_view::npos ? std::string_view{} : chunk.substr(end + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.remove_suffix(1);
            if (line.empty()) continue;
            if (m_complete) m_lines.clear();
            m_lines.emplace_back(line);
            // "250-..." continues a reply, "250 ..." ends it.
            m_complete = line.size() < 4 || line[3] != '-';
        }
    }

    std::vector<std::string> m_lines;
    bool m_complete = true;
    bool m_closed = false;
};

std::expected<std::string, std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (!in || !(content << in.rdbuf()))
        return std::unexpected("Не удалось прочитать файл корневых сертификатов " +
                               DisplayPath(path));
    return content.str();
}

// CURLOPT_CAINFO_BLOB replaces the system's bundle, so the extra CA goes into one blob together
// with that bundle to be trusted beside it, not instead of it.
std::expected<void, std::string> trustExtraCa(const CurlLibrary& curl, CURL* handle,
                                              const std::filesystem::path& extra) {
    auto extraPem = readWhole(extra);
    if (!extraPem) return std::unexpected(extraPem.error());
    std::string bundle;
    char* systemBundle = nullptr;
    if (curl.easyGetinfo(handle, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        if (auto systemPem = readWhole(systemBundle)) bundle = *systemPem + "\n";
    }
    bundle += *extraPem;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    if (curl.easySetopt(handle, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
        return std::unexpected("Библиотека TLS не принимает файл корневых сертификатов " +
                               DisplayPath(extra));
    return {};
}

// A connect-only handle is closed by libcurl without a word, so the QUIT of the connection
// test is said here. Its answer is waited for but not judged: the test has passed by then.
void sayQuit(const CurlLibrary& curl, CURL* handle) {
    static constexpr char kQuit[] = "QUIT\r\n";
    std::size_t sent = 0;
    if (curl.easySend(handle, kQuit, sizeof kQuit - 1, &sent) != CURLE_OK) return;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl.easyGetinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD)
        return;
    char reply[512];
    for (;;) {
        std::size_t got = 0;
        CURLcode code = curl.easyRecv(handle, reply, sizeof reply, &got);
        if (code == CURLE_OK) {
            if (got == 0 || std::string_view(reply, got).find('\n') != std::string_view::npos)
                return;
            continue;
        }
        if (code != CURLE_AGAIN) return;
        pollfd waitFor{socket, POLLIN, 0};
        if (::poll(&waitFor, 1, kQuitReplyWaitMs) <= 0) return;
    }
}

struct Attempt {
    CURLcode code = CURLE_OK;
    std::string error;  // libcurl's own words for the failure
    ReplyRecorder reply;
};

}  // namespace

SmtpSession::SmtpSession(SmtpSessionOptions options) : m_options(std::move(options)) {}

std::expected<void, std::string> SmtpSession::greet() { return run(nullptr); }

std::expected<void, std::string> SmtpSession::send(MailMessage& message) { return run(&message); }

std::expected<void, std::string> SmtpSession::run(MailMessage* message) {
    if (m_options.server.host.empty()) return std::unexpected("Не указан smtp сервер");
    auto library = CurlLibrary::instance();
    if (!library)
        return std::unexpected("Не удалось запустить libcurl: " + library.error().message);
    const CurlLibrary& curl = **library;
    const std::string domain = ehloName();
    const std::string url = "smtp://" + m_options.server.urlHost() + ":" +
                            std::to_string(m_options.server.port) + "/" + domain;

    auto attempt = [&](bool withLogin) -> std::expected<Attempt, std::string> {
        Attempt result;
        ReplyRecorder replies;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        {
            // The handle, and with it the connection (QUIT), ends in this block.
            Handle handle(curl.easyInit(), HandleDeleter{&curl});
            if (!handle) return std::unexpected("Не удалось запустить libcurl");
            CURL* h = handle.get();
            curl.easySetopt(h, CURLOPT_URL, url.c_str());
            curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
            curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
            curl.easySetopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
            curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
            curl.easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl.easySetopt(h, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
            curl.easySetopt(h, CURLOPT_VERBOSE, 1L);
            curl.easySetopt(h, CURLOPT_DEBUGFUNCTION, &ReplyRecorder::onDebug);
            curl.easySetopt(h, CURLOPT_DEBUGDATA, &replies);
            if (m_options.requireTls) {
                curl.easySetopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
                curl.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
                curl.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
                if (!m_options.extraCaFile.empty()) {
                    auto trusted = trustExtraCa(curl, h, m_options.extraCaFile);
                    if (!trusted) return std::unexpected(trusted.error());
                }
            } else {
                curl.easySetopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
            }
            if (withLogin) {
                curl.easySetopt(h, CURLOPT_USERNAME, m_options.login->user.c_str());
                curl.easySetopt(h, CURLOPT_PASSWORD, m_options.login->password.c_str());
                curl.easySetopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
            }
            if (message) {
                auto attached = message->attachTo(curl, h, domain);
                if (!attached) return std::unexpected(attached.error());
            } else {
                // Connecting alone runs greeting, EHLO, STARTTLS and login, and no mail command.
                curl.easySetopt(h, CURLOPT_CONNECT_ONLY, 1L);
            }
            result.code = curl.easyPerform(h);
            // Taken now: closing the handle says QUIT, whose answer would hide the failure's.
            result.reply = replies;
            if (result.code == CURLE_OK && !message) sayQuit(curl, h);
        }
        result.error = errorBuffer[0] ? errorBuffer : curl.easyStrerror(result.code);
        return result;
    };

    auto result = attempt(m_options.login.has_value());
    if (!result) return std::unexpected(result.error());
    // Told to log in with LOGIN only, libcurl gives up when the server lists AUTH without LOGIN;
    // that server is meant to get no AUTH at all, so the same work is done once more without
    // the login (the server then refuses the sender itself if it needs one). A refused login
    // ends with the server's 5xx reply instead and is not retried.
    if (result->code == CURLE_LOGIN_DENIED && m_options.login && result->reply.code() < 400) {
        result = attempt(false);
        if (!result) return std::unexpected(result.error());
    }
    if (result->code == CURLE_OK) return {};

    if (message && !message->readFailure().empty()) return std::unexpected(message->readFailure());
    std::string text = result->error;
    if (result->reply.code() >= 400) text += " (ответ сервера: " + result->reply.text() + ")";
    return std::unexpected(text);
}

}  // namespace ferrybox
