#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrybox {

// The text of an INI file, edited line by line the way the Windows profile functions do it:
// section and key names match without regard to ASCII letter case, the first matching section
// and key win, and writing one key rewrites that line alone, so comments, blank lines, unknown
// keys and the letter case already in the file survive. Texts are UTF-8.
class IniDocument {
public:
    // The longest value a read returns, in characters.
    static constexpr std::size_t kMaxValueLength = 2047;

    static IniDocument parse(std::string_view text);

    // The key's value with blanks around it (and one pair of enclosing quotes) removed, or
    // nothing when the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's value, or adds the key at the end of its section, or the section at the
    // end of the text. A line break or NUL in the value would start a line of its own, that is
    // inject a key, so each becomes a blank.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Every line followed by CR LF.
    std::string text() const;

private:
    struct Range {
        std::size_t header;  // the section line
        std::size_t end;     // one past the section's last line
    };

    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;

    std::vector<std::string> m_lines;
};

}  // namespace ferrybox
