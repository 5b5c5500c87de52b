#include "transfer/email/smtp_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/curl_handle.h"
#include "platform/curl_library.h"
#include "platform/current_process.h"
#include "platform/socket_wait.h"
#include "transfer/curl_failure_text.h"
#include "transfer/email/mail_message.h"
#include "transfer/email/message_split.h"
#include "transfer/email/smtp_capabilities.h"
#include "transfer/verified_tls.h"

namespace ferrybox {
namespace {

constexpr long kConnectTimeoutSeconds = 60;
// How long the server may stay silent at any point, the wait after the message included. With
// the limit of the closing QUIT it makes the 120 s that a silent server may cost in all: left
// to itself libcurl waits 120 s for a reply and then as long again for the answer to its QUIT.
constexpr auto kSilenceLimit = std::chrono::seconds(110);
constexpr auto kQuitLimit = std::chrono::seconds(10);
constexpr int kQuitReplyWaitMs = 10000;

// The name this host greets with: the host name when it is a plain DNS name, else "localhost".
std::string ehloName() {
    std::string text = CurrentProcess::hostName();
    if (text.empty()) return "localhost";
    bool plain = std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-';
    });
    return plain ? text : "localhost";
}

// The last complete reply of the server, gathered from libcurl's debug stream. Only what the
// server sent is kept; what the client sent (login payloads among it) is never looked at.
class ReplyRecorder {
public:
    void observe(curl_infotype type, std::string_view text) {
        // libcurl says QUIT inside a failed transfer already; its "221" must not hide the reply
        // that made the transfer fail.
        if (type == CURLINFO_HEADER_OUT && text.starts_with("QUIT")) m_closed = true;
        if (type == CURLINFO_HEADER_IN && !m_closed) add(text);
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

// A connect-only handle is closed by libcurl without a word, so the QUIT of the connection
// test is said here. Its answer is waited for but not judged: the test has passed by then.
void sayQuit(const CurlHandle& handle) {
    std::size_t sent = 0;
    if (handle.send("QUIT\r\n", sent) != CURLE_OK) return;
    curl_socket_t socket = handle.activeSocket();
    if (socket == CURL_SOCKET_BAD) return;
    char reply[512];
    for (;;) {
        std::size_t got = 0;
        CURLcode code = handle.receive(reply, sizeof reply, got);
        if (code == CURLE_OK) {
            if (got == 0 || std::string_view(reply, got).find('\n') != std::string_view::npos)
                return;
            continue;
        }
        if (code != CURLE_AGAIN) return;
        if (!SocketWait::until(socket, SocketWait::Event::Readable,
                               std::chrono::milliseconds(kQuitReplyWaitMs)))
            return;
    }
}

// Ends a transfer whose server has gone quiet for longer than the limits, whichever step it is
// in: libcurl asks it about once a second while it waits.
class SilenceWatch {
public:
    using Clock = std::chrono::steady_clock;

    void observe(curl_infotype type, std::string_view text) {
        if (type == CURLINFO_TEXT) return;
        m_lastHeard = Clock::now();
        if (type == CURLINFO_HEADER_OUT && text.starts_with("QUIT")) m_quitSent = m_lastHeard;
    }

    static int onProgress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<SilenceWatch*>(watch)->overdue() ? 1 : 0;
    }

    // Why the transfer was ended; nothing when the watch did not end it.
    const std::optional<std::string>& reason() const { return m_reason; }

private:
    bool overdue() {
        auto now = Clock::now();
        if (m_quitSent && now - *m_quitSent > kQuitLimit) {
            // The delivery's outcome was settled before QUIT; only a silence before it counts.
            return true;
        }
        if (!m_quitSent && now - m_lastHeard > kSilenceLimit) {
            m_reason = "Сервер молчит дольше " + std::to_string(kSilenceLimit.count()) + " с";
            return true;
        }
        return false;
    }

    Clock::time_point m_lastHeard = Clock::now();
    std::optional<Clock::time_point> m_quitSent;
    std::optional<std::string> m_reason;
};

// The SMTP login mechanisms this program uses, LOGIN first: the one it has always used.
enum class Mechanism { None, Login, Plain };

const char* loginOptions(Mechanism mechanism) {
    return mechanism == Mechanism::Plain ? "AUTH=PLAIN" : "AUTH=LOGIN";
}

// libcurl's debug stream goes to all three.
struct Listeners {
    static int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* arg) {
        auto* listeners = static_cast<Listeners*>(arg);
        std::string_view text(data, size);
        listeners->replies.observe(type, text);
        listeners->watch.observe(type, text);
        listeners->observe(type, text);
        return 0;
    }

