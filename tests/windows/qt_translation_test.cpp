// The Windows executable carries Qt's Russian texts itself: no Qt folder lies beside it.
#include "desktop/qt_translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace ferrybox {
namespace {

// translate() returns the source text when no translation is found, so "Cancel" coming back would
// mean the Russian texts are absent.
TEST(WindowsQtTranslation, QtsOwnTextsAreRussianFromTheExecutableItself) {
    // QCoreApplication keeps using argc and argv, so they must outlive it.
    int argc = 1;
    char name[] = "qt_translation_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // The texts must be Russian even under the C and English locales.
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Russian, QLocale::Russia)};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QTranslator translator;
        ASSERT_TRUE(InstallQtTranslation(translator, locale));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
        // Keeps an earlier translator from answering for the next locale.
        QCoreApplication::removeTranslator(&translator);
    }
}

}  // namespace
}  // namespace ferrybox
