/*
 * Carries one update check from the version file to the start of the replacement script. Files
 * from the site land in Temp, authenticContent loads them into memory and checks them there, and
 * only that checked copy goes on to the program folder or the replacement. CheckPublishedVersion
 * has to run before the new executable is fetched: it refills the byte budget in m_bytesLeft, sets
 * the m_publishedVersion that the desktop module check reads, and refreshes the companion files.
 */
#include "update/self_update.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/path_text.h"
#include "platform/version_resource.h"
#include "update/minisign_verifier.h"
#include "update/system_script_launcher.h"
#include "update/update_log.h"
#include "update/version_file.h"

namespace ferrybox {
namespace {

// A missing file, a folder, a file over maxBytes and a read error all give nullopt, while an empty
// file gives an empty string. The size is tested before loading, which keeps an oversized file out
// of memory.
std::optional<std::string> readWhole(const std::filesystem::path& path, std::uint64_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes) return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) return std::nullopt;
    return bytes;
}

Replacement::Paths replacementPaths(const UpdateConfig& config) {
    return {config.executable, config.programDir, config.tempDir};
}

}  // namespace

// The members' order in the class matters: m_config comes first because later initialisers read it
// instead of the moved-from parameter, and the two owned objects must exist before m_verifier and
// m_replacement are given them.
SelfUpdate::SelfUpdate(UpdateConfig config, Clock& clock)
    : m_config(std::move(config)),
      m_clock(&clock),
      m_ownVerifier(std::make_unique<MinisignVerifier>(m_config.publicKey)),
      m_ownLauncher(std::make_unique<SystemScriptLauncher>()),
      m_verifier(m_ownVerifier.get()),
      m_site(m_config.baseUrl, m_config.tempDir, m_config.limits),
      m_replacement(Replacement::forThisSystem(replacementPaths(m_config), m_config.ownPid,
                                               *m_ownLauncher)) {}

// Both owned pointers stay null here. Only the addresses of clock and verifier are kept, so the
// caller must keep them alive as long as this object.
SelfUpdate::SelfUpdate(UpdateConfig config, Clock& clock, const SignatureVerifier& verifier,
                       ScriptLauncher& launcher)
    : m_config(std::move(config)),
      m_clock(&clock),
      m_verifier(&verifier),
      m_site(m_config.baseUrl, m_config.tempDir, m_config.limits),
      m_replacement(
          Replacement::forThisSystem(replacementPaths(m_config), m_config.ownPid, launcher)) {}

SelfUpdate::~SelfUpdate() = default;

std::expected<bool, UpdateError> SelfUpdate::CheckForUpdate() {
    auto log = UpdateLog::open(m_config.tempDir, *m_clock);
    if (!log) return std::unexpected(log.error());
    log->addSeparator();
    log->add(UpdateLog::kChecked);
    // This branch returns before any request is made, so an installed copy gets no companion files
    // here either.
    if (m_config.installedCopy) {
        // The package manager owns the executable and brings its updates.
        log->add(UpdateLog::kFromPackage);
        if (auto saved = log->save(); !saved) return std::unexpected(saved.error());
        return false;
    }

    auto published = CheckPublishedVersion();
    if (!published) return std::unexpected(published.error());

    bool handedOver = false;
    // A version file that failed to download ends here too, since CheckPublishedVersion answers
    // false for it.
    if (!*published) {
        log->add(UpdateLog::kNoNewVersion);
    } else {
        log->add(UpdateLog::kGetNewVersion);
        std::optional<std::string> update;
        // An executable whose desktop module has not come would start without its desktop.
        if (publishedDesktopModuleInPlace() && downloadSigned(kUpdateFileName))
            update = authenticContent(kUpdateFileName);
        if (!update) {
            removeFromTemp(kUpdateFileName);
            log->add(UpdateLog::kErrorGetNewVersion);
        } else {
            log->add(UpdateLog::kOkNewVersion);
            if (auto started = m_replacement->start(*update); !started)
                return std::unexpected(started.error());
            handedOver = true;
        }
    }
    if (auto saved = log->save(); !saved) return std::unexpected(saved.error());
    return handedOver;
}

