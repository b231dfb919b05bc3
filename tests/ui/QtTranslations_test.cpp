// Qt's own dialogs speak the client's Japanese.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMimeDatabase>

#include "ui/QtTranslations.h"

using namespace tenmori;

namespace {

TEST(QtTranslations, QtsOwnTextsFollowTheClientsLanguage) {
    ASSERT_TRUE(installQtTranslations()) << "Qt's Japanese translations are missing (scripts/deps)";
    const struct {
        const char* context;
        const char* text;
    } rows[] = {
        {"QPlatformTheme", "Cancel"},  // the standard buttons
        {"QFileDialog", "Look in:"},   // the file and folder dialogs
        {"QFileDialog", "File &name:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString shown = QCoreApplication::translate(row.context, row.text);
        EXPECT_NE(shown, QString::fromUtf8(row.text));
        EXPECT_FALSE(shown.isEmpty());
    }
    // The kinds of files its file dialog lists follow the language too.
    EXPECT_NE(QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
              QStringLiteral("plain text document"));
    // A folder without them: nothing is loaded.
    EXPECT_FALSE(installQtTranslations(QStringLiteral("/nonexistent")));
}

}  // namespace