    void observe(curl_infotype type, std::string_view text) {
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return;
        while (!text.empty()) {
            auto end = text.find('\n');
            auto line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (type == CURLINFO_HEADER_IN) {
                capabilities.serverLine(line);
            } else {
                capabilities.clientLine(line);
                if (line.starts_with("AUTH ")) loginSent = true;
            }
        }
    }

    ReplyRecorder replies;
    SilenceWatch watch;
    SmtpCapabilities capabilities;
    bool loginSent = false;
};

struct Attempt {
    CURLcode code = CURLE_OK;
    ReplyRecorder reply;
    SmtpCapabilities capabilities;
    std::optional<std::string> silence;  // why the watch ended it
    std::optional<SmtpFailure> stop;     // why the check after login ended it
    std::string tlsReason;               // the verifier's words when TLS failed
};

// Looks at the session once the greeting and the login are over and before any mail command:
// libcurl asks it just then (CURLOPT_PREREQFUNCTION), and the connection test after connecting.
class LoginGate {
public:
    LoginGate(const SmtpSessionOptions& options, Mechanism mechanism, const Listeners& listeners,
              std::uint64_t messageSize)
        : m_options(options),
          m_mechanism(mechanism),
          m_listeners(listeners),
          m_messageSize(messageSize) {}

    static int beforeMail(void* gate, char*, char*, int, int) {
        auto* self = static_cast<LoginGate*>(gate);
        self->check();
        return self->m_stop ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    void check() {
        const auto& offered = m_listeners.capabilities;
        // libcurl goes on without a login when the server lists no AUTH at all.
        if (m_mechanism != Mechanism::None && !m_listeners.loginSent && m_options.loginRequired) {
            m_stop =
                SmtpFailure{{TransferError::Kind::LoginRefused, noLoginText(m_options, offered)}};
            return;
        }
        auto limit = offered.sizeLimit();
        if (m_messageSize > 0 && limit && m_messageSize > MessageSplit::budgetFor(*limit)) {
            m_stop = SmtpFailure{
                {TransferError::Kind::TooLarge, "Письмо (" + std::to_string(m_messageSize) +
                                                    " байт) больше, чем принимает SMTP сервер " +
                                                    m_options.server.shown() + " (" +
                                                    std::to_string(*limit) + " байт)"},
                *limit,
                m_messageSize};
        }
    }

    const std::optional<SmtpFailure>& stop() const { return m_stop; }

    static std::string noLoginText(const SmtpSessionOptions& options,
                                   const SmtpCapabilities& offered) {
        std::string text = "SMTP " + options.server.shown() +
                           ": сервер не предлагает вход AUTH LOGIN или AUTH PLAIN (предлагает: " +
                           offered.authText() + ")";
        // postfix with smtpd_tls_auth_only, among others, lists AUTH only inside TLS.
        if (!options.requireTls && !options.server.implicitTls() && offered.offersStartTls())
            text += "; вход может быть доступен после STARTTLS: включите SSL/TLS";
        return text;
    }

private:
    const SmtpSessionOptions& m_options;
    Mechanism m_mechanism;
    const Listeners& m_listeners;
    std::uint64_t m_messageSize;
    std::optional<SmtpFailure> m_stop;
};

}  // namespace

SmtpSession::SmtpSession(SmtpSessionOptions options) : m_options(std::move(options)) {}

std::expected<void, SmtpFailure> SmtpSession::greet() { return run(nullptr); }

std::expected<void, SmtpFailure> SmtpSession::send(MailMessage& message) { return run(&message); }

