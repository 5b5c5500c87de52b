/*
 * Maps a libcurl result code to three separate answers: a Russian sentence for the user, a
 * TransferError kind for the calling code to act on, and whether TLS set-up was what failed. Each
 * answer has its own switch over the codes and no table ties them together, so a code moved in one
 * switch has to be checked in the other two. No state is kept, and a code without a case still
 * gets an answer from the default branch.
 */
#include "transfer/curl_failure_text.h"

namespace ferrybox {
namespace {

// Codes share a sentence when the difference would not help the user. The result is a std::string
// because the default branch builds its text from the number.
std::string sentenceFor(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Имя сервера не найдено";
        case CURLE_COULDNT_CONNECT:
            return "Не удалось подключиться к серверу";
        case CURLE_OPERATION_TIMEDOUT:
            return "Сервер не ответил вовремя";
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return "Сервер отказал во входе";
        case CURLE_REMOTE_ACCESS_DENIED:
            return "Сервер отказал в доступе";
        case CURLE_USE_SSL_FAILED:
            return "Сервер не предлагает защищённое соединение (STARTTLS)";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return "Сертификат сервера не прошёл проверку";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
            return "Не удалось установить защищённое соединение (TLS)";
        case CURLE_SEND_ERROR:
            return "Не удалось передать данные серверу";
        case CURLE_RECV_ERROR:
            return "Не удалось получить ответ сервера";
        case CURLE_GOT_NOTHING:
            return "Сервер закрыл соединение, ничего не ответив";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
            return "Сервер ответил не по протоколу";
        case CURLE_READ_ERROR:
            return "Не удалось прочитать отправляемый файл";
        case CURLE_WRITE_ERROR:
            return "Не удалось записать полученные данные";
        case CURLE_FILESIZE_EXCEEDED:
            return "Файл на сервере больше допустимого";
        case CURLE_HTTP_RETURNED_ERROR:
            return "Сервер ответил ошибкой";
        case CURLE_ABORTED_BY_CALLBACK:
            return "Передача прервана";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Адрес сервера задан неверно";
        case CURLE_OUT_OF_MEMORY:
            return "Не хватило памяти";
        // The number keeps an unlisted code traceable: CURLE_UPLOAD_FAILED, which is 25, reads
        // "Сетевая ошибка (код libcurl 25)". CURLE_OK has no case either and would also come out
        // as a network error, so call this only after a failure.
        default:
            return "Сетевая ошибка (код libcurl " + std::to_string(static_cast<int>(code)) + ")";
    }
}

}  // namespace

std::string curlFailureText(CURLcode code, std::string_view serverReply) {
    auto text = sentenceFor(code);
    // An empty reply adds nothing, which keeps empty brackets out of the log line.
    if (!serverReply.empty()) text += " (ответ сервера: " + std::string(serverReply) + ")";
    return text;
}

// Coarser than the sentences: the TLS codes, an empty answer and running out of memory all end in
// the default. CURLE_ABORTED_BY_CALLBACK, for one, has its own sentence but counts as Connection
// here.
TransferError::Kind curlFailureKind(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return TransferError::Kind::TimedOut;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return TransferError::Kind::LoginRefused;
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_QUOTE_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_HTTP_RETURNED_ERROR:
            return TransferError::Kind::CommandRefused;
        // The fault lies on this machine's side of the transfer, so it is kept apart from what the
        // server refused.
        case CURLE_READ_ERROR:
        case CURLE_WRITE_ERROR:
            return TransferError::Kind::LocalFile;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return TransferError::Kind::Setting;
        default:
            return TransferError::Kind::Connection;
    }
}

// Narrower than the TLS groups in sentenceFor: client certificate, cipher, engine and pinned key
// codes give false, and so does CURLE_USE_SSL_FAILED, where the server offered no TLS.
bool isTlsSetupFailure(CURLcode code) {
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CONNECT_ERROR:
            return true;
        default:
            return false;
    }
}

}  // namespace ferrybox
