#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "update/replacement.h"
#include "update/script_launcher.h"
#include "update/signature_verifier.h"
#include "update/update_config.h"
#include "update/update_error.h"
#include "update/update_site.h"

namespace ferrybox {

// The self-update: one CheckForUpdate per tick of the check timer asks the update site whether
// another version is published, keeps the companion files current, and hands a checked new
// executable to the replacement script. Every file it installs is first checked against the
// publisher's signature (name + ".minisig" beside it on the site).
class SelfUpdate {
public:
    static constexpr std::string_view kVersionFileName = "stversion.txt";
    static constexpr std::string_view kUpdateFileName = "ferrybox.tmp";
    static constexpr std::string_view kSignatureSuffix = ".minisig";
    // Companion lines beyond these are left for a site that publishes fewer.
    static constexpr std::size_t kMaxCompanionsPerCheck = 32;

    // The program's own form: minisign signatures and this system's replacement script.
    SelfUpdate(UpdateConfig config, Clock& clock);
    // With the checks and the start of the script replaced, for tests.
    SelfUpdate(UpdateConfig config, Clock& clock, const SignatureVerifier& verifier,
               ScriptLauncher& launcher);
    ~SelfUpdate();

    // true: the replacement has started and the program must close now. An error means the
    // update log, the version file or the script could not be handled; the program goes on.
    std::expected<bool, UpdateError> CheckForUpdate();

    // true when a version other than the program's own is published and both are non-empty.
    // Brings the companion files into the program folder whatever the answer.
    std::expected<bool, UpdateError> CheckPublishedVersion();
    // Held, with every other download of the check, to the check's byte budget.
    bool DownloadToTemp(std::string_view name) const;
    void ReadOwnFileVersion();
    const std::string& ownFileVersion() const { return m_ownFileVersion; }

private:
    // name and name + ".minisig" into Temp; true when both arrived.
    bool downloadSigned(std::string_view name) const;
    // The bytes of Temp/name when Temp/name + ".minisig" shows them to be the publisher's.
    std::optional<std::string> authenticContent(std::string_view name) const;
    void refreshCompanion(const std::string& name) const;
    // false while the new executable's desktop module, where it needs one, is not in place.
    bool publishedDesktopModuleInPlace() const;
    // name and its signature out of Temp.
    void removeFromTemp(std::string_view name) const;

    UpdateConfig m_config;
    Clock* m_clock;
    std::unique_ptr<SignatureVerifier> m_ownVerifier;
    std::unique_ptr<ScriptLauncher> m_ownLauncher;
    const SignatureVerifier* m_verifier;
    UpdateSite m_site;
    std::unique_ptr<Replacement> m_replacement;
    std::string m_ownFileVersion;
    // Line 1 of the site's version file at the last check.
    std::string m_publishedVersion;
    // Of the check under way: what its downloads may still bring.
    mutable std::uint64_t m_bytesLeft = DownloadLimits{}.checkBytes;
};

}  // namespace ferrybox
