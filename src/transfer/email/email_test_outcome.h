#pragma once

#include <string>

namespace ferrybox {

// What the e-mail connection test tells the user, and in which kind of box.
struct EmailTestOutcome {
    enum class Kind {
        Passed,  // "Все Ок!" in a message box
        ExportDirMissing,  // "Директория ... не существует!" in a message box; no connection made
        Failed,  // the failure's text in the error box
    };
    Kind kind = Kind::Failed;
    std::string text;

    friend bool operator==(const EmailTestOutcome&, const EmailTestOutcome&) = default;
};

}  // namespace ferrybox
