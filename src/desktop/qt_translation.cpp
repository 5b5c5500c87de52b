/*
 * Finds a Qt base translation and installs it, trying the folders in order and, within each, the
 * wanted language before Russian.
 */
#include "desktop/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace ferrybox {

QStringList QtTranslationFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QStringLiteral(":/translations")};
}

QLocale ProgramLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

bool InstallQtTranslation(QTranslator& translator, const QLocale& locale) {
    const QLocale russian = ProgramLocale();
    const QString name = QStringLiteral("qtbase");
    const QString prefix = QStringLiteral("_");
    // English ships as an empty file: Qt's texts are English already, so Russian is taken.
    auto loaded = [&](const QLocale& language, const QString& folder) {
        return translator.load(language, name, prefix, folder) && !translator.isEmpty();
    };
    for (const QString& folder : QtTranslationFolders()) {
        // Folder order outranks language: Russian in an earlier folder wins over the wanted
        // language in a later one.
        if (loaded(locale, folder) || loaded(russian, folder)) {
            // The application keeps only the pointer, so the caller's translator must live as long
            // as its texts are needed.
            return QCoreApplication::installTranslator(&translator);
        }
    }
    return false;
}

}  // namespace ferrybox