std::expected<void, SmtpFailure> SmtpSession::run(MailMessage* message) {
    auto failed = [](TransferError::Kind kind, std::string text) {
        return std::unexpected(SmtpFailure{{kind, std::move(text)}});
    };
    if (m_options.server.host.empty())
        return failed(TransferError::Kind::Setting, "Не указан smtp сервер");
    const std::string domain = ehloName();
    const bool implicitTls = m_options.server.implicitTls();
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") +
                            m_options.server.urlHost() + ":" +
                            std::to_string(m_options.server.port) + "/" + domain;

    auto attempt = [&](Mechanism mechanism) -> std::expected<Attempt, TransferError> {
        Attempt result;
        Listeners listeners;
        auto created = CurlHandle::create();
        if (!created)
            return std::unexpected(
                TransferError{TransferError::Kind::Library,
                              "Не удалось запустить libcurl: " + created.error().message});
        CurlHandle& handle = *created;
        handle.set(CURLOPT_URL, url);
        handle.set(CURLOPT_PROTOCOLS_STR, implicitTls ? "smtps" : "smtp");
        handle.set(CURLOPT_NOSIGNAL, 1L);
        handle.set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        // A backstop only: the watch below ends a silence first.
        handle.set(CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   static_cast<long>((kSilenceLimit + kQuitLimit).count()));
        handle.set(CURLOPT_VERBOSE, 1L);
        handle.set(CURLOPT_DEBUGFUNCTION, &Listeners::onDebug);
        handle.set(CURLOPT_DEBUGDATA, &listeners);
        handle.set(CURLOPT_NOPROGRESS, 0L);
        handle.set(CURLOPT_XFERINFOFUNCTION, &SilenceWatch::onProgress);
        handle.set(CURLOPT_XFERINFODATA, &listeners.watch);
        // TLS from the first byte is checked by the same rule as TLS after STARTTLS.
        if (implicitTls || m_options.requireTls) {
            handle.set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            auto verified = VerifiedTls::require(handle, m_options.extraCaFile);
            if (!verified) return std::unexpected(verified.error());
        } else {
            handle.set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        }
        if (mechanism != Mechanism::None) {
            handle.set(CURLOPT_USERNAME, m_options.login->user);
            handle.set(CURLOPT_PASSWORD, m_options.login->password);
            // One mechanism at a time: told of both, libcurl would take PLAIN before LOGIN.
            handle.set(CURLOPT_LOGIN_OPTIONS, loginOptions(mechanism));
        }
        std::uint64_t messageSize = 0;
        if (message) {
            auto attached = message->attachTo(handle.library(), handle.get(), domain);
            if (!attached) return std::unexpected(attached.error());
            messageSize = message->size();
            // The connection ends inside the transfer, where the watch still holds the QUIT to
            // its limit, instead of in the clean-up, which would wait on libcurl's own terms.
            handle.set(CURLOPT_FORBID_REUSE, 1L);
        } else {
            // Connecting alone runs greeting, EHLO, STARTTLS and login, and no mail command.
            handle.set(CURLOPT_CONNECT_ONLY, 1L);
        }
        LoginGate gate(m_options, mechanism, listeners, messageSize);
        if (message) {
            handle.set(CURLOPT_PREREQFUNCTION, &LoginGate::beforeMail);
            handle.set(CURLOPT_PREREQDATA, &gate);
        }
        result.code = handle.perform();
        // Taken now: closing the handle says QUIT, whose answer would hide the failure's.
        result.reply = listeners.replies;
        if (result.code == CURLE_OK && !message) {
            gate.check();
            sayQuit(handle);
        }
        if (isTlsSetupFailure(result.code)) result.tlsReason = handle.errorText(result.code);
        result.capabilities = listeners.capabilities;
        result.stop = gate.stop();
        result.silence = listeners.watch.reason();
        // The connection (QUIT) ends here.
        handle.close();
        return result;
    };

    Mechanism mechanism = m_options.login ? Mechanism::Login : Mechanism::None;
    auto result = attempt(mechanism);
    if (!result) return std::unexpected(SmtpFailure{result.error()});
    // libcurl told to use LOGIN gives up when the server lists AUTH without LOGIN, before it
    // sends any credentials. Then PLAIN where the server lists it; else, where a login is not
    // required, the same work once more without one (the server then refuses the sender itself
    // if it needs a login). A refused login ends with the server's 5xx reply and is not retried.
    if (result->code == CURLE_LOGIN_DENIED && mechanism == Mechanism::Login &&
        result->reply.code() < 400) {
        if (result->capabilities.offersAuth("PLAIN")) {
            mechanism = Mechanism::Plain;
        } else if (m_options.loginRequired) {
            return failed(TransferError::Kind::LoginRefused,
                          LoginGate::noLoginText(m_options, result->capabilities));
        } else {
            mechanism = Mechanism::None;
        }
        result = attempt(mechanism);
        if (!result) return std::unexpected(SmtpFailure{result.error()});
    }
    if (result->stop) return std::unexpected(*result->stop);
    if (result->code == CURLE_OK) return {};

    if (message && !message->readFailure().empty())
        return failed(TransferError::Kind::LocalFile, message->readFailure());
    if (result->silence) return failed(TransferError::Kind::TimedOut, *result->silence);
    auto text = curlFailureText(result->code,
                                result->reply.code() >= 400 ? result->reply.text() : std::string());
    // Which check the certificate failed (issuer, host name) is in the verifier's own words.
    if (!result->tlsReason.empty())
        return failed(curlFailureKind(result->code), "SMTP " + m_options.server.shown() + ": " +
                                                         text + " (" + result->tlsReason + ")");
    return failed(curlFailureKind(result->code), text);
}

}  // namespace ferrybox
