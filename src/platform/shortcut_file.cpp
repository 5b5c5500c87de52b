/*
 * Creates, checks and removes desktop entry files that start the program. create() gathers the
 * home folder and icon, has entryText() build the whole text, writes it through AtomicFile and
 * then adds the execute permission. The Exec line passes through two layers in a fixed order:
 * quotedArgument() for each argument, then escapeValue() for the finished value.
 */
#include "platform/shortcut_file.h"

#include "platform/atomic_file.h"
#include "platform/code_page_1251.h"
#include "platform/path_text.h"
#include "platform/program_folder.h"
#include "program_icon_svg.h"

namespace ferrybox {
namespace {

// Values of an entry escape backslashes and control characters; this runs after the Exec
// quoting, so a backslash written by the quoting is escaped once more.
std::string escapeValue(std::string_view text) {
    // Continuing from quotedArgument(), an argument a$b arrives here as "a\$b" and leaves as
    // "a\\$b"; a reader undoes the layers in reverse.
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// One argument of Exec in double quotes, whatever it holds: inside them ", `, $ and \ take a
// backslash, and % would start a field code.
std::string quotedArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // Doubling makes the percent sign literal: 50% is written as 50%%.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string iconBeside(const std::filesystem::path& targetExe) {
    auto picture = targetExe.parent_path() / PathText::fromText(ShortcutFile::kIconFileName);
    std::error_code error;
    // A picture already there is kept, whatever it holds. If it is missing and cannot be written,
    // the empty result makes entryText() leave out the Icon line.
    if (!std::filesystem::exists(picture, error) &&
        !AtomicFile::write(picture, build::kProgramIconSvg)) {
        return {};
    }
    return PathText::of(picture);
}

// Desktops that mark untrusted launchers accept only an entry the user may run.
void makeExecutable(const std::filesystem::path& shortcutPath) {
    using std::filesystem::perms;
    std::error_code error;
    auto current = std::filesystem::status(shortcutPath, error).permissions();
    if (error) return;
    // Execute follows read for group and others, so 0644 becomes 0755 and 0600 becomes 0700. Bits
    // are only added, and a failure here does not change what create() returns.
    perms execute = perms::owner_exec;
    if ((current & perms::group_read) != perms::none) execute |= perms::group_exec;
    if ((current & perms::others_read) != perms::none) execute |= perms::others_exec;
    std::filesystem::permissions(shortcutPath, execute, std::filesystem::perm_options::add, error);
}

}  // namespace

const std::string_view ShortcutFile::kFileEnding = ".desktop";

bool ShortcutFile::exists(const std::filesystem::path& shortcutPath) {
    std::error_code error;
    // An error while looking counts as not existing.
    return std::filesystem::exists(shortcutPath, error);
}

std::string ShortcutFile::execValue(const std::filesystem::path& targetExe,
                                    const std::filesystem::path& home) {
    std::string exec;
    // The home travels inside the command because a desktop launch need not have the variable set.
    // Home /data and target /opt/fb give: env "FERRYBOX_HOME=/data" "/opt/fb".
    if (!home.empty()) exec = "env " + quotedArgument("FERRYBOX_HOME=" + PathText::of(home)) + " ";
    exec += quotedArgument(PathText::of(targetExe));
    return escapeValue(exec);
}

ShortcutFile::Details ShortcutFile::detailsFor(const std::filesystem::path& targetExe,
                                               const Environment& environment) {
    Details details;
    // Left empty when FERRYBOX_HOME is not set, so the started program chooses its folder by
    // itself.
    if (auto home = ProgramFolder::configuredHome(environment)) details.home = *home;
    // An installed copy refers to its icon by kIconName and nothing is written beside it; for
    // other copies this call may create the picture file.
    details.icon = ProgramFolder::isInstalledCopy(targetExe) ? kIconName : iconBeside(targetExe);
    return details;
}

std::string ShortcutFile::entryText(const std::filesystem::path& shortcutPath,
                                    const std::filesystem::path& targetExe,
                                    const Details& details) {
    // The visible name is the file name without its last ending: Ferry.desktop shows as Ferry.
    std::string name = PathText::of(shortcutPath.stem());
    for (const auto& text :
         {PathText::of(targetExe), name, details.icon, PathText::of(details.home)}) {
        // One text that is not valid UTF-8 voids the whole entry; create() takes the empty result
        // as failure before it writes the entry or makes its folder.
        if (!CodePage1251::isValidUtf8(text)) return {};
    }
    std::string text = "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) +
                       "\nExec=" + execValue(targetExe, details.home) + "\n";
    if (!details.icon.empty()) text += "Icon=" + escapeValue(details.icon) + "\n";
    return text + "Terminal=false\n";
}

bool ShortcutFile::create(const std::filesystem::path& shortcutPath,
                          const std::filesystem::path& targetExe) {
    // Reads the process's real environment; the other overload works only from the details it is
    // given.
    return create(shortcutPath, targetExe, detailsFor(targetExe, Environment::system()));
}

bool ShortcutFile::create(const std::filesystem::path& shortcutPath,
                          const std::filesystem::path& targetExe, const Details& details) {
    std::string text = entryText(shortcutPath, targetExe, details);
    if (text.empty()) return false;
    // The error is not examined: whether the entry could be stored is decided by the write below.
    std::error_code error;
    if (shortcutPath.has_parent_path())
        std::filesystem::create_directories(shortcutPath.parent_path(), error);
    if (!AtomicFile::write(shortcutPath, text)) return false;
    // Comes after the write because the permissions are set on the file at its final path.
    makeExecutable(shortcutPath);
    return true;
}

bool ShortcutFile::remove(const std::filesystem::path& shortcutPath) {
    std::error_code error;
    // False means either that there was nothing to remove or that removal failed.
    return std::filesystem::remove(shortcutPath, error);
}

}  // namespace ferrybox
