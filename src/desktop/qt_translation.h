#pragma once

#include <QLocale>
#include <QStringList>

class QTranslator;

namespace ferrybox {

// Qt's own texts (standard buttons, the folder chooser, the edit menus) in the system's language,
// or in Russian when Qt has no translation for it, since every text of the program is Russian.
// Loads into translator and installs it; false when no translation file was found.
bool InstallQtTranslation(QTranslator& translator, const QLocale& locale = QLocale::system());

// Where Qt's translation files are looked for: Qt's own folder, then "translations" beside
// the executable, then the program's resources (the Windows executable is one file and carries
// Qt's Russian texts inside).
QStringList QtTranslationFolders();

// The locale of the program's windows: Russian whatever the system's, as all their texts are, so
// that a calendar's month and day names never mix with another language.
QLocale ProgramLocale();

}  // namespace ferrybox
