#include "transfer/ftp/ftps_session.h"

#include <algorithm>
#include <cstdio>

#include "platform/curl_handle.h"
#include "platform/curl_multi.h"
#include "transfer/curl_failure_text.h"
#include "transfer/display_path.h"
#include "transfer/ftp/curl_upload_source.h"
#include "transfer/ftp/ftp_curl_login.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/ftp/ftp_login_dialogue.h"
#include "transfer/ftp/url_path_segment.h"
#include "transfer/verified_tls.h"

namespace ferrybox {
namespace {

FtpReply replyOf(std::string_view line) {
    FtpReply reply;
    reply.text = line;
    if (line.size() >= 3 &&
        std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        reply.code = std::stoi(std::string(line.substr(0, 3)));
    return reply;
}

}  // namespace

struct FtpsSession::State {
    explicit State(CurlHandle handle) : curl(std::move(handle)) {}

    // Holds the logged-in connection between the transfers; declared first, so it closes last.
    CurlMulti multi;
    CurlHandle curl;
    std::string where;  // "host:port", for the texts
    long readSeconds = 0;
    // The last line the server sent on the control connection, and every line since the
    // current step began.
    std::string lastReply;
    std::string stepReplies;
    bool loggedIn = false;
    // The login's replies, the server's refusal of it in its own words, and whether libcurl
    // was told to answer a refusal with QUIT (see armQuitOnRefusal()).
    FtpLoginDialogue loginDialogue;
    std::string loginRefusal;
    bool quitOnRefusal = false;
    // Set when a transfer found the connection gone and was stopped before it logged in anew.
    bool reconnectRefused = false;
    // From the server's 227 until libcurl opens the data connection. libcurl 7.88 that reads
    // the 227 together with the reply before it sets the data connection up without opening
    // its socket, and watches no socket for it: curl_easy_perform then sleeps a whole second
    // (poll(..., 1000)) before every upload. Meanwhile the next step follows at once.
    bool dataConnectionDue = false;
    // From the data connection's socket until the next reply on the control connection.
    // libcurl 7.88 sends TYPE (before the first upload of a session) after it has opened the
    // data connection and begun its TLS handshake, and then watches only the data socket; but
    // the server shakes hands on it only after STOR, which follows TYPE's reply. libcurl would
    // find that reply only when its own timer runs out (200 ms), so the wait also ends when the
    // control connection has something to read.
    bool controlReplyDue = false;
    // The control connection's socket: the last one opened before the login is over (one
    // address family, so libcurl opens another only after the one before has failed). libcurl
    // names the active socket only for handles it drives itself, not during a transfer here.
    curl_socket_t controlSocket = CURL_SOCKET_BAD;

    CurlUploadSource upload;

    static std::size_t onReply(char* text, std::size_t size, std::size_t count, void* self) {
        auto length = size * count;
        std::string_view line(text, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) return length;
        auto* state = static_cast<State*>(self);
        if (!state->loggedIn && !state->noteLoginReply(line)) return 0;
        state->lastReply = line;
        state->controlReplyDue = false;
        if (line.starts_with("227")) state->dataConnectionDue = true;
        if (!state->stepReplies.empty()) state->stepReplies += ' ';
        state->stepReplies += line;
        return length;
    }

    // false stops the transfer. libcurl, having sent its QUIT in place of the refused login, takes
    // the server's goodbye for a login and would go on with the next command; the transfer ends
    // at the goodbye instead, so the server hears nothing after the QUIT.
    bool noteLoginReply(std::string_view line) {
        switch (loginDialogue.note(line)) {
            case FtpLoginDialogue::Turn::Refused:
                loginRefusal = line;
                return true;
            case FtpLoginDialogue::Turn::QuitAnswered:
                return !quitOnRefusal;
            default:
                return true;
        }
    }

    // libcurl ends a refused login by dropping the connection, and over TLS nothing can be said
    // on it afterwards; the command it sends in place of a refused login is the one chance to
    // tell the server the client is leaving. libcurl reads that option from the handle when the
    // refusal comes, but it also copies it into every connection it sets up, to compare before
    // reusing one, and libcurl 7.88 never frees the copy a transfer that reuses the connection
    // makes (LeakSanitizer finds one for every command after the login). So the option is set
    // only after the login's first step, once its connection is set up and long before a reply
    // to the password can be in, and cleared when the login is over: the connection holds no
    // copy, and the later transfers make none.
    void armQuitOnRefusal() {
        if (loggedIn || quitOnRefusal) return;
        quitOnRefusal = curl.set(CURLOPT_FTP_ALTERNATIVE_TO_USER, "QUIT") == CURLE_OK;
    }

    void disarmQuitOnRefusal() {
        if (quitOnRefusal) curl.set(CURLOPT_FTP_ALTERNATIVE_TO_USER, static_cast<char*>(nullptr));
        quitOnRefusal = false;
    }

