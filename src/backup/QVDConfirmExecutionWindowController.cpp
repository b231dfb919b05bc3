/*
 * Asks the user to confirm a backup rerun and keeps the answer for whoever opened the dialog. The
 * opener sets the values first; showSelf turns them into label texts, and either button stores its
 * answer in m_bExecFlg before closing. Closing the window by other means leaves that flag as it
 * was, which is false on a new instance.
 */
#include "backup/QVDConfirmExecutionWindowController.h"

#include <QLabel>

#include "backup/BackupScreenParts.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kConfirmWidth = 460;
constexpr int kConfirmHeight = 200;

}  // namespace

QVDConfirmExecutionWindowController::QVDConfirmExecutionWindowController(QObject* parent)
    : QVDExWindowController(parent) {}

QVDConfirmExecutionWindowController::~QVDConfirmExecutionWindowController() = default;

void QVDConfirmExecutionWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kConfirmWidth, kConfirmHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setBackupScreenBackground(window, "bgForm");
    QLabel* title =
        backupScreenLabel(window, QRectF(20, 158, 420, 24), QStringLiteral("次の設定でバックアップを再実行します。"));
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    backupScreenLabel(window, QRectF(20, 120, 170, 24), QStringLiteral("サーバーのファイルと比較"));
    lblServerFileExistsCheck = backupScreenLabel(window, QRectF(196, 120, 244, 24), QString());
    backupScreenLabel(window, QRectF(20, 86, 170, 24), QStringLiteral("バックアップ先"));
    lblToFolderPath = backupScreenLabel(window, QRectF(196, 86, 244, 24), QString());
    lblToFolderPath->setFrameShape(QFrame::Box);
    lblToFolderPath->setAutoFillBackground(true);
    lblToFolderPath->setPalette(QPalette(Qt::white));
    btnCancel = backupScreenButton(window, QRectF(110, 20, 110, 30), QStringLiteral("キャンセル"));
    setButtonImages(btnCancel, "imgButtonCancel", "imgButtonCancelOver", nullptr);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    btnRerun = backupScreenButton(window, QRectF(240, 20, 110, 30), QStringLiteral("再実行"));
    QObject::connect(btnRerun, &QPushButton::clicked, this, [this] { btnRerun_Click(); });
}

void QVDConfirmExecutionWindowController::showSelf() {
    // The labels are null until buildWindow has run, so the window has to be built before the
    // texts are set.
    QVDExWindowController::showSelf();
    lblServerFileExistsCheck->setText(m_bServerFileExistsCheck ? QStringLiteral("する") : QStringLiteral("しない"));
    // The label gets the path as shownServicePath returns it, the tooltip the path as it was set.
    lblToFolderPath->setText(shownServicePath(m_p_sToFolderPath));
    lblToFolderPath->setToolTip(m_p_sToFolderPath);
}

void QVDConfirmExecutionWindowController::btnCancel_Click() {
    // Set before closeSelf, because the opener reads execFlg in the closed event.
    m_bExecFlg = false;
    closeSelf(false);
}

void QVDConfirmExecutionWindowController::btnRerun_Click() {
    m_bExecFlg = true;
    // Both buttons close with the same argument, so execFlg alone tells a rerun from a cancel.
    closeSelf(false);
}

}  // namespace tenmori
