/*
 * Lays out one notice as a popup, fetches its picture in the background and records what the user
 * chose. setNoticeData must come first, because windowDidLoad picks the layout, the size and the
 * buttons from the copied notice and then starts the download if an image is named. The handlers
 * write the confirmation or the update choice into the object before closing it, so the opener can
 * read them afterwards. The download shares its state with the window through m_image, which
 * closing the window uses to cancel it.
 */
#include "shell/QVDNoticeWindowController.h"

#include <QCheckBox>
#include <QPixmap>
#include <QTextEdit>
#include <cstring>
#include <string>

#include "api/ApiServerFiles.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/NoticeLayout.h"
#include "ui/ErrorRule.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWordWrapLabel.h"
#include "ui/SessionEnd.h"

namespace tenmori {

using namespace notice_layout;

namespace {

// Only these types are told apart: usage and share have layouts of their own, while update takes
// the general layout but gets two large buttons. Other types get the general layout and a single
// small OK button.
constexpr char kTypeUsage = '1';
constexpr char kTypeShare = '3';
constexpr char kTypeUpdate = '4';

constexpr int kCheckHeight = 24;
constexpr int kLargeButtonHeight = 39;
constexpr int kSmallButtonHeight = 30;
constexpr int kLargeButtonWidth = 132;
constexpr int kSmallButtonWidth = 76;
constexpr int kContentsStripHeight = 7;
constexpr int kLargeContentsWidth = 456;
constexpr int kSmallContentsWidth = 300;
// A share name of this many characters or more is cut for the sender line.
constexpr int kShareNameCutFrom = 43;
// With the ellipsis a cut name takes 42 characters, the length of the longest name shown whole: 42
// characters stay as they are, 43 become 41 and the ellipsis.
constexpr int kShareNameKept = 41;

const QColor kRowLabelColour(82, 169, 52);
const QColor kOwnUsageColour(21, 166, 224);
const QColor kOtherUsageColour(193, 193, 193);
const QColor kHeaderRowColour(191, 191, 191);
const QColor kOwnRowColour(238, 247, 248);

// A null text counts as an empty one, so the layouts can pass the notice's fields on without a
// check of their own.
QString text(const char* utf8) { return QString::fromUtf8(utf8 == nullptr ? "" : utf8); }

bool isEmpty(const char* value) { return value == nullptr || *value == '\0'; }

// A label's text colour, and its background where `background` is valid.
void setLabelColours(QLabel* label, const QColor& colour, const QColor& background) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    // A QLabel leaves its background unpainted unless it is told to fill it, so an invalid colour
    // lets the window's pattern show through.
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
        label->setAutoFillBackground(true);
    }
    label->setPalette(colours);
}

// A label that shows a text as it is: no editing, no selection, no border.
QLabel* plainLabel(QWidget* parent, const QString& value, const QColor& colour, const QColor& background,
                   Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(bodyFont());
    label->setAlignment(alignment);
    setLabelColours(label, colour, background);
    label->setText(value);
    return label;
}

// The standard label of the layouts, in a colour, on a background or none.
QVDLabel* valueLabel(QWidget* parent, const QString& value, const QColor& colour, const QColor& background,
                     Qt::Alignment alignment, const QFont& font) {
    auto* label = new QVDLabel(parent);
    label->setScrollable(false);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    setLabelColours(label, colour, background);
    label->setText(value);
    return label;
}

QVDPanel* colourPanel(QWidget* parent, const QColor& colour, const QRectF& frame, bool bordered) {
    auto* panel = new QVDPanel(parent);
    panel->setBackgroundColor(colour);
    panel->setBordered(bordered);
    setWidgetFrame(panel, frame);
    return panel;
}

// One decimal place is kept: 12.34 becomes 12.3%, and 5 becomes 5.0%.
QString percentText(double rate) { return QString::asprintf("%0.1f%%", rate); }

}  // namespace

QVDNoticeWindowController::QVDNoticeWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_bHideControlBox = true;
    // It comes up by itself: the window being typed in keeps the keyboard.
    setLeavesKeyboardWhenShown(true);
}

