/*
 * Turns a run state and a stop reason into an icon, a coloured word and a possible second line.
 * Two constant tables hold the wording, colours and image names, and the static lookups read them
 * without needing a label. setStatus combines the lookups, resizes the text field for one or two
 * lines and keeps the exact text and image name for the getters.
 */
#include "ui/QVDStatusLabel.h"

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"

namespace tenmori {

namespace {

struct StateRow {
    int state;
    const char* image;
    const char* text;
    QRgb color;
};

// The texts are UTF-8 and are read with fromUtf8. Image names stand here with or without an
// extension; setStatus evens that out.
const StateRow kStates[] = {
    {1, "icnRunning.gif", "実行中", qRgb(82, 169, 52)},     {2, "icnRunning.gif", "アップロード中", qRgb(82, 169, 52)},
    {3, "icnRunning.gif", "復元中", qRgb(82, 169, 52)},     {4, "icnComplete.png", "完了", qRgb(255, 111, 13)},
    {5, "icnIncomplete.png", "未完了", qRgb(20, 124, 165)}, {6, "icnWait.png", "待機中", qRgb(20, 124, 165)},
    {7, "icnExcluded", "対象外", qRgb(20, 124, 165)},       {8, "icnNodifference", "差分なし", qRgb(255, 111, 13)},
    {9, "icnUnexecuted", "未実行", qRgb(153, 153, 153)},
};

// status holds a character code, not a number: '1' matches an errorStatus of 49, and a plain 1
// matches no row.
struct ReasonRow {
    char status;
    const char* line;
};

const ReasonRow kReasons[] = {
    {'1', "\r\n(中断)"},       {'2', "\r\n(容量不足)"},   {'3', "\r\n(禁止文字検出)"}, {'4', "\r\n(アクセス不可)"},
    {'5', "\r\n(通信エラー)"}, {'6', "\r\n(メモリ不足)"}, {'7', "\r\n(設定内容不正)"}, {'9', "\r\n(不慮の事態)"},
};

// Null for a state not in the table; each caller then picks its own fallback, an empty text or
// black.
const StateRow* stateRow(int state) {
    for (const StateRow& row : kStates) {
        if (row.state == state) return &row;
    }
    return nullptr;
}

constexpr int kIconWidth = 19;
constexpr int kLineHeight = 16;

}  // namespace

QVDStatusLabel::QVDStatusLabel(const QSize& size, QWidget* parent)
    : QWidget(parent), m_ivIcon(new QLabel(this)), m_txtText(new QLabel(this)) {
    resize(size);
    const int y = (size.height() - kLineHeight) / 2;
    setWidgetFrame(m_ivIcon, QRectF(0, y, kIconWidth, kLineHeight));
    m_ivIcon->setAlignment(Qt::AlignCenter);
    m_txtText->setAutoFillBackground(false);
    // Stops the label from guessing at rich text and reading the words as markup.
    m_txtText->setTextFormat(Qt::PlainText);
    m_txtText->setTextInteractionFlags(Qt::NoTextInteraction);
    m_txtText->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    m_txtText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(m_txtText, QRectF(kIconWidth, y, size.width() - kIconWidth, kLineHeight));
}

QVDStatusLabel::~QVDStatusLabel() = default;

QString QVDStatusLabel::stateText(int state) {
    const StateRow* row = stateRow(state);
    return row != nullptr ? QString::fromUtf8(row->text) : QString();
}

QColor QVDStatusLabel::stateColor(int state) {
    const StateRow* row = stateRow(state);
    return row != nullptr ? QColor(row->color) : QColor(Qt::black);
}

QString QVDStatusLabel::stateImageName(int state) {
    const StateRow* row = stateRow(state);
    return row != nullptr ? QString::fromUtf8(row->image) : QString();
}

QString QVDStatusLabel::reasonLine(int errorStatus) {
    for (const ReasonRow& row : kReasons) {
        if (static_cast<int>(static_cast<unsigned char>(row.status)) == errorStatus) {
            return QString::fromUtf8(row.line);
        }
    }
    return QString();
}

void QVDStatusLabel::setStatus(int state, int errorStatus) {
    iconName_ = stateImageName(state);
    // The images are kept under their names without the file extension.
    QString resource = iconName_;
    // Both extensions are four characters long: "icnRunning.gif" becomes "icnRunning", while
    // "icnExcluded" stays as it is. iconName_ keeps the name from the table.
    if (resource.endsWith(QLatin1String(".gif")) || resource.endsWith(QLatin1String(".png"))) resource.chop(4);
    // The empty pixmap clears the icon of an earlier state.
    m_ivIcon->setPixmap(resource.isEmpty() ? QPixmap() : imageNamed(resource.toUtf8().constData()));

    // Changes a copy of the palette, so the label's other colours stay; textColor reads the same
    // role back.
    QPalette palette = m_txtText->palette();
    palette.setColor(QPalette::WindowText, stateColor(state));
    m_txtText->setPalette(palette);

    const QString reason = reasonLine(errorStatus);
    text_ = stateText(state) + reason;
    const int fieldHeight = reason.isEmpty() ? kLineHeight : 2 * kLineHeight;
    const QRectF field = widgetFrame(m_txtText);
    // Centres the field for its new height: in a 40 high label one line starts at 12 and two lines
    // at 4. A label lower than 32 gives a negative start, and two lines then reach past both edges
    // equally.
    setWidgetFrame(m_txtText, QRectF(field.x(), (height() - fieldHeight) / 2, field.width(), fieldHeight));
    // The label breaks lines at "\n"; the text itself keeps its "\r\n".
    m_txtText->setText(QString(text_).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void QVDStatusLabel::setFont(const QFont& font) { m_txtText->setFont(font); }

QColor QVDStatusLabel::textColor() const { return m_txtText->palette().color(QPalette::WindowText); }

}  // namespace tenmori
