#include "app/connection_tests.h"

#include "settings/password_codec.h"
#include "transfer/email/email_connection_check.h"
#include "transfer/ftp/ftp_connection_check.h"

namespace ferrybox {

ConnectionTestReport ConnectionTests::email(const LiveSettings& settings) {
    auto outcome = EmailConnectionCheck(settings, PasswordCodec{}).run();
    if (!outcome) return ConnectionTestReport{outcome.error().message, true};
    bool failed = outcome->kind == EmailTestOutcome::Kind::Failed;
    return ConnectionTestReport{outcome->text, failed};
}

ConnectionTestReport ConnectionTests::ftp(const LiveSettings& settings) {
    auto outcome = FtpConnectionCheck(settings, PasswordCodec{}).check();
    if (!outcome) return ConnectionTestReport{outcome.error().message, true};
    // A failure carries the error icon, as the e-mail test's does, so the two boxes read alike.
    return ConnectionTestReport{outcome->text, !outcome->passed, outcome->offeredHostKey};
}

}  // namespace ferrybox
