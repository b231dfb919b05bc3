/*
 * Lets the user enter tags as text, typed or picked in a separate selection dialog, either before
 * an upload or as tag settings; m_iMode decides which when the window loads. Opening the selection
 * hides this dialog, and the selection's closed event brings it back and merges the picked tags
 * into the text. Accepting checks the text, saves the widget settings if there are any and only
 * then stores m_sTags and sets m_bExecFlg. Cancelling, or a failure on the way, leaves m_sTags as
 * it was.
 */
#include "browser/dialogs/QVDTagInputWindowController.h"

#include <QBrush>
#include <QPalette>
#include <utility>

#include "browser/dialogs/QVDTagSelectWindowController.h"
#include "browser/dialogs/TagTextRules.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TagList.h"
#include "storage/WidgetSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr char kShowEveryUpload = '1';
constexpr char kDoNotShow = '2';

QVDLabel* makeLabel(QWidget* window, const char* text, const QRectF& frame, double size, bool bold = false) {
    auto* label = new QVDLabel(window);
    label->setScrollable(false);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), size, bold));
    setWidgetFrame(label, frame);
    label->setText(QString::fromUtf8(text));
    return label;
}

// Frames have their origin at the lower left, so a positive dy moves the widget up and a negative
// one down.
void moveUp(QWidget* widget, double dy) { setWidgetFrame(widget, widgetFrame(widget).translated(0, dy)); }

void setImages(QVDButton* button, const char* normal, const char* hover) {
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    // The button shows its normal image from the start, so that image has to be set first.
    button->setImage(button->getNormalImage());
    button->setHoverChanged(true);
}

}  // namespace

QVDTagInputWindowController::QVDTagInputWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDTagInputWindowController::~QVDTagInputWindowController() = default;

void QVDTagInputWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    window->setFixedSize(kWidth, kHeight);

    // Created first, so it lies behind its sibling widgets; it gets an image only in the tag
    // settings mode.
    picBackground = new QVDImageView(window);
    setWidgetFrame(picBackground, QRectF(0, 0, kWidth, kHeight));

    lblTitle = makeLabel(window, "タグを入力してください。", QRectF(30, 262, 420, 28), 15, true);

    txtTag = new QVDTextField(window);
    txtTag->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    setWidgetFrame(txtTag, QRectF(30, 226, 304, 28));

    btnSelectTag = new QVDButton(window);
    btnSelectTag->setText(QStringLiteral("タグを選択"));
    btnSelectTag->setTitleColor(Qt::white);
    setWidgetFrame(btnSelectTag, QRectF(344, 224, 106, 32));
    QObject::connect(btnSelectTag, &QPushButton::clicked, this, [this] { btnSelectTag_Click(); });

    lblDescription = makeLabel(window,
                               "複数のタグは「,」（半角カンマ）で区切って入力してください。\n"
                               "タグは10個まで、1つのタグは16文字以内で設定できます。",
                               QRectF(30, 170, 420, 46), 12);

    chkNoDialog = new QCheckBox(window);
    chkNoDialog->setText(QStringLiteral("次回からこの画面を表示しない"));
    chkNoDialog->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(chkNoDialog, QRectF(30, 138, 420, 22));

    lblDescription2 = makeLabel(window, "※この画面を表示するかどうかは「その他の設定」で変更できます。",
                                QRectF(30, 100, 420, 30), 11);

    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    // The two buttons sit symmetrically around the middle: this one spans 108 to 232 and the
    // upload button 248 to 372, with a gap of 16 between them and 108 points free on either side.
    setWidgetFrame(btnCancel, QRectF(kWidth / 2 - 132, 24, 124, 36));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    btnUpload = new QVDButton(window);
    btnUpload->setTitleColor(Qt::white);
    setWidgetFrame(btnUpload, QRectF(kWidth / 2 + 8, 24, 124, 36));
    QObject::connect(btnUpload, &QPushButton::clicked, this, [this] { btnUpload_Click(); });
}

void QVDTagInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    if (!m_sTags.isEmpty()) txtTag->setText(m_sTags);

    if (m_iMode == kModeTagSettings) {
        picBackground->setImage(imageNamed("bgTagInput"));
        chkNoDialog->hide();
        lblDescription2->hide();
        btnUpload->setText(QStringLiteral("設定"));
        setImages(btnUpload, "btnSettingTag", "btnSettingTagOver");
        // The controls close up over the hidden ones; the window keeps its size.
        for (QWidget* upper : {static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(txtTag),
                               static_cast<QWidget*>(btnSelectTag), static_cast<QWidget*>(lblDescription)}) {
            moveUp(upper, -kTagSettingsShift);
        }
        // The text block went down and the buttons come up by the same amount, so the gap between
        // the description and the buttons, 170 - 60 = 110 points, shrinks by twice
        // kTagSettingsShift.
        moveUp(btnCancel, kTagSettingsShift);
        moveUp(btnUpload, kTagSettingsShift);
    } else if (m_iMode == kModeUpload) {
        chkNoDialog->setChecked(m_p_cWidgetSettings != nullptr &&
                                m_p_cWidgetSettings->getUploadSetting() == kDoNotShow);
        btnUpload->setText(QStringLiteral("アップロード"));
        setImages(btnUpload, "imgButtonUpload", "imgButtonUploadOver");
    }

    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    colours.setBrush(QPalette::Window, QBrush(imageNamed("bgForm")));
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);
    setImages(btnSelectTag, "imgButtonSelectTag", "imgButtonSelectTagOver");
    setImages(btnCancel, "imgButtonCancel", "imgButtonCancelOver");
    txtTag->setFocus();
}

