#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "transfer/transfer_error.h"

namespace ferrybox {

// What the user reads in the send log or a message box when libcurl fails: one short Russian
// sentence for the kind of failure, then the server's own reply as it sent it, where there is
// one: "Сервер отказал во входе (ответ сервера: 535 5.7.8 Authentication failed)".
std::string curlFailureText(CURLcode code, std::string_view serverReply = {});

// Which kind of failure a libcurl code stands for; a code of no particular kind counts as a
// failed connection.
TransferError::Kind curlFailureKind(CURLcode code);

// The TLS set-up failed, most often the certificate check; libcurl's error text then says which
// check and why, and belongs in the message.
bool isTlsSetupFailure(CURLcode code);

}  // namespace ferrybox
