/*
 * Gives the tests the target of a shortcut by asking ShortcutFile.
 */
#include "desktop/shortcut_target.h"
#include "platform/shortcut_file.h"

namespace ferrybox::test {

std::filesystem::path shortcutTarget(const std::filesystem::path& shortcut) {
    return ShortcutFile::targetOf(shortcut);
}

}  // namespace ferrybox::test