void QVDTagInputWindowController::windowWillClose() {
    // A selection still open would be left without its dialog.
    if (const auto selection = std::exchange(m_p_cTagSelectScreen, nullptr)) {
        // The event is released before closing, so closing the selection here does not call back
        // into closedTagSelectForm.
        selection->releaseClosedEvent();
        if (!selection->isClosed()) selection->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

void QVDTagInputWindowController::setFileData(const FileData* folder) {
    if (folder != nullptr && folder == m_p_cFileData.get()) return;  // its own copy
    if (folder == nullptr) {
        m_p_cFileData.reset();
        return;
    }
    auto copy = std::make_unique<FileData>();
    copy->copy(folder);
    m_p_cFileData = std::move(copy);
}

// ---- accepting -------------------------------------------------------------------

void QVDTagInputWindowController::btnUpload_Click() {
    const QString text = txtTag->text();
    int rc = checkTagText(text);
    if (rc != kOk) {
        writeErrorLogWithLoginId(TM_LOG_HERE, getErrorMessage(rc),
                                 m_p_cLoginData != nullptr ? m_p_cLoginData->getLoginId() : nullptr);
        QVDCommon::displayError(rc);
        return;
    }
    if (m_p_cWidgetSettings != nullptr) {
        // In the tag settings mode the box is hidden and the stored choice stays as it is.
        // isHidden asks about the box itself, so the answer does not depend on whether the window
        // is on screen.
        if (!chkNoDialog->isHidden()) {
            m_p_cWidgetSettings->setUploadSetting(chkNoDialog->isChecked() ? kDoNotShow : kShowEveryUpload);
        }
        rc = m_p_cWidgetSettings->save();
        // Nothing is accepted on a failed save: m_sTags and m_bExecFlg are set further down, so
        // the opener does not see the new text as confirmed.
        if (rc != kOk) {
            applyErrorRule(this, rc);
            return;
        }
    }
    m_sTags = text;
    m_bExecFlg = true;
    closeSelf(false);
}

void QVDTagInputWindowController::btnCancel_Click() {
    m_bExecFlg = false;
    closeSelf(false);
}

// ---- the selection ------------------------------------------------------------------

void QVDTagInputWindowController::btnSelectTag_Click() { openTagSelectForm(); }

void QVDTagInputWindowController::openTagSelectForm() {
    // At most one selection is kept: while it is open, a further call brings it forward instead of
    // making another.
    if (m_p_cTagSelectScreen != nullptr && !m_p_cTagSelectScreen->isClosed()) {
        m_p_cTagSelectScreen->activateSelf();
        hideSelf();
        return;
    }
    auto typed = std::make_unique<TagList>();
    const int rc = setTagList(typed.get());
    if (rc != kOk) {
        applyErrorRule(this, rc);
        return;
    }
    const auto selection = makeShared<QVDTagSelectWindowController>();
    // shared_from_this requires this dialog to be owned by a shared_ptr. The event, settings,
    // place and typed tags are all set before showSelf, so the selection has them when it appears.
    selection->setClosedEvent(shared_from_this(), [this](const QVariant&) { closedTagSelectForm(); });
    setSettingsToWindowController(selection.get());
    selection->setLocation(getLocation());
    selection->setSelectTagList(std::move(typed));
    m_p_cTagSelectScreen = selection;
    selection->showSelf();
    hideSelf();
}

void QVDTagInputWindowController::closedTagSelectForm() {
    // The local pointer keeps the selection alive to the end of this method, while the cleared
    // member lets the next click make a new one.
    const std::shared_ptr<QVDTagSelectWindowController> selection = std::exchange(m_p_cTagSelectScreen, nullptr);
    if (selection == nullptr) return;
    selection->releaseClosedEvent();
    if (isClosed()) return;

    moveToLocation(selection->getLocation());

    // The selection asked for this dialog to close too: the login form id is passed on with parent
    // close, so the opener can act on it; with another id only this dialog closes.
    if (selection->getParentClose()) {
        if (selection->getOpenFormId() == kOpenFormIdLogin) {
            closeSelf(true, kOpenFormIdLogin);
        } else {
            closeSelf(false);
        }
        return;
    }
    showSelf();
    if (!selection->isAdded()) return;
    // Checked tags first, then the typed ones; a name only once.
    TagList checked;
    TagList typed;
    TagList merged;
    // The field still holds the typed text, which is parsed again here. Checked a and b with typed
    // b and c give a, b, c. Each step runs only after the one before succeeded, so an error leaves
    // the text untouched.
    int rc = selection->loadTagList(&checked);
    if (rc == kOk) rc = setTagList(&typed);
    if (rc == kOk) rc = appendTagsWithoutDuplicates(checked, typed, &merged);
    if (rc == kOk) rc = dispTagList(&merged);
    if (rc != kOk) applyErrorRule(this, rc);
}

int QVDTagInputWindowController::setTagList(TagList* list) const { return appendTypedTags(txtTag->text(), list); }

int QVDTagInputWindowController::dispTagList(const TagList* list) {
    // A null list returns before the field is cleared. The tag limits are not checked here;
    // btnUpload_Click runs checkTagText on whatever the field holds.
    if (list == nullptr) return kErrBadArgument;
    txtTag->clear();
    txtTag->setText(joinTagNames(*list));
    return kOk;
}

}  // namespace tenmori
