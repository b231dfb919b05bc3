/*
 * Shows a fixed delete warning and carries the opener's data through to the moment the dialog
 * closes. The opener fills in the items, the folder record and the control id; the dialog hands
 * them back and adds the answer in m_bExecFlg, deleting nothing itself. buildWindow creates and
 * sizes the controls, and windowDidLoad, which needs them to exist, gives them their pictures.
 */
#include "ui/QVDDeleteConfirmWindowController.h"

#include <QLabel>
#include <algorithm>

#include "core/FileData.h"
#include "core/Messages.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 440;
constexpr int kBaseHeight = 180;
constexpr int kMessageWidth = 392;
constexpr int kMessageHeight = 96;
// The confirmation text: deleting takes the generations along, and a
// folder takes its files along.
constexpr int kDeleteConfirmMessage = 1156;

// Changes one role in a copy of the palette, so the other colours stay; the auto fill flag has Qt
// paint that role behind the widget.
void setWhiteBackground(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::white);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

}  // namespace

QVDDeleteConfirmWindowController::QVDDeleteConfirmWindowController(QObject* parent) : QVDExWindowController(parent) {}

// Defaulted here, where FileData is a complete type: the header has a forward declaration, which
// is not enough for the unique_ptr to delete it.
QVDDeleteConfirmWindowController::~QVDDeleteConfirmWindowController() = default;

void QVDDeleteConfirmWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    lblMessage = new QLabel(window);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    lblMessage->setText(QString::fromUtf8(getErrorMessage(kDeleteConfirmMessage)));

    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    btnDelete = new QVDButton(window);
    btnDelete->setText(QStringLiteral("削除"));
    QObject::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Click(); });

    // As tall as the text needs.
    const int messageHeight = std::max(kMessageHeight, lblMessage->heightForWidth(kMessageWidth));
    // Text 130 high gives a window of 180 + 130 - 96 = 214, and a message frame 214 - 20 - 130 =
    // 64 above the bottom edge, clear of the buttons, which end at 50.
    const int height = kBaseHeight + messageHeight - kMessageHeight;
    window->setFixedSize(kWidth, height);
    setWidgetFrame(lblMessage, QRectF(24, height - 20 - messageHeight, kMessageWidth, messageHeight));
    setWidgetFrame(btnCancel, QRectF(96, 16, 120, 34));
    setWidgetFrame(btnDelete, QRectF(224, 16, 120, 34));
}

void QVDDeleteConfirmWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setWhiteBackground(window());
    btnCancel->setNormalImage(imageNamed("btnCancel2"));
    btnCancel->setHoverImage(imageNamed("btnCancel2Over"));
    btnCancel->setHoverChanged(true);
    btnDelete->setNormalImage(imageNamed("btnDelete2"));
    btnDelete->setHoverImage(imageNamed("btnDelete2Over"));
    btnDelete->setHoverChanged(true);
    btnDelete->setTitleColor(Qt::white);
}

void QVDDeleteConfirmWindowController::setParentFileData(const FileData* folder) {
    // Clearing the held record would wipe the source if both were the same object. The null test
    // lets a null folder through when nothing is held yet, so that a record is still made.
    if (folder != nullptr && folder == m_p_cParentFileData.get()) {
        return;  // its own copy
    }
    if (m_p_cParentFileData == nullptr) {
        m_p_cParentFileData = std::make_unique<FileData>();
    } else {
        // Reusing the object keeps pointers from getParentFileData valid, though their contents
        // change.
        m_p_cParentFileData->clear();
    }
    m_p_cParentFileData->copy(folder);
}

void QVDDeleteConfirmWindowController::btnCancel_Click() {
    // Set before closing, since a closed handler reads the answer through getExecFlg.
    m_bExecFlg = false;
    closeSelf(false);
}

void QVDDeleteConfirmWindowController::btnDelete_Click() {
    m_bExecFlg = true;
    closeSelf(false);
}

}  // namespace tenmori
