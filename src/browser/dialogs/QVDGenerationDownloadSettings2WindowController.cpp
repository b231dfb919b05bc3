/*
 * Lets the user pick a local target folder and hands the choice back as a flag and a path. The
 * source path has to be set before windowDidLoad, which copies it into the widgets that
 * buildWindow made. A picked folder lives in lblRestoreFolder until btnDownload_Click copies it to
 * the result. Both closing buttons write the results before closeSelf, because the opener reads
 * them in its closed reaction.
 */
#include "browser/dialogs/QVDGenerationDownloadSettings2WindowController.h"

#include <QLabel>

#include "browser/BrowserImages.h"
#include "browser/dialogs/DialogCommon.h"
#include "platform/ui/FolderPicker.h"
#include "ui/Frames.h"
#include "ui/PlainText.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

// The rows keep a margin of 24 in this width: 24 + 432 and 104 + 352 both end at 456, and 480 -
// 456 = 24.
constexpr int kWidth = 480;
constexpr int kHeight = 230;

}  // namespace

QVDGenerationDownloadSettings2WindowController::QVDGenerationDownloadSettings2WindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDGenerationDownloadSettings2WindowController::~QVDGenerationDownloadSettings2WindowController() = default;

void QVDGenerationDownloadSettings2WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    dialogs::makeLabel(window, QRectF(24, 190, 432, 24), QStringLiteral("ダウンロード先のフォルダを選択してください。"),
                       13, true);
    dialogs::makeLabel(window, QRectF(24, 158, 80, 22), QStringLiteral("対象"));
    lblRestorePath = dialogs::makeLabel(window, QRectF(104, 158, 352, 22), QString());
    dialogs::makeLabel(window, QRectF(24, 124, 80, 22), QStringLiteral("保存先"));
    // Made before lblRestoreFolder because Qt stacks later siblings on top; in the other order the
    // white plate would cover the folder text. The text sits 6 inside the plate on both sides (110
    // - 104 and 456 - 450).
    dialogs::makeBackLabel(window, QRectF(104, 120, 352, 28), Qt::white);
    lblRestoreFolder = dialogs::makeLabel(window, QRectF(110, 123, 340, 22), QString());

    btnSelectFolder = new QVDButton(window);
    btnSelectFolder->setText(QStringLiteral("フォルダを選択"));
    setWidgetFrame(btnSelectFolder, QRectF(336, 80, 120, 30));
    QObject::connect(btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolder_Click(); });

    btnPrev = new QVDButton(window);
    btnPrev->setText(QStringLiteral("戻る"));
    setWidgetFrame(btnPrev, QRectF(122, 16, 110, 30));
    QObject::connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrev_Click(); });
    btnDownload = new QVDButton(window);
    btnDownload->setText(QStringLiteral("ダウンロード"));
    btnDownload->setTitleColor(Qt::white);
    setWidgetFrame(btnDownload, QRectF(248, 16, 110, 30));
    QObject::connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownload_Click(); });
}

void QVDGenerationDownloadSettings2WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setPatternBackground(window(), "bgForm");
    btnSelectFolder->setNormalImage(browserImageNamed("imgButtonSelectFolder"));
    btnSelectFolder->setHoverImage(browserImageNamed("imgButtonSelectFolderOver"));
    btnSelectFolder->setHoverChanged(true);
    btnPrev->setNormalImage(browserImageNamed("imgButtonBack"));
    btnPrev->setHoverImage(browserImageNamed("imgButtonBackOver"));
    btnPrev->setHoverChanged(true);
    btnDownload->setNormalImage(browserImageNamed("btnDownload"));
    btnDownload->setHoverImage(browserImageNamed("btnDownloadOver"));
    btnDownload->setInvalidImage(browserImageNamed("btnDownloadInvalid"));
    // Stays disabled until btnSelectFolder_Click has put a folder into the label.
    btnDownload->setEnabled(false);
    btnDownload->setHoverChanged(false);
    lblRestoreFolder->clear();
    lblRestorePath->setText(m_p_sFromFilePath);
    lblRestorePath->setToolTip(plainToolTip(m_p_sFromFilePath));
}

void QVDGenerationDownloadSettings2WindowController::btnSelectFolder_Click() {
    btnSelectFolder->setImage(browserImageNamed("imgButtonSelectFolder"));
    const QString folder = FolderPicker::current().chooseFolder(
        window(), QStringLiteral("ダウンロード先のフォルダを選択"), lblRestoreFolder->text());
    // A cancelled picker changes nothing.
    if (folder.isNull()) return;
    // The result member is left alone here, so the user can pick again and the last folder counts.
    lblRestoreFolder->setText(folder);
    lblRestoreFolder->setToolTip(plainToolTip(folder));
    btnDownload->setNormalImage(browserImageNamed("btnDownload"));
    btnDownload->setEnabled(true);
}

void QVDGenerationDownloadSettings2WindowController::btnPrev_Click() {
    m_bExecFlg = false;
    // An empty path goes with the false flag, so the opener finds no folder after Back.
    m_p_sDownloadPath.clear();
    closeSelf(false);
}

void QVDGenerationDownloadSettings2WindowController::btnDownload_Click() {
    // Keeps the rule that a set flag comes with a non-empty path, even if this handler is called
    // without a click.
    if (lblRestoreFolder->text().isEmpty()) return;
    m_bExecFlg = true;
    m_p_sDownloadPath = lblRestoreFolder->text();
    closeSelf(true);
}

}  // namespace tenmori
