/*
 * Compares the Russian sentence that curlFailureText gives for a libcurl code and a server reply
 * with the exact text expected, one table row per code. Rows with a reply expect it unchanged in
 * brackets after the sentence.
 */
#include "transfer/curl_failure_text.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(CurlFailureText, EachKindOfFailureHasItsRussianSentenceAndKeepsTheServersReply) {
    struct Case {
        CURLcode code;
        const char* reply;
        const char* text;
    };
    // Failures that lie close together have different sentences: TLS not offered, a handshake that
    // failed and a certificate that was refused. The last row stands for codes without a sentence
    // of their own: CURLE_TOO_MANY_REDIRECTS is 47, and the text names that number.
    const Case cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, "", "Имя сервера не найдено"},
        {CURLE_COULDNT_CONNECT, "", "Не удалось подключиться к серверу"},
        {CURLE_OPERATION_TIMEDOUT, "", "Сервер не ответил вовремя"},
        {CURLE_LOGIN_DENIED, "535 5.7.8 Authentication failed",
         "Сервер отказал во входе (ответ сервера: 535 5.7.8 Authentication failed)"},
        {CURLE_REMOTE_ACCESS_DENIED, "550 No access",
         "Сервер отказал в доступе (ответ сервера: 550 No access)"},
        {CURLE_USE_SSL_FAILED, "", "Сервер не предлагает защищённое соединение (STARTTLS)"},
        {CURLE_PEER_FAILED_VERIFICATION, "", "Сертификат сервера не прошёл проверку"},
        {CURLE_SSL_CONNECT_ERROR, "", "Не удалось установить защищённое соединение (TLS)"},
        // The reply goes on as the server sent it, whatever its language or characters.
        {CURLE_SEND_ERROR, "452 4.5.3 Слишком много получателей",
         "Не удалось передать данные серверу (ответ сервера: 452 4.5.3 Слишком много получателей)"},
        {CURLE_RECV_ERROR, "", "Не удалось получить ответ сервера"},
        {CURLE_GOT_NOTHING, "", "Сервер закрыл соединение, ничего не ответив"},
        {CURLE_WEIRD_SERVER_REPLY, "", "Сервер ответил не по протоколу"},
        {CURLE_READ_ERROR, "", "Не удалось прочитать отправляемый файл"},
        {CURLE_FILESIZE_EXCEEDED, "", "Файл на сервере больше допустимого"},
        {CURLE_URL_MALFORMAT, "", "Адрес сервера задан неверно"},
        {CURLE_TOO_MANY_REDIRECTS, "", "Сетевая ошибка (код libcurl 47)"},
    };
    for (const auto& [code, reply, text] : cases) {
        // Adds the code's number to a failure message, such as 7 for CURLE_COULDNT_CONNECT, so the
        // row can be found.
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(curlFailureText(code, reply), text);
    }
}

}  // namespace
}  // namespace ferrybox