QVDNoticeWindowController::~QVDNoticeWindowController() = default;

// Starts from a blank notice so that nothing of an earlier one remains; a null pointer leaves it
// blank. The confirmation is set on its own after the copy, so it matches the source whatever copy
// does with it.
void QVDNoticeWindowController::setNoticeData(const NoticeData* notice) {
    m_p_cNoticeData = NoticeData();
    if (notice != nullptr) {
        m_p_cNoticeData.copy(notice);
        m_p_cNoticeData.setConfirmed(notice->getConfirmed());
    }
}

QString QVDNoticeWindowController::senderLine(const QString& shareName) {
    // Counted in characters, so a character outside the basic plane is never split.
    const QList<uint> characters = shareName.toUcs4();
    if (characters.size() < kShareNameCutFrom) {
        return QStringLiteral("%1様より、以下の内容が共有されました。").arg(shareName);
    }
    // The length counts code points, the same unit as the test above, so 41 here means 41
    // characters even where some need two QChars.
    const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kShareNameKept);
    return QStringLiteral("%1…様より、以下の内容が共有されました。").arg(kept);
}

// Cuts the text by position: 20240305143059 gives 2024, 03, 05, 14 and 30, and the last two digits
// are dropped. Positions past the end give empty pieces, so an empty input would leave only the
// separators; callers check optional dates first.
QString QVDNoticeWindowController::shareDateText(const QString& datetime) {
    return datetime.mid(0, 4) + QStringLiteral("年") + datetime.mid(4, 2) + QStringLiteral("月") + datetime.mid(6, 2) +
           QStringLiteral("日") + datetime.mid(8, 2) + QStringLiteral(":") + datetime.mid(10, 2);
}

void QVDNoticeWindowController::buildWindow(QVDWindow* window) {
    // No close box: the notice goes with its own buttons.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void QVDNoticeWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    // The controls must exist before the download starts, because its completion puts the picture
    // into the button that the general layout makes.
    makeComponent();
    if (!isEmpty(m_p_cNoticeData.getImage())) asyncImage();
}

void QVDNoticeWindowController::windowWillClose() {
    // The cancel comes before the base closes the window: a worker that has not yet sent its
    // request then skips it, and a picture that arrives later is not used.
    m_image->cancelIfBusy();
    QVDExWindowController::windowWillClose();
}

// Works out the measures that the layouts share, lets the notice type choose the layout and then
// adds the buttons along the lower edge. The frames count upwards from the bottom, so the layouts
// work down from `size` by subtracting.
void QVDNoticeWindowController::makeComponent() {
    QVDWindow* shown = window();
    topMost();
    const char type = m_p_cNoticeData.getType();
    // Only the exact word large gives the 512 window. The area must not be null, since strcmp
    // reads it.
    m_iWindowSize = std::strcmp(m_p_cNoticeData.getArea(), "large") == 0 ? kLargeSize : kSmallSize;
    const int size = m_iWindowSize;
    // A height of 0 gives the space of the checkbox to the contents when the notice asks for no
    // confirmation.
    const int checkHeight = m_p_cNoticeData.getNext() ? kCheckHeight : 0;
    const int buttonHeight = type == kTypeShare || type == kTypeUpdate ? kLargeButtonHeight : kSmallButtonHeight;
    setSquareSize(shown, size);
    switch (type) {
        case kTypeShare:
            makeShareLayout(size, checkHeight, buttonHeight);
            break;
        case kTypeUsage:
            makeUsageLayout(size);
            break;
        default:
            makeGeneralLayout(size, checkHeight, buttonHeight);
            break;
    }
    addButtons(size);
    placeAtBottomRight(shown);
}

void QVDNoticeWindowController::addCheckbox(double x, double y) {
    m_p_chkNext = new QCheckBox(QStringLiteral("このメッセージを確認しました"), window());
    m_p_chkNext->setFont(bodyFont());
    m_p_chkNext->setChecked(false);
    // The width of 200 must match the one callers pass to centredX, or the box sits off centre.
    setWidgetFrame(m_p_chkNext, QRectF(x, y, 200, kCheckHeight));
}