    bool loginRefused(CURLcode result) const {
        return result == CURLE_LOGIN_DENIED || !loginRefusal.empty();
    }

    static int beforeTransfer(void* self, char*, char*, int, int) {
        auto* state = static_cast<State*>(self);
        if (!state->loggedIn) return CURL_PREREQFUNC_OK;
        long connects = 0;
        if (state->curl.info(CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0)
            return CURL_PREREQFUNC_OK;
        state->reconnectRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }

    static int onSocket(void* self, curl_socket_t socket, curlsocktype) {
        auto* state = static_cast<State*>(self);
        state->dataConnectionDue = false;
        state->controlReplyDue = state->loggedIn;
        if (!state->loggedIn) state->controlSocket = socket;
        return CURL_SOCKOPT_OK;
    }

    CURLcode perform() {
        return multi.perform(curl, [this] {
            armQuitOnRefusal();
            return CurlMulti::Wait{.none = dataConnectionDue,
                                   .orReadable = controlReplyDue ? controlSocket : CURL_SOCKET_BAD};
        });
    }

    void close() {
        curl.close();
        multi.close();
    }
};

FtpsSession::FtpsSession(std::unique_ptr<State> state)
    : FtpConversation(state->where), m_state(std::move(state)) {}
FtpsSession::~FtpsSession() = default;

std::expected<std::unique_ptr<FtpsSession>, TransferError> FtpsSession::open(
    const FtpLogin& login, const FtpLimits& limits) {
    // With an extra CA file the first try trusts that file alone: libcurl reads the trusted
    // roots from a blob anew for every connection, data connections included, and the system's
    // bundle (over a hundred certificates, tens of milliseconds of CPU under OpenSSL 3) would
    // cost that for every file. A certificate the file alone does not vouch for brings the
    // system's roots in on a second connection; the rule stays the same, roots and file.
    bool certificateRejected = false;
    if (!login.caFile.empty()) {
        auto narrow = connect(login, limits, false, certificateRejected);
        if (narrow || !certificateRejected) return narrow;
    }
    return connect(login, limits, true, certificateRejected);
}

std::expected<std::unique_ptr<FtpsSession>, TransferError> FtpsSession::connect(
    const FtpLogin& login, const FtpLimits& limits, bool systemRootsToo,
    bool& certificateRejected) {
    const auto& address = login.address;
    auto where = address.host + ":" + std::to_string(address.port);
    auto handle = FtpCurlLogin::handleFor(address, "/");
    if (!handle) return std::unexpected(handle.error());
    // libcurl of this generation loses the TLS data connection that the server opens towards
    // it; passive mode is the one FTPS works in through firewalls anyway.
    if (!login.passive)
        return std::unexpected(TransferError{
            TransferError::Kind::Setting,
            "FTP " + where +
                ": шифрованное соединение (FTPS) работает только в пассивном режиме обмена; "
                "включите «пассивный режим обмена». Ничего не отправлено"});

    auto state = std::make_unique<State>(std::move(*handle));
    state->where = where;
    CurlHandle& curl = state->curl;
    if (auto verified = VerifiedTls::require(curl, login.caFile, systemRootsToo); !verified)
        return std::unexpected(
            TransferError{verified.error().kind, "FTP " + where + ": " + verified.error().message});

    state->readSeconds = FtpCurlLogin::seconds(limits);
    FtpCurlLogin::apply(curl, login, limits);
    curl.set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl.set(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // TLS 1.2 at most: under TLS 1.3 the server's session tickets arrive after the handshake on
    // every data connection, an upload never reads them, and closing with them unread sends a
    // reset that makes many servers drop the file's last bytes and still answer 226.
    // The upper bound is the version shifted by 16 (CURL_SSLVERSION_MAX_*), spelled out on a
    // long because the header's enum constant overflows its own enum type under -Wconversion.
    const long tls12 = static_cast<long>(CURL_SSLVERSION_TLSv1_2);
    curl.set(CURLOPT_SSLVERSION, tls12 | (tls12 << 16));
    // A data connection that moves nothing for the read limit is a stalled one.
    curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.set(CURLOPT_LOW_SPEED_TIME, state->readSeconds);
    // The same data connection commands as in clear text: PASV, whose address is not followed
    // (the data connection goes where the control connection went), and binary type.
    curl.set(CURLOPT_FTP_USE_EPSV, 0L);
    curl.set(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl.set(CURLOPT_TRANSFERTEXT, 0L);
    // Names go to STOR as they are, in the directory the commands before chose.
    curl.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl.set(CURLOPT_HEADERFUNCTION, &State::onReply);
    curl.set(CURLOPT_HEADERDATA, state.get());
    curl.set(CURLOPT_PREREQFUNCTION, &State::beforeTransfer);
    curl.set(CURLOPT_PREREQDATA, state.get());
    curl.set(CURLOPT_SOCKOPTFUNCTION, &State::onSocket);
    curl.set(CURLOPT_SOCKOPTDATA, state.get());
    state->upload.attachTo(curl);
    curl.set(CURLOPT_NOBODY, 1L);

    CURLcode result = state->perform();
    state->disarmQuitOnRefusal();
    if (state->loginRefused(result)) {
        // The user name says which login was refused; the password is never shown.
        auto reply = state->loginRefusal.empty() ? state->lastReply : state->loginRefusal;
        return std::unexpected(TransferError{TransferError::Kind::LoginRefused,
                                             "FTP " + where + " (логин '" + login.user + "'): " +
                                                 curlFailureText(CURLE_LOGIN_DENIED, reply)});
    }
    if (result != CURLE_OK) {
        if (result == CURLE_USE_SSL_FAILED)
            return std::unexpected(TransferError{
                TransferError::Kind::Connection,
                "FTP " + where +
                    ": сервер не поддерживает шифрованное соединение (AUTH TLS); логин и "
                    "пароль не отправлены"});
        bool unanswered = result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
                          isTlsSetupFailure(result) ||
                          (result == CURLE_OPERATION_TIMEDOUT && state->lastReply.empty());
        auto text = curlFailureText(result, unanswered ? std::string() : state->lastReply);
        // Which check the certificate failed (host name, issuer) is in libcurl's own words.
        certificateRejected = isTlsSetupFailure(result);
        if (certificateRejected) text += " (" + curl.errorText(result) + ")";
        return std::unexpected(
            TransferError{curlFailureKind(result), "FTP " + where + ": " + text});
    }
    state->loggedIn = true;
    return std::unique_ptr<FtpsSession>(new FtpsSession(std::move(state)));
}

CURLcode FtpsSession::perform() {
    m_state->lastReply.clear();
    m_state->stepReplies.clear();
    m_state->reconnectRefused = false;
    if (!m_state->curl.get()) return CURLE_SEND_ERROR;
    m_state->dataConnectionDue = false;
    m_state->controlReplyDue = false;
    return m_state->perform();
}

TransferError FtpsSession::stepFailure(std::string_view step, CURLcode code) const {
    std::string prefix = std::string(step) + ": ";
    if (m_state->reconnectRefused || !m_state->curl.get())
        return failure(TransferError::Kind::Connection, prefix + "соединение оборвалось");
    switch (code) {
        case CURLE_QUOTE_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_FTP_WEIRD_PASV_REPLY:
            // A refusal: the server's own words say it best.
            if (!m_state->lastReply.empty())
                return failure(TransferError::Kind::CommandRefused,
                               prefix + m_coding.fromServer(m_state->lastReply));
            break;
        case CURLE_OPERATION_TIMEDOUT:
            // The server neither answered nor took a byte of the file for that long.
            return failure(TransferError::Kind::TimedOut,
                           prefix + "сервер молчит и не принимает данные дольше " +
                               std::to_string(m_state->readSeconds) + " с");
        default:
            break;
    }
    return failure(curlFailureKind(code),
                   prefix + curlFailureText(code, m_coding.fromServer(m_state->lastReply)));
}

std::expected<FtpReply, TransferError> FtpsSession::ask(std::string_view line) {
    CurlHandle& curl = m_state->curl;
    // The asterisk tells libcurl to go on whatever the server answers: the answer is the
    // caller's to judge.
    if (curl.get()) curl.setList(CURLOPT_QUOTE, {"*" + m_coding.lineToServer(line)});
    CURLcode result = perform();
    if (curl.get()) curl.set(CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
    if (result != CURLE_OK) return std::unexpected(stepFailure(line, result));
    auto reply = replyOf(m_state->lastReply);
    // A multi-line reply (FEAT) is all the lines of the step.
    reply.text = m_coding.fromServer(m_state->stepReplies);
    return reply;
}

std::expected<void, TransferError> FtpsSession::store(const std::filesystem::path& localFile,
                                                      std::string_view remoteName,
                                                      const BytesSent& progress) {
    auto step = "STOR " + std::string(remoteName);
    CurlHandle& curl = m_state->curl;
    if (auto opened = m_state->upload.begin(curl, localFile, progress); !opened)
        return std::unexpected(failure(opened.error().kind, opened.error().message));
    CURLcode result = CURLE_SEND_ERROR;
    if (curl.get() &&
        curl.setEncodedPath("/" + urlPathSegment(m_coding.lineToServer(remoteName)))) {
        result = perform();
        curl.setEncodedPath("/");
    }
    if (auto read = m_state->upload.end(curl); !read)
        return std::unexpected(failure(read.error().kind, step + ": " + read.error().message));
    if (result != CURLE_OK) return std::unexpected(stepFailure(step, result));
    return {};
}

std::expected<void, TransferError> FtpsSession::quit() {
    m_state->close();
    return {};
}

void FtpsSession::abandon() { m_state->close(); }

}  // namespace ferrybox
