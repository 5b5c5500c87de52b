/*
 * Packs a list of fields into one tab-separated line and unpacks it again. Since join() escapes
 * tabs inside fields, a bare tab in split() is always a separator, and a non-empty list comes back
 * unchanged.
 */
#include "app/jobs/job_fields.h"

namespace ferrybox {
namespace {

void appendEscaped(std::string& line, std::string_view field) {
    for (char c : field) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            default:
                line += c;
        }
    }
}

char unescaped(char code) {
    switch (code) {
        case 't':
            return '\t';
        case 'r':
            return '\r';
        case 'n':
            return '\n';
        default:
            return code;
    }
}

// Must name the same codes that appendEscaped() writes and unescaped() reads.
bool knownEscape(char code) { return code == '\\' || code == 't' || code == 'r' || code == 'n'; }

}  // namespace

std::string JobFields::join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        appendEscaped(line, fields[i]);
    }
    return line;
}

std::vector<std::string> JobFields::split(std::string_view line) {
    // Starts with one field, so even an empty line yields one empty field, and callers may read
    // the first without a check.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size() && knownEscape(line[i + 1])) {
            // Steps over the code character too, so an escaped backslash followed by t stays a
            // backslash and a t, not a tab.
            fields.back() += unescaped(line[++i]);
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace ferrybox
