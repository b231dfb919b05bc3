#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tenmori {

bool installQtTranslations(const QString& folder) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // Qt's own texts that follow the locale (the kinds of files in its file
    // dialog) are the client's language too.
    QLocale::setDefault(QLocale(QString::fromLatin1(kClientLanguage)));
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // "qt_ja" bundles the base texts and those of the other modules.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QString::fromLatin1(kClientLanguage)), QStringLiteral("qt"), QStringLiteral("_"),
                          from)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace tenmori