void QVDNoticeWindowController::makeShareLayout(int size, int checkHeight, int buttonHeight) {
    QVDWindow* shown = window();
    setPatternBackground(shown, "bgNoticeL.png");
    m_p_lblHeading = addWrappedHeading(shown, QStringLiteral("新しい共有があります"), size, 50);

    const int contentsWidth = kLargeContentsWidth;
    const double x = centredX(size, contentsWidth);
    QLabel* line = plainLabel(shown, QStringLiteral("詳細は受信メールの内容をご確認ください。"), Qt::black, QColor(),
                              Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(line, QRectF(x, size - 66 - 24, contentsWidth, 24));
    addImage(shown, "bgNoticeLContentsH", QRectF(x, size - 106 - kContentsStripHeight, contentsWidth, 7));

    const int panelTop = size - 113;
    // The 31 below the panel is made up of 8 under the buttons, 16 of gaps and the 7 of the lower
    // strip. At size 512 with no checkbox, panelTop is 399 and the height 399 - 39 - 31 = 329, so
    // the panel starts at 70, the strip at 63 and the buttons end at 47.
    const int panelHeight = panelTop - checkHeight - buttonHeight - 31;
    QVDPanel* panel =
        colourPanel(shown, Qt::white, QRectF(x, panelTop - panelHeight, contentsWidth, panelHeight), false);
    addImage(shown, "bgNoticeLContentsF", QRectF(x, panelTop - panelHeight - 7, contentsWidth, 7));

    // Inside the panel, from its top down.
    const QString sender = senderLine(text(m_p_cNoticeData.getShareName()));
    m_shareRows.emplace_back(QString(), sender);
    QLabel* senderLabel = plainLabel(panel, sender, Qt::black, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    senderLabel->setWordWrap(true);
    setWidgetFrame(senderLabel, QRectF(8, panelHeight - 40, 440, 40));

    // What is left beside the 80 of the row name, the 20 of the colon and 24 of margins: 456 - 124
    // = 332, so a plain value runs from 108 to 440.
    const int valueWidth = contentsWidth - 80 - 20 - 24;
    int top = panelHeight - 40 - 8;
    bool first = true;
    // Adds a row under the previous one, with `top` holding the height at which free space begins.
    // With a panel of 329, `top` starts at 281 and the 24 high title row ends at 257; the
    // separator then lies at 247 and the next row begins at 239. The first row gets no separator.
    auto addRow = [&](const QString& name, int height, const QString& value, bool scrolling) {
        if (!first) {
            // A separator 8 below the previous row, the row 8 below it.
            addImage(panel, "imgLine", QRectF(8, top - 8 - 2, contentsWidth - 16, 2));
            top -= 8 + 2 + 8;
        }
        first = false;
        m_shareRows.emplace_back(name, value);
        QLabel* rowName = plainLabel(panel, name, kRowLabelColour, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        setWidgetFrame(rowName, QRectF(8, top - height, 80, height));
        QLabel* colon =
            plainLabel(panel, QStringLiteral("："), kRowLabelColour, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        setWidgetFrame(colon, QRectF(88, top - height, 20, height));
        if (scrolling) {
            addContentsView(panel, value, QRectF(104, top - height, valueWidth, height));
        } else {
            QVDLabel* valueText = valueLabel(panel, value, Qt::black, Qt::white, Qt::AlignLeft, bodyFont());
            setWidgetFrame(valueText, QRectF(108, top - height, valueWidth, height));
        }
        top -= height;
    };
    addRow(QStringLiteral("タイトル"), 24, text(m_p_cNoticeData.getTitle()), false);
    if (!isEmpty(m_p_cNoticeData.getContents())) {
        addRow(QStringLiteral("メッセージ"), 50, text(m_p_cNoticeData.getContents()), true);
    }
    // The line break puts start and end on two lines, which is why the row is 40 high. Without an
    // end date the second line stays empty instead of showing bare date separators.
    QString period = shareDateText(text(m_p_cNoticeData.getShareStartDate())) + QStringLiteral("〜\r\n");
    if (!isEmpty(m_p_cNoticeData.getShareEndDate())) period += shareDateText(text(m_p_cNoticeData.getShareEndDate()));
    addRow(QStringLiteral("共有期限"), 40, period, false);
    addRow(QStringLiteral("共有作成日時"), 24, shareDateText(text(m_p_cNoticeData.getShareCreateDate())), false);
    if (!isEmpty(m_p_cNoticeData.getPassword())) {
        addRow(QStringLiteral("パスワード"), 24, text(m_p_cNoticeData.getPassword()), false);
    }
}

void QVDNoticeWindowController::makeUsageLayout(int size) {
    QVDWindow* shown = window();
    // A threshold above 0 switches the whole layout to the warning: alert background, white
    // heading and, at the end, the checkbox.
    const bool runningLow = m_p_cNoticeData.getThreshold() > 0;
    setPatternBackground(shown, runningLow ? "bgAlert.png" : "bgForm.png");

    QVDLabel* heading = valueLabel(shown, text(m_p_cNoticeData.getTitle()), runningLow ? Qt::white : Qt::black,
                                   QColor(), Qt::AlignHCenter, headingFont());
    setWidgetFrame(heading, QRectF(0, size - 28 - 20, size - 16, 20));
    m_p_lblHeading = heading;

    addImage(shown, "bgPlan", QRectF(centredX(size, 496), size - 66 - 204, 496, 204));
    m_p_btnChangePlan = addImageButton(shown, "imgButtonChangePlan.png", "imgButtonChangePlanOver.png",
                                       "imgButtonChangePlan", QStringLiteral("プラン変更"),
                                       QRectF(size - 28 - kLargeButtonWidth, size - 86 - 39, kLargeButtonWidth, 39));
    QObject::connect(m_p_btnChangePlan, &QPushButton::clicked, this, [this] { btnChangePlan_Click(); });

    QVDLabel* plan = valueLabel(shown, QStringLiteral("ご利用コース：%1").arg(text(m_p_cNoticeData.getPlanName())),
                                Qt::black, QColor(), Qt::AlignLeft, bodyFont());
    setWidgetFrame(plan, QRectF(28, size - 86 - 9 - 20, 300, 20));

    const int barBottom = size - 219;
    // Each percent is 4.5 wide, so 100% fills 450. With 30% own and 20% other use, the first bar
    // is 135 wide from 30 on, and the second follows at 165 with 90. The cast drops fractions:
    // 33.3% gives 149.
    const int ownWidth = static_cast<int>(m_p_cNoticeData.getMyUsedRate() * 4.5);
    const int otherWidth = static_cast<int>(m_p_cNoticeData.getOtherUsedRate() * 4.5);
    m_p_pnlOwnUsage = colourPanel(shown, kOwnUsageColour, QRectF(30, barBottom, ownWidth, 46), false);
    m_p_pnlOtherUsage = colourPanel(shown, kOtherUsageColour, QRectF(30 + ownWidth, barBottom, otherWidth, 46), false);

    const QString usage = QStringLiteral("%1 / %2 (%3利用中)")
                              .arg(text(m_p_cNoticeData.getUsedCapacity()), text(m_p_cNoticeData.getCapacity()),
                                   percentText(m_p_cNoticeData.getUsedRate()));
    QVDLabel* usageLine = valueLabel(shown, usage, Qt::black, QColor(), Qt::AlignRight, bodyFont());
    const int usageBottom = barBottom - 70 - 20;
    setWidgetFrame(usageLine, QRectF(8, usageBottom, size - 16, 20));

    struct Row {
        QColor panel;
        QColor square;
        QString name;
        QString capacity;
        QString rate;
        Qt::Alignment nameAlignment;
        Qt::Alignment capacityAlignment;
    };
    // Without login data the ID cell stays empty, since text() accepts null.
    const char* loginId = loginData() == nullptr ? nullptr : loginData()->getLoginId();
    const Row rows[] = {
        {kHeaderRowColour, kHeaderRowColour, QStringLiteral("ログインID"), QStringLiteral("利用容量"),
         QStringLiteral("利用比率"), Qt::AlignHCenter, Qt::AlignHCenter},
        {kOwnRowColour, kOwnUsageColour, text(loginId), text(m_p_cNoticeData.getMyUsedCapacity()),
         percentText(m_p_cNoticeData.getMyUsedRate()), Qt::AlignLeft, Qt::AlignRight},
        {Qt::white, kOtherUsageColour, QStringLiteral("その他ユーザー"), text(m_p_cNoticeData.getOtherUsedCapacity()),
         percentText(m_p_cNoticeData.getOtherUsedRate()), Qt::AlignLeft, Qt::AlignRight},
    };
    // At size 512 the bars start at 293 and the usage line at 203, so the table begins at 195 and
    // its three rows start at 155, 115 and 75. The checkbox then sits at 43, just above the OK
    // button, which ends at 38.
    int top = usageBottom - 8;
    for (const Row& row : rows) {
        QVDPanel* panel = colourPanel(shown, row.panel, QRectF(8, top - 40, size - 16, 40), true);
        colourPanel(panel, row.square, QRectF(20, 10, 20, 20), false);
        // `value` is a reference to a string of the current row; that is enough because the cells
        // are used up before the loop moves on.
        const struct {
            double x;
            double width;
            const QString& value;
            Qt::Alignment alignment;
        } cells[] = {{50, 160, row.name, row.nameAlignment},
                     {220, 120, row.capacity, row.capacityAlignment},
                     {350, 120, row.rate, Qt::AlignRight}};
        for (const auto& cell : cells) {
            QVDLabel* label = valueLabel(panel, cell.value, Qt::black, QColor(), cell.alignment, bodyFont());
            setWidgetFrame(label, QRectF(cell.x, 10, cell.width, 20));
        }
        top -= 40;
    }
    if (runningLow) addCheckbox(centredX(size, 200), top - 8 - kCheckHeight);
}

// Stacks heading, optional picture, contents and optional checkbox from the top down; the contents
// take whatever height the others leave. A taller picture therefore makes the text view shorter
// rather than the window larger.
void QVDNoticeWindowController::makeGeneralLayout(int size, int checkHeight, int buttonHeight) {
    QVDWindow* shown = window();
    const bool large = size == kLargeSize;
    setPatternBackground(shown, large ? "bgNoticeL.png" : "bgNoticeS.png");
    const int band = large ? 50 : 44;
    m_p_lblHeading = addWrappedHeading(shown, text(m_p_cNoticeData.getTitle()), size, band);

    int top = size - 8 - band;
    if (!isEmpty(m_p_cNoticeData.getImage())) {
        const int width = m_p_cNoticeData.getImageWidth();
        const int height = m_p_cNoticeData.getImageHeight();
        // The button takes the size the notice gives for the picture and stays blank until the
        // download fills it. Without an image m_picImage remains null, which the completion
        // checks.
        m_picImage = new QVDButton(shown);
        m_picImage->setFlat(true);
        m_picImage->setCursor(Qt::PointingHandCursor);
        setWidgetFrame(m_picImage, QRectF(centredX(size, width), top - height, width, height));
        QObject::connect(m_picImage, &QPushButton::clicked, this, [this] { picImage_Click(); });
        top -= height + 8;
    }
    const int contentsWidth = large ? kLargeContentsWidth : kSmallContentsWidth;
    const double x = centredX(size, contentsWidth);
    addImage(shown, large ? "bgNoticeLContentsH" : "bgNoticeSContentsH",
             QRectF(x, top - kContentsStripHeight, contentsWidth, kContentsStripHeight));
    // For a large notice with a 100 high picture, `top` goes from 454 to 346. With a checkbox and
    // the 30 high button the contents get 339 - 24 - 30 - 31 = 254 and start at 85; the strip ends
    // at 78, and the checkbox fills 46 to 70.
    const int contentsHeight = (top - kContentsStripHeight) - checkHeight - buttonHeight - 31;
    const int contentsBottom = top - kContentsStripHeight - contentsHeight;
    m_p_txtContents = addContentsView(shown, text(m_p_cNoticeData.getContents()),
                                      QRectF(x, contentsBottom, contentsWidth, contentsHeight));
    addImage(shown, large ? "bgNoticeLContentsF" : "bgNoticeSContentsF",
             QRectF(x, contentsBottom - kContentsStripHeight, contentsWidth, kContentsStripHeight));
    if (m_p_cNoticeData.getNext()) addCheckbox(centredX(size, 200), buttonHeight + 16);
}

void QVDNoticeWindowController::addButtons(int size) {
    QVDWindow* shown = window();
    const char type = m_p_cNoticeData.getType();
    if (type == kTypeUpdate || type == kTypeShare) {
        // The pair stands around the middle with a gap of 20: at size 512, OK runs from 114 to 246
        // and the right button from 266 to 398.
        m_p_btnOK =
            addImageButton(shown, "imgButtonOK2.png", "imgButtonOK2Over.png", "imgButtonOK2", QStringLiteral("OK"),
                           QRectF(size / 2 - 10 - kLargeButtonWidth, 8, kLargeButtonWidth, kLargeButtonHeight));
        const QRectF right(size / 2 + 10, 8, kLargeButtonWidth, kLargeButtonHeight);
        if (type == kTypeUpdate) {
            m_p_btnRight = addImageButton(shown, "imgButtonUpdate2.png", "imgButtonUpdate2Over.png", "imgButtonUpdate2",
                                          QStringLiteral("アップデートする"), right);
            QObject::connect(m_p_btnRight, &QPushButton::clicked, this, [this] { btnUpdate_Click(); });
        } else {
            m_p_btnRight = addImageButton(shown, "imgButtonSharePage.png", "imgButtonSharePageOver.png",
                                          "imgButtonSharePage", QStringLiteral("共有ページへ"), right);
            QObject::connect(m_p_btnRight, &QPushButton::clicked, this, [this] { btnSharePage_Click(); });
        }
    } else {
        m_p_btnOK = addImageButton(shown, "imgButtonOK.png", "imgButtonOKOver.png", "imgButtonOK", QStringLiteral("OK"),
                                   QRectF(centredX(size, kSmallButtonWidth), 8, kSmallButtonWidth, kSmallButtonHeight));
    }
    QObject::connect(m_p_btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    // Return presses OK. Escape leaves as the title bar's close does: OK
    // stores a ticked 「このメッセージを確認しました」, leaving stores nothing.
    m_p_btnOK->setDefault(true);
    shown->setEscapeCloses(true);
}

// ---- handlers -------------------------------------------------------------------

void QVDNoticeWindowController::btnOK_Click() {
    // A notice that asks for no confirmation is confirmed by OK alone. Otherwise the box must be
    // ticked, and a missing box counts as unticked.
    const bool confirmed = !m_p_cNoticeData.getNext() || (m_p_chkNext != nullptr && m_p_chkNext->isChecked());
    // This must be set before closeSelf, as the opener reads the confirmation when the closed
    // event reaches it.
    m_p_cNoticeData.setConfirmed(confirmed);
    closeSelf(false);
}

void QVDNoticeWindowController::btnUpdate_Click() {
    // Declining leaves the notice open and the update choice unset, so the user can still press
    // OK. Accepting does not touch the confirmation.
    if (!QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kAskUpdate)))) return;
    m_bUpdateFlg = true;
    closeSelf(false);
}

void QVDNoticeWindowController::openPage(const char* url) { QVDCommon::openPageInBrowser(url); }

void QVDNoticeWindowController::btnChangePlan_Click() {
    if (isEmpty(m_p_cNoticeData.getPlanChangeUrl())) return;
    if (m_p_btnChangePlan != nullptr) m_p_btnChangePlan->setImage(imageNamed("imgButtonChangePlan"));
    openPage(m_p_cNoticeData.getPlanChangeUrl());
}

void QVDNoticeWindowController::btnSharePage_Click() {
    if (isEmpty(m_p_cNoticeData.getUrl())) return;
    if (m_p_btnRight != nullptr) m_p_btnRight->setImage(imageNamed("imgButtonSharePage"));
    openPage(m_p_cNoticeData.getUrl());
}

void QVDNoticeWindowController::picImage_Click() {
    if (isEmpty(m_p_cNoticeData.getUrl())) return;
    openPage(m_p_cNoticeData.getUrl());
}

// ---- the message image ----------------------------------------------------------

void QVDNoticeWindowController::asyncImage() {
    if (m_image->isBusy.load()) return;
    // Set here, before the worker starts, so that a second call cannot slip in ahead of it; the
    // completion clears it again.
    m_image->isBusy.store(true);
    struct Download {
        BinaryData bytes;
        int code = kOk;
    };
    // The worker fills this record and the completion reads it; both hold it by shared_ptr, so it
    // lasts until the later of them is done.
    auto download = std::make_shared<Download>();
    auto client = std::make_shared<ClientData>();
    // The worker uses its own copies of the client data, session ids and address, so changes to
    // the originals do not reach it. The connection settings are passed as a bare pointer and must
    // outlive the request.
    client->copy(clientData());
    const SessionIds ids = loginData() == nullptr ? SessionIds{} : sessionIdsOf(*loginData());
    ConnectSettings* connection = connectSettings();
    const std::string url = m_p_cNoticeData.getImage();
    const std::shared_ptr<WorkerTriple> state = m_image;
    startWorker(
        [download, client, ids, connection, url, state] {
            // A cancel seen here leaves the code at kOk and the bytes empty; the completion then
            // stops at its check of `cancelled`. Once the request is running, this flag is not
            // looked at again until the completion.
            if (state->cancellationPending.load()) return;
            const int rc = api::getBinary(&download->bytes, connection, client.get(), url.c_str());
            // LoginData itself is cleared on the GUI thread, in the completion.
            if (rc != kOk) endSessionAfter(rc, connection, client.get(), nullptr, ids);
            download->code = rc;
            state->errorCode.store(rc);
        },
        [this, download, state] {
            const int code = download->code;
            // Read before the flags are reset below, or the cancel would be lost. The resets come
            // ahead of the early returns so that a failed download does not leave m_image busy.
            const bool cancelled = state->cancellationPending.load();
            state->isBusy.store(false);
            state->cancellationPending.store(false);
            state->errorCode.store(kOk);
            // Maintenance goes through the result code display with the force logout state, and
            // the notice closes whether or not the session has ended.
            if (code == kErrMaintenance) {
                displayResultCode(code, forceLogout());
                closeSelf(false);
                return;
            }
            if (code != kOk) {
                QVDCommon::displayError(code);
                // Only a code that ends the session clears the login data and closes the notice;
                // after other errors it stays open with its text and an empty picture.
                if (isSessionEndCode(code)) {
                    if (loginData() != nullptr) loginData()->clear();
                    closeSelf(false);
                }
                return;
            }
            if (cancelled || m_picImage == nullptr) return;
            QPixmap picture;
            // The view points into the downloaded bytes, which `download` keeps alive while the
            // picture is decoded. A QPixmap belongs to the GUI thread, so decoding waits for the
            // completion.
            const std::string_view bytes = download->bytes.view();
            picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
            m_picImage->setNormalImage(picture);
            // The hover picture is the same one, so the image does not change under the pointer.
            m_picImage->setHoverImage(picture);
            m_picImage->setImage(picture);
        });
}

void QVDNoticeWindowController::showSelf() {
    // The base call has to come first: makeComponent already placed the window once, but the space
    // its frame takes can be counted only after it is shown.
    QVDExWindowController::showSelf();
    // Now that the window has its frame.
    placeAtBottomRight(window());
}

}  // namespace tenmori
