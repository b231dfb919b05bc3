/*
 * Shows the name clash question and keeps the answer for the copy that asked. buildWindow creates
 * the widgets, windowDidLoad gives them their images, and showSelf fills in the texts before the
 * modal run. The radio buttons only decide whether Copy is enabled; the choice itself is read from
 * them when Copy is clicked. Every way of closing handled here goes through closeSelf, and the
 * result and force-close flags are set before it.
 */
#include "browser/dialogs/QVDCopySettingsWindowController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

#include "browser/BrowserImages.h"
#include "browser/dialogs/DialogCommon.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/PlainText.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 262;
// The value labels start at 112 and end at 112 + 344 = 456, which leaves the same margin of 24 on
// the right as on the left.
constexpr int kValueWidth = 344;

// A long name or path keeps its start and its end; the whole text is the tip.
void setElidedText(QLabel* label, const QString& text) {
    // Elision uses the label's current font and width, so both must be final before the text is
    // set. The tip gets the uncut text.
    label->setToolTip(plainToolTip(text));
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, label->width()));
}

QRadioButton* makeChoice(QWidget* window, QButtonGroup* group, const QString& text, double y) {
    auto* radio = new QRadioButton(text, window);
    radio->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    // The group makes the buttons exclude each other; it does not own them, the window does.
    group->addButton(radio);
    setWidgetFrame(radio, QRectF(48, y, 380, 22));
    return radio;
}

}  // namespace

QVDCopySettingsWindowController::QVDCopySettingsWindowController(QObject* parent) : QVDWindowController(parent) {}

QVDCopySettingsWindowController::QVDCopySettingsWindowController(const QString& fileName, const QString& folderPath,
                                                                 QObject* parent)
    : QVDWindowController(parent), m_chFileName(fileName), m_chFolderPath(folderPath) {}

QVDCopySettingsWindowController::~QVDCopySettingsWindowController() = default;

void QVDCopySettingsWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    dialogs::makeLabel(window, QRectF(24, 220, 432, 24),
                       QStringLiteral("コピー先に同じ名前のフォルダ・ファイルがあります。"), 13, true);
    dialogs::makeLabel(window, QRectF(24, 188, 80, 22), QStringLiteral("名前"));
    lblFileName = dialogs::makeLabel(window, QRectF(112, 188, kValueWidth, 22), QString());
    dialogs::makeLabel(window, QRectF(24, 162, 80, 22), QStringLiteral("コピー先"));
    lblFolderPath = dialogs::makeLabel(window, QRectF(112, 162, kValueWidth, 22), QString());

    // No button is checked at the start, so the user has to choose. An exclusive group does not
    // let a click uncheck the current button, so a choice once made can only be changed.
    auto* choices = new QButtonGroup(window);
    rdoOverwrite = makeChoice(window, choices, QStringLiteral("上書きする"), 128);
    rdoRenameCopy = makeChoice(window, choices, QStringLiteral("名前を変えてコピーする"), 104);
    rdoNoCopy = makeChoice(window, choices, QStringLiteral("コピーしない"), 80);
    // Changing the choice toggles two buttons, one off and one on, and so calls changeCopyEnabled
    // twice. It looks at all three buttons each time, and the last call leaves the right state.
    QObject::connect(rdoOverwrite, &QRadioButton::toggled, this, [this] { rdoOverwrite_CheckedChanged(); });
    QObject::connect(rdoRenameCopy, &QRadioButton::toggled, this, [this] { rdoRenameCopy_CheckedChanged(); });
    QObject::connect(rdoNoCopy, &QRadioButton::toggled, this, [this] { rdoNoCopy_CheckedChanged(); });

    btnCheckbox = new QCheckBox(QStringLiteral("以降の同じ名前のものすべてに適用する"), window);
    btnCheckbox->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(btnCheckbox, QRectF(24, 50, 432, 22));
    QObject::connect(btnCheckbox, &QCheckBox::toggled, this, [this] { btnCheckbox_Click(); });

    // The two buttons are 110 wide with a gap of 16 and sit centred: 122 is free on the left, and
    // 480 - 358 = 122 on the right.
    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    setWidgetFrame(btnCancel, QRectF(122, 12, 110, 30));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    btnCopy = new QVDButton(window);
    btnCopy->setText(QStringLiteral("コピー"));
    btnCopy->setTitleColor(Qt::white);
    setWidgetFrame(btnCopy, QRectF(248, 12, 110, 30));
    QObject::connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopy_Click(); });
}

void QVDCopySettingsWindowController::windowDidLoad() {
    QVDWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::white);
    btnCancel->setNormalImage(browserImageNamed("btnCancel2"));
    btnCancel->setHoverImage(browserImageNamed("btnCancel2Over"));
    btnCancel->setHoverChanged(true);
    btnCopy->setNormalImage(browserImageNamed("imgButtonOK2"));
    btnCopy->setHoverImage(browserImageNamed("imgButtonOK2Over"));
    btnCopy->setInvalidImage(browserImageNamed("imgButtonOK2Invalid"));
    btnCopy->setEnabled(false);
    // Nothing is chosen yet, so this replaces the invalid image set above with "btnCopyInvalid"
    // and leaves the button disabled.
    changeCopyEnabled();
}

void QVDCopySettingsWindowController::showSelf() {
    makeApplicationModal();
    QVDWindowController::showSelf();
    // The labels must exist before they get a text, so this follows the base call. It has to
    // precede beginModal, which returns only after the dialog has closed.
    setElidedText(lblFolderPath, m_chFolderPath);
    setElidedText(lblFileName, m_chFileName);
    beginModal();
}

void QVDCopySettingsWindowController::forceClose() {
    // Set before closing, so that code reacting to the close can already tell it from a Cancel.
    // The result stays false, as Copy was not clicked.
    m_bIsForceClose = true;
    closeSelf();
}

void QVDCopySettingsWindowController::rdoOverwrite_CheckedChanged() { changeCopyEnabled(); }

void QVDCopySettingsWindowController::rdoRenameCopy_CheckedChanged() { changeCopyEnabled(); }

void QVDCopySettingsWindowController::rdoNoCopy_CheckedChanged() { changeCopyEnabled(); }

void QVDCopySettingsWindowController::changeCopyEnabled() {
    const bool chosen = rdoOverwrite->isChecked() || rdoRenameCopy->isChecked() || rdoNoCopy->isChecked();
    if (chosen) {
        btnCopy->setNormalImage(browserImageNamed("btnCopy"));
    } else {
        btnCopy->setInvalidImage(browserImageNamed("btnCopyInvalid"));
    }
    btnCopy->setEnabled(chosen);
}

// Follows the box at each toggle, so it can be true after a Cancel too; it means something only
// together with result().
void QVDCopySettingsWindowController::btnCheckbox_Click() { m_bIsChecked = btnCheckbox->isChecked(); }

// Leaving the item out is an answer as well: Copy with the third choice gives result() true and
// flag '0'. The last branch needs no test, because Copy is enabled only with a choice made and the
// other two are ruled out by then.
void QVDCopySettingsWindowController::btnCopy_Click() {
    m_bResult = true;
    if (rdoOverwrite->isChecked()) {
        m_chOverwriteFlg = '2';
    } else if (rdoNoCopy->isChecked()) {
        m_chOverwriteFlg = '0';
    } else {
        m_chOverwriteFlg = '1';
    }
    closeSelf();
}

void QVDCopySettingsWindowController::btnCancel_Click() {
    // The flag keeps its initial value 0, which is not the character '0' for skipping; callers
    // have to look at result() first.
    m_bResult = false;
    closeSelf();
}

}  // namespace tenmori
