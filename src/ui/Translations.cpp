/*
 * Loads Qt's Turkish catalogue unless Qt's word for "Cancel" already comes out translated.
 */
#include "Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lactora::ui {

namespace {
bool turkishInEffect() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel");
}
} // namespace

bool installTurkishTranslations(QApplication &app) {
    if (turkishInEffect())
        return true;
    // The application owns the translator, which must stay alive while it is installed.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // A catalogue can load and still lack the probed word, so the effect is tested again.
    return turkishInEffect();
}

} // namespace lactora::ui