std::expected<bool, UpdateError> SelfUpdate::CheckPublishedVersion() {
    // The version file, the companions, the new executable and their signatures all draw on this
    // one budget, so it is refilled once per check and not per file.
    m_bytesLeft = m_config.limits.checkBytes;
    if (!DownloadToTemp(kVersionFileName)) return false;
    auto path = m_config.tempDir / PathText::fromText(kVersionFileName);
    auto bytes = readWhole(path, m_config.limits.maxBytes);
    if (!bytes)
        return std::unexpected(
            UpdateError{UpdateError::Kind::File, "Не удается прочитать " + PathText::of(path)});
    auto versionFile = VersionFile::parse(*bytes);

    ReadOwnFileVersion();
    const auto& publishedVersion = versionFile.publishedVersion();
    m_publishedVersion = publishedVersion;
    auto own = VersionFile::trimControls(m_ownFileVersion);
    // Any difference counts, in either direction: with an own version of 2.5, a published 2.4
    // gives true just as 2.6 does. An empty text on either side gives false, so a blank first line
    // starts no update.
    bool differs = !own.empty() && !publishedVersion.empty() && publishedVersion != own;

    std::size_t companions = 0;
    for (const auto& name : versionFile.companionLines()) {
        if (!VersionFile::isPlainFileName(name)) continue;
        // Only plain names are counted, repeats included: the 32nd is still refreshed and the 33rd
        // ends the loop.
        if (++companions > kMaxCompanionsPerCheck) break;
        refreshCompanion(name);
    }
    return differs;
}

bool SelfUpdate::DownloadToTemp(std::string_view name) const {
    if (m_bytesLeft == 0) return false;
    bool arrived = m_site.DownloadToTemp(name, m_bytesLeft);
    // What a failed download left counts as well: it came over the wire.
    std::error_code error;
    auto size = std::filesystem::file_size(m_config.tempDir / PathText::fromText(name), error);
    // The budget is unsigned, so the min stops it from wrapping: with 100 bytes left and a file of
    // 150, it drops to 0 and later downloads of this check are refused.
    if (!error) m_bytesLeft -= std::min<std::uint64_t>(m_bytesLeft, size);
    return arrived;
}

void SelfUpdate::removeFromTemp(std::string_view name) const {
    // Errors are ignored, so a file that never arrived does not matter.
    std::error_code error;
    std::filesystem::remove(m_config.tempDir / PathText::fromText(name), error);
    std::filesystem::remove(
        m_config.tempDir / PathText::fromText(std::string(name) + std::string(kSignatureSuffix)),
        error);
}

bool SelfUpdate::downloadSigned(std::string_view name) const {
    // The signature travels beside each file on the site and is fetched with it.
    return DownloadToTemp(name) &&
           DownloadToTemp(std::string(name) + std::string(kSignatureSuffix));
}

void SelfUpdate::ReadOwnFileVersion() {
    // The running executable's version resource where the system has one (Windows); elsewhere
    // the build's version setting, the same text the resource is made from.
    m_ownFileVersion =
        VersionResource::value(m_config.executable, "FileVersion").value_or(m_config.ownVersion);
}

std::optional<std::string> SelfUpdate::authenticContent(std::string_view name) const {
    std::string signatureName = std::string(name) + std::string(kSignatureSuffix);
    auto content = readWhole(m_config.tempDir / PathText::fromText(name), m_config.limits.maxBytes);
    auto signature = readWhole(m_config.tempDir / PathText::fromText(signatureName),
                               MinisignSignature::kMaxFileSize);
    // The caller cannot tell the refusals apart: a missing or oversized file, a missing signature
    // and a failed check all give nullopt.
    if (!content || !signature || !m_verifier->isAuthentic(*content, *signature))
        return std::nullopt;
    return content;
}

bool SelfUpdate::publishedDesktopModuleInPlace() const {
    if (!m_config.desktopModuleFor) return true;
    // The name comes from the site's text: it must stay a plain name in the executable's folder.
    std::string name = m_config.desktopModuleFor(m_publishedVersion);
    if (!VersionFile::isPlainFileName(name)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(
        m_config.executable.parent_path() / PathText::fromText(name), error);
}

void SelfUpdate::refreshCompanion(const std::string& name) const {
    std::error_code error;
    // The site is asked only for a companion that the program folder lacks.
    if (!std::filesystem::exists(m_config.programDir / PathText::fromText(name), error))
        downloadSigned(name);
    // The download's result is not consulted, only whether Temp holds the file. A partial download
    // therefore goes on to the signature check, and a copy left by an earlier check is considered
    // as well.
    if (!std::filesystem::exists(m_config.tempDir / PathText::fromText(name), error)) return;
    auto content = authenticContent(name);
    if (!content) {
        // Bytes nobody vouches for have no business lying about until the next check.
        removeFromTemp(name);
        return;
    }
    // A target that is missing or unreadable reads as nullopt, which never equals the content, so
    // it gets written; identical bytes spare the rewrite.
    if (readWhole(m_config.programDir / PathText::fromText(name), m_config.limits.maxBytes) ==
        content)
        return;
    // The checked bytes are the ones written, so nothing can change between check and copy. A
    // failed copy is tried again at the next check.
    (void)AtomicFile::write(m_config.programDir / PathText::fromText(name), *content);
}

}  // namespace ferrybox
