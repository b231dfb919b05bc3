/*
 * Tells the user how the saving of a CSV file ended and passes the click on OK to the opener. The
 * opener sets the save information, error status and button tag first, then calls makeComponent,
 * which reads them once to build the content, and then showSelf. One display mode, worked out from
 * the given mode and the error status, selects both heading and message.
 */
#include "shell/QVDZARG0280WindowController.h"

#include <QCoreApplication>
#include <QTextEdit>

#include "shell/NoticeLayout.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWordWrapLabel.h"

namespace tenmori {

using namespace notice_layout;

QVDZARG0280WindowController::QVDZARG0280WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_bHideControlBox = true;
    // It comes up by itself: the window being typed in keeps the keyboard.
    setLeavesKeyboardWhenShown(true);
}

QVDZARG0280WindowController::~QVDZARG0280WindowController() = default;

void QVDZARG0280WindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// The error status outranks the mode: with "0" even kModeSaved (0) turns into kModeStorageFull
// (50). With other text, or none, the mode passes unchanged.
int QVDZARG0280WindowController::displayModeFor(int mode) const {
    return m_xmlErrorStatus == "0" ? kModeStorageFull : mode;
}

// Only kModeSaved gets the heading of success; an unknown mode counts as an error, as it does in
// messageFor.
QString QVDZARG0280WindowController::headingFor(int displayMode) {
    return displayMode == kModeSaved ? QStringLiteral("自動削除設定状況CSV保存完了通知")
                                     : QStringLiteral("自動削除設定状況CSV保存完了通知エラー");
}

QString QVDZARG0280WindowController::messageFor(int displayMode, const QString& folder, const QString& fileName) {
    QString outcome;
    switch (displayMode) {
        case kModeSaved:
            outcome = QStringLiteral("自動削除設定状況CSVファイルの保存が完了しました。");
            break;
        case kModeStorageFull:
            outcome = QStringLiteral("自動削除設定状況CSVファイルの保存が失敗しました。（ストレージ容量不足）");
            break;
        // Catches each mode other than 0 and 50, so an unexpected value still gives a complete
        // message.
        default:
            outcome = QStringLiteral(
                "自動削除設定状況CSVファイルの保存が失敗しました。大変申し訳ございませんが、時間をおいて再度お試しくだ"
                "さい。");
            break;
    }
    // Folder and file names are put in as they are, never read as patterns.
    return outcome + QStringLiteral("\n\n<保存場所>\n") + folder + QStringLiteral("\n\n<CSVファイル名>\n") + fileName;
}

// Empty until makeComponent has made the heading.
QString QVDZARG0280WindowController::headingText() const {
    return m_p_lblHeading == nullptr ? QString() : m_p_lblHeading->text();
}

// Call it once for a window, after the setters: it adds the controls anew on each call, and later
// changes to the save information or error status do not reach the text shown.
void QVDZARG0280WindowController::makeComponent(int mode) {
    QVDWindow* shown = window();
    m_iDisplayMode = displayModeFor(mode);
    setSquareSize(shown, kSize);
    setPatternBackground(shown, "bgNoticeS.png");
    m_p_lblHeading = addWrappedHeading(shown, headingFor(m_iDisplayMode), kSize, 50);
    const double x = centredX(kSize, 300);
    addImage(shown, "bgNoticeSContentsH", QRectF(x, kSize - 66 - 7, 300, 7));
    // Gives 186, and a bottom of 61: the text area spans 61 to 247, between the footer image (54
    // to 61) and the header image (247 to 254).
    const int height = (kSize - 73) - 61;
    const int bottom = kSize - 73 - height;
    const QString message = messageFor(m_iDisplayMode, QString::fromStdString(m_ifsaveInfo.saveFolderName),
                                       QString::fromStdString(m_ifsaveInfo.saveFileName));
    m_p_txtMessage = addContentsView(shown, message, QRectF(x, bottom, 300, height));
    addImage(shown, "bgNoticeSContentsF", QRectF(x, bottom - 7, 300, 7));
    m_p_btnOK = addImageButton(shown, "imgButtonOK.png", "imgButtonOKOver.png", "imgButtonOK", QStringLiteral("OK"),
                               QRectF(centredX(kSize, 76), 8, 76, 30));
    m_p_btnOK->setStrTag(QString::number(m_ifButtonTagNo));
    QObject::connect(m_p_btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    // OK is the notice's way out, for Return and Escape alike.
    m_p_btnOK->setDefault(true);
    shown->setEscapeButton(m_p_btnOK);
    placeAtBottomRight(shown);
}

void QVDZARG0280WindowController::btnOK_Click() {
    closeSelf();
    // The handler is optional; without one, OK just closes the window.
    if (!m_okClicked) return;
    // Queued on the application object with copies of handler and tag, so the handler runs after
    // this click has been dealt with and needs nothing of this controller, which may be gone by
    // then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler = m_okClicked, tag = m_ifButtonTagNo] { handler(tag); },
        Qt::QueuedConnection);
}

void QVDZARG0280WindowController::showSelf() {
    QVDExWindowController::showSelf();
    // Now that the window has its frame.
    placeAtBottomRight(window());
}

}  // namespace tenmori
