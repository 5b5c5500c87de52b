// Qt's own texts (standard buttons, the folder chooser) in Russian whatever the locale, on Linux
// from Qt's folder and on Windows from inside the executable, which has no Qt folder beside it.
#include "desktop/qt_translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace ferrybox {
namespace {

TEST(QtTranslation, QtsOwnTextsAreRussianUnlessTheLocaleHasItsOwn) {
    // The desktop tests share one application; alone, this test makes its own.
    int argc = 1;
    char name[] = "qt_translation_test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Russian, QLocale::Russia)};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QTranslator translator;
        ASSERT_TRUE(InstallQtTranslation(translator, locale));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Directory:"), "Каталог:");
        QCoreApplication::removeTranslator(&translator);
    }
}

}  // namespace
}  // namespace ferrybox
