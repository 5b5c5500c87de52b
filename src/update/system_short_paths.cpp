/*
 * Adapts ShortPath::of to the text interface, converting to a filesystem path and back.
 */
#include "update/system_short_paths.h"

#include "platform/path_text.h"
#include "platform/short_path.h"

namespace ferrybox {

std::string SystemShortPaths::toShortPath(std::string_view path) const {
    return PathText::of(ShortPath::of(PathText::fromText(path)));
}

}  // namespace ferrybox
