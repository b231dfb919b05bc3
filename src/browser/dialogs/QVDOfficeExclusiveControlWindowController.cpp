/*
 * Shows who is editing a document and records whether the user wants to work on a copy instead.
 * The label is built with a placeholder, which windowDidLoad replaces with the nickname, so the
 * nickname must be set before the window loads. Each button stores its answer in the same flag and
 * then closes the window, and the opener reads the flag afterwards.
 */
#include "browser/dialogs/QVDOfficeExclusiveControlWindowController.h"

#include <QLabel>

#include "browser/dialogs/DialogCommon.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

// The placeholder is spelled out here and again in kNicknamePlaceholder. The two must stay
// identical, or the raw marker remains in the text shown.
const char* const QVDOfficeExclusiveControlWindowController::kMessage =
    "このファイルは現在「__NICKNAME__」さんが編集中です。\n"
    "ファイルのコピーを作成して編集しますか？";
const char* const QVDOfficeExclusiveControlWindowController::kNicknamePlaceholder = "__NICKNAME__";

namespace {
constexpr int kWidth = 440;
constexpr int kHeight = 170;
}  // namespace

QVDOfficeExclusiveControlWindowController::QVDOfficeExclusiveControlWindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDOfficeExclusiveControlWindowController::~QVDOfficeExclusiveControlWindowController() = default;

void QVDOfficeExclusiveControlWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // The nickname comes from the service: shown as plain text, never as markup.
    lblMessage1 = dialogs::makeLabel(window, QRectF(24, 70, 392, 80), QString::fromUtf8(kMessage), 13);
    lblMessage1->setWordWrap(true);
    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    // The two buttons are centred as a pair: they run from 104 to 336, which leaves 104 on the
    // right of the 440 wide window.
    setWidgetFrame(btnCancel, QRectF(104, 20, 100, 30));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    btnOpenCopy = new QVDButton(window);
    btnOpenCopy->setText(QStringLiteral("コピーを編集"));
    btnOpenCopy->setTitleColor(Qt::white);
    setWidgetFrame(btnOpenCopy, QRectF(216, 20, 120, 30));
    QObject::connect(btnOpenCopy, &QPushButton::clicked, this, [this] { btnOpenCopy_Click(); });
}

void QVDOfficeExclusiveControlWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::white);
    btnCancel->setNormalImage(imageNamed("btnCancel"));
    btnCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnCancel->setHoverChanged(true);
    btnOpenCopy->setNormalImage(imageNamed("btnOpenCopy"));
    btnOpenCopy->setHoverImage(imageNamed("btnOpenCopyOver"));
    btnOpenCopy->setHoverChanged(true);
    QString text = lblMessage1->text();
    // The nickname "A" turns the marker into 「A」, and an empty one leaves empty brackets. Once
    // replaced, the marker is gone from the label, so a later setNickname does not change the
    // text.
    text.replace(QString::fromUtf8(kNicknamePlaceholder), m_p_sNickname);
    lblMessage1->setText(text);
}

void QVDOfficeExclusiveControlWindowController::btnCancel_Click() {
    // The flag is set before closing because the browser reads it at the close. Cancelling passes
    // true to closeSelf, unlike the copy button, which passes false.
    m_bOpenCopyFlg = false;
    closeSelf(true);
}

void QVDOfficeExclusiveControlWindowController::btnOpenCopy_Click() {
    m_bOpenCopyFlg = true;
    closeSelf(false);
}

}  // namespace tenmori
