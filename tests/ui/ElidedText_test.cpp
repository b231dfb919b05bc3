// Texts longer than their place are cut with "…" at a character boundary,
// the whole text in the tool tip; service paths show without the leading
// "//".
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include "common/RenderShot.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

using namespace tenmori;

namespace {

// Whether `part` of `text` begins and ends at places where the text may be
// cut (between characters as a reader sees them).
bool cutAtCharacters(const QString& text, qsizetype from, qsizetype to) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    const bool start = finder.isAtBoundary();
    finder.setPosition(to);
    return start && finder.isAtBoundary();
}

TEST(ElidedText, CutsFitTheWidthAtCharacterBoundaries) {
    const QFont font = layoutFont(QStringLiteral("Lucida Grande"), 12);
    const QFontMetrics metrics(font);
    const QString decomposed = QStringLiteral("か") + QChar(0x3099);  // が as two code points
    const struct {
        const char* what;
        QString text;
        Qt::TextElideMode mode;
    } rows[] = {
        {"a path, the middle left out",
         QStringLiteral("/home/山田/ドキュメント/プロジェクト資料/2024年度/見積書_最終版.xlsx"), Qt::ElideMiddle},
        {"a name, the end left out", QStringLiteral("とても長いフォルダの名前がここに入りますとても長いフォルダの名前"),
         Qt::ElideRight},
        {"characters outside the basic plane",
         QStringLiteral("😀😁😂🤣😃😄😅😆😉😊😋😎😍😘🥰😗😙"), Qt::ElideMiddle},
        {"combining marks", decomposed.repeated(30), Qt::ElideRight},
        {"the start left out", QStringLiteral("自動バックアップ/山田PCバックアップ/デスクトップ/資料"), Qt::ElideLeft},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const int width : {40, 90, 160}) {
            SCOPED_TRACE(width);
            ASSERT_GT(metrics.horizontalAdvance(row.text), width);
            const QString cut = elidedToWidth(row.text, metrics, width, row.mode);
            EXPECT_LE(metrics.horizontalAdvance(cut), width);
            const qsizetype dot = cut.indexOf(QStringLiteral("…"));
            ASSERT_GE(dot, 0) << cut.toStdString();
            // What stands around "…" is the text's own start and end, cut
            // between characters.
            const QString head = cut.left(dot);
            const QString tail = cut.mid(dot + 1);
            EXPECT_TRUE(row.text.startsWith(head));
            EXPECT_TRUE(row.text.endsWith(tail));
            EXPECT_TRUE(cutAtCharacters(row.text, head.size(), row.text.size() - tail.size())) << cut.toStdString();
            if (row.mode == Qt::ElideRight) {
                EXPECT_TRUE(tail.isEmpty());
            }
            if (row.mode == Qt::ElideLeft) {
                EXPECT_TRUE(head.isEmpty());
            }
        }
    }
    // A text that fits stays whole.
    EXPECT_EQ(elidedToWidth(QStringLiteral("短い"), metrics, 200), QStringLiteral("短い"));
}

TEST(ElidedText, ServicePathsShowWithoutTheirLeadingSlashes) {
    const struct {
        QString path;
        QString shown;
    } rows[] = {
        {QStringLiteral("//自動バックアップ/山田PC"), QStringLiteral("自動バックアップ/山田PC")},
        {QStringLiteral("//マイフォルダ"), QStringLiteral("マイフォルダ")},
        {QStringLiteral("/home/yamada/デスクトップ"), QStringLiteral("/home/yamada/デスクトップ")},
        {QString(), QString()},
    };
    for (const auto& row : rows) EXPECT_EQ(shownServicePath(row.path), row.shown) << row.path.toStdString();
}

// A label shows its text cut to its width, and whole again when it grows;
// the tool tip is the whole text while it is cut, unless the label has one.
TEST(ElidedText, LabelsCutTheirTextAndTellItWhole) {
    QVDWindow window;
    window.resize(800, 120);
    const QString path = QStringLiteral("/home/山田/ドキュメント/プロジェクト資料/2024年度/見積書_最終版.xlsx");
    auto* label = new ElidedLabel(path, &window);
    label->setGeometry(10, 10, 160, 22);
    auto* wrapped = new QVDLabel(&window);
    wrapped->setWordWrap(false);
    wrapped->setElideMode(Qt::ElideMiddle);
    wrapped->setText(path);
    wrapped->setGeometry(10, 40, 160, 22);
    auto* plain = new QVDLabel(&window);
    plain->setText(path);
    plain->setGeometry(10, 70, 160, 40);
    window.show();
    for (ElidedLabel* cut : {static_cast<ElidedLabel*>(label), static_cast<ElidedLabel*>(wrapped)}) {
        EXPECT_EQ(cut->text(), path);
        EXPECT_TRUE(cut->isCut());
        EXPECT_TRUE(cut->shownText().contains(QStringLiteral("…")));
        EXPECT_LE(cut->fontMetrics().horizontalAdvance(cut->shownText()), cut->contentsRect().width());
    }
    // The standard label keeps its own way (several lines) unless told.
    EXPECT_FALSE(plain->isCut());
    test::renderShot(&window, "elided_labels");

    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(label, &help);
    EXPECT_TRUE(help.isAccepted());
    EXPECT_EQ(QToolTip::text(), path);
    QToolTip::hideText();

    label->resize(780, 22);
    EXPECT_FALSE(label->isCut());
    EXPECT_EQ(label->shownText(), path);
}

}  // namespace
