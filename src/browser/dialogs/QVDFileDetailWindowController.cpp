/*
 * Shows one stored file in detail: its name, kind, size, folder and badges at once, its picture
 * and tags when a worker has fetched them. windowDidLoad starts the worker on private copies and
 * then fills the rows from the item's record. The worker puts its findings into a shared Answer
 * and its error code into a member, and touches no widget. The completion step reads both and
 * either fills the picture and tag areas or applies the error rule. Closing the window asks the
 * worker to stop at its next check.
 */
#include "browser/dialogs/QVDFileDetailWindowController.h"

#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogCommon.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "storage/ConnectSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

const char* const QVDFileDetailWindowController::kLayoutTitle = "ファイル詳細";

// What the worker hands to the completion step. `filled` becomes true only after the last step,
// which tells a full answer from one cut short by a cancel or an error.
struct QVDFileDetailWindowController::Answer {
    bool filled = false;
    BinaryData image;
    QString tags;
};

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 560;
constexpr int kBadgeSize = 20;
constexpr double kBadgeSlotX = 404;
// Badges of 20 at a pitch of 24 leave a gap of 4. The fourth slot starts at 404 + 3 * 24 = 476 and
// ends at 496, and the name label ends at 400, just before the first.
constexpr double kBadgeSlotPitch = 24;
constexpr double kBadgeSlotY = 225;
constexpr double kRowTitleX = 20;
constexpr double kRowValueX = 110;
// The value column ends at 110 + 390 = 500, in line with the right edge of the picture area.
constexpr double kRowValueWidth = 390;
constexpr double kRowHeight = 22;

QLabel* rowTitle(QWidget* parent, double y, const char* text) {
    QLabel* label =
        dialogs::makeLabel(parent, QRectF(kRowTitleX, y, kRowValueX - kRowTitleX, kRowHeight), QString::fromUtf8(text));
    dialogs::setTextColour(label, QColor(0x70, 0x70, 0x70));
    return label;
}

// The badge has no frame yet; buildWindow gives it one, and dispScreen moves it when it is shown.
QVDImageView* badge(QWidget* parent, const char* imageName) {
    auto* view = new QVDImageView(parent);
    view->setImage(imageNamed(imageName));
    return view;
}

QVDImageView* loadingPicture(QWidget* parent, const QRectF& frame) {
    auto* view = new QVDImageView(parent);
    view->setImage(imageNamed("imgLoading"));
    setWidgetFrame(view, frame);
    return view;
}

}  // namespace

QVDFileDetailWindowController::QVDFileDetailWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDFileDetailWindowController::~QVDFileDetailWindowController() = default;

// Call it before the window loads: windowDidLoad hands this record to the worker and fills the
// rows from it.
void QVDFileDetailWindowController::setItem(const FileData* item) { m_item = dialogs::copyRecord(item); }

void QVDFileDetailWindowController::setItem(const BrowserItem& item) { setItem(item.getFileData()); }

// Slots count from 1 here but from 0 in the array: slot 1 gives (404, 225), slot 4 gives (476,
// 225). A number outside 1 to 4 gives (0, 0).
QPointF QVDFileDetailWindowController::badgeSlotOrigin(int slot) const {
    return slot >= 1 && slot <= 4 ? badgeSlots_[static_cast<size_t>(slot - 1)] : QPointF();
}

void QVDFileDetailWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    picImage = new QVDImageView(window);
    setWidgetFrame(picImage, QRectF(20, 260, 480, 280));
    picImageLoading = loadingPicture(window, QRectF(244, 400, 32, 32));
    lblImageLoading = dialogs::makeLabel(window, QRectF(20, 372, 480, 22), QStringLiteral("読み込み中..."));
    lblImageLoading->setAlignment(Qt::AlignCenter);

    lblFileNameValue = new QVDLabel(window);
    lblFileNameValue->setTextFormat(Qt::PlainText);
    lblFileNameValue->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    setWidgetFrame(lblFileNameValue, QRectF(20, 222, 380, 26));

    picShareBadge = badge(window, "icnShareBadge");
    picAttachBadge = badge(window, "icnAttachBadge");
    picAutoDeleteBadge = badge(window, "icnAutoDeleteBadge");
    picViewOnlyBadge = badge(window, "icnViewOnlyBadge");
    // dispScreen lists the badges in this same order and pairs them with the flags by index, so a
    // change of order has to be made in both places.
    QVDImageView* const badges[] = {picShareBadge, picAttachBadge, picAutoDeleteBadge, picViewOnlyBadge};
    for (size_t slot = 0; slot < badgeSlots_.size(); ++slot) {
        badgeSlots_[slot] = QPointF(kBadgeSlotX + static_cast<double>(slot) * kBadgeSlotPitch, kBadgeSlotY);
        setWidgetFrame(badges[slot], QRectF(badgeSlots_[slot], QSizeF(kBadgeSize, kBadgeSize)));
    }

    rowTitle(window, 190, "種類");
    lblFileType = dialogs::makeLabel(window, QRectF(kRowValueX, 190, kRowValueWidth, kRowHeight), QString());
    rowTitle(window, 165, "保存日時");
    lblSaveTime = dialogs::makeLabel(window, QRectF(kRowValueX, 165, kRowValueWidth, kRowHeight), QString());
    rowTitle(window, 140, "サイズ");
    lblFileSize = dialogs::makeLabel(window, QRectF(kRowValueX, 140, kRowValueWidth, kRowHeight), QString());
    rowTitle(window, 115, "場所");
    lblFilePathValue = new QVDLabel(window);
    lblFilePathValue->setTextFormat(Qt::PlainText);
    lblFilePathValue->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // Higher than the other rows to give a long path room to wrap. Frames count from the bottom,
    // so 105 + 32 = 137 puts its top level with that of its title, 115 + 22.
    setWidgetFrame(lblFilePathValue, QRectF(kRowValueX, 105, kRowValueWidth, 32));
    lblFilePathValue->setWordWrap(true);

    // The tag row and, beside it, the deletion date.
    lblTag = dialogs::makeBackLabel(window, QRectF(20, 20, 240, 70), QColor(0xf4, 0xf4, 0xf4));
    lblTag->setText(QStringLiteral("タグ"));
    lblTag->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTag->setIndent(5);
    lblTag->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    lblTagValue = new QVDLabel(window);
    lblTagValue->setTextFormat(Qt::PlainText);
    lblTagValue->setWordWrap(true);
    lblTagValue->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(lblTagValue, QRectF(26, 24, 229, 44));
    picTagLoading = loadingPicture(window, QRectF(28, 38, 18, 18));
    lblTagLoading = dialogs::makeLabel(window, QRectF(50, 36, 150, 22), QStringLiteral("読み込み中..."));

    lblAutoDeleteDateTitleBack = dialogs::makeBackLabel(window, QRectF(261, 55, 239, 35), QColor(0xf4, 0xf4, 0xf4));
    lblAutoDeleteDateTitle = dialogs::makeLabel(window, QRectF(267, 60, 228, 25), QStringLiteral("削除予定日"), 11);
    // The date box reaches up to 20 + 36 = 56 while the title box starts at 55, so their thin
    // frame lines fall on each other and look like one.
    lblAutoDeleteDateBack = dialogs::makeBackLabel(window, QRectF(261, 20, 239, 36), Qt::white);
    lblAutoDeleteDate = dialogs::makeLabel(window, QRectF(267, 25, 228, 26), QString());
}

void QVDFileDetailWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::white);
    // Needs no filled rows: it copies the item, and a null item becomes an empty record.
    asyncGetFileDetailInfoWithImage();
    const int code = dispScreen();
    if (code != kOk) {
        QVDCommon::displayError(code);
        return;
    }
    // dispScreen has replaced a null item by an empty record, so only the name can still be null.
    const QString name = m_item->getFileName() != nullptr ? QString::fromUtf8(m_item->getFileName()) : QString();
    // U+3000 is the full-width space between the fixed title and the file name.
    window()->setWindowTitle(QString::fromUtf8(kLayoutTitle) + QChar(0x3000) + name);
}

void QVDFileDetailWindowController::windowWillClose() {
    // The request is only noted here. A service call already under way runs on, and the worker
    // sees the flag after it.
    if (m_bGetFileDetailInfoWithImageIsBusy) m_bGetFileDetailInfoWithImageCancellationPending = true;
    QVDExWindowController::windowWillClose();
}

// Fills everything the record alone can tell. The picture and the tags are left to dispImage and
// dispTag.
int QVDFileDetailWindowController::dispScreen() {
    if (m_item == nullptr) m_item = dialogs::copyRecord(nullptr);
    const FileData& item = *m_item;
    lblFileNameValue->setText(item.getFileName() != nullptr ? QString::fromUtf8(item.getFileName()) : QString());
    lblFileType->setText(dialogs::kindTextOf(item));
    lblSaveTime->setText(dialogs::saveTimeTextOf(item));
    int code = kOk;
    const QString size = dialogs::sizeTextOf(item.getFileSize(), &code);
    // A size that gives no text ends the filling here; the caller shows the code.
    if (code != kOk) return code;
    lblFileSize->setText(size);

    // The folder that holds the file, as the client shows it.
    QString folder = QVDCommon::convertFilePathToClientPath(&item, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                            m_p_cManualbackupfolderList)
                         .path;
    static const QRegularExpression lastComponent(QStringLiteral("/[^/]+$"));
    // Cuts the last "/" and what follows: "A/B/c.txt" becomes "A/B". A path without "/" stays
    // whole.
    folder.replace(lastComponent, QString());
    lblFilePathValue->setText(folder);

    // The badges shown keep their order and take the last places.
    QVDImageView* const badges[] = {picShareBadge, picAttachBadge, picAutoDeleteBadge, picViewOnlyBadge};
    const BadgeFlags shown = badgesOf(item);
    // Each place is an index into badgeSlots_, so place 2 puts a badge at x 452 and place 3 at x
    // 476. The places of hidden badges are not used.
    const auto places = badgeSlotsOf(shown);
    for (size_t i = 0; i < kBadgeCount; ++i) {
        badges[i]->setVisible(shown[i]);
        if (shown[i]) {
            setWidgetFrame(badges[i],
                           QRectF(badgeSlots_[static_cast<size_t>(places[i])], QSizeF(kBadgeSize, kBadgeSize)));
        }
    }

    QLabel* const deletionRow[] = {lblAutoDeleteDateTitleBack, lblAutoDeleteDateTitle, lblAutoDeleteDateBack,
                                   lblAutoDeleteDate};
    if (item.isAutoDelete()) {
        const dialogs::DeletionDate date = dialogs::deletionDateOf(item);
        lblAutoDeleteDate->setText(date.text);
        dialogs::setTextColour(lblAutoDeleteDate, date.red ? dialogs::deletionRunningColour() : QColor(Qt::black));
        for (QLabel* label : deletionRow) label->show();
    } else {
        for (QLabel* label : deletionRow) label->hide();
        // Without a deletion date the tag area takes over the room beside it. resize keeps the top
        // left corner, so both labels grow to the right; the narrow widths are set only in
        // buildWindow.
        lblTag->resize(kWideTagTitleWidth, lblTag->height());
        lblTagValue->resize(kWideTagValueWidth, lblTagValue->height());
    }
    return kOk;
}

// Null, empty or undecodable data leaves an empty picture. The loading signs go away in each case,
// so the window never seems to be loading after the answer came.
void QVDFileDetailWindowController::dispImage(const BinaryData* image) {
    picImageLoading->hide();
    lblImageLoading->hide();
    QPixmap picture;
    // The image format is found from the data itself, since none is passed.
    if (image != nullptr && image->getBinary() != nullptr) {
        picture.loadFromData(reinterpret_cast<const uchar*>(image->getBinary()), static_cast<uint>(image->getSize()));
    }
    picImage->setImage(picture);
}

void QVDFileDetailWindowController::dispTag(const QString& text) {
    picTagLoading->hide();
    lblTagLoading->hide();
    lblTagValue->setText(text);
}

// ---- the worker -----------------------------------------------------------------

int QVDFileDetailWindowController::asyncGetFileDetailInfoWithImage() {
    if (m_bGetFileDetailInfoWithImageIsBusy) return kOk;
    m_bGetFileDetailInfoWithImageIsBusy = true;
    // The cancel flag and the error code are reset before the worker starts, so it cannot stop on,
    // or report, something left from before.
    m_bGetFileDetailInfoWithImageCancellationPending = false;
    m_iGetFileDetailInfoWithImageErrorCode = kOk;
    // The worker reads its own copies; the browser's records may change meanwhile.
    std::shared_ptr<const FileData> target(dialogs::copyRecord(m_item.get()));
    std::shared_ptr<const LoginData> login(dialogs::copyLogin(m_p_cLoginData));
    // Taken from the copy at the start, so the requests and the session-end steps use the same ids
    // even if the login data changes meanwhile.
    const SessionIds ids = sessionIdsOf(*login);
    auto answer = std::make_shared<Answer>();
    // Both functions hold the shared answer, so it lives until the later of them is gone. The
    // second one changes widgets and so belongs on the GUI thread, after the work is done.
    startWorker(
        [this, target, login, ids, answer] { bwGetFileDetailInfoWithImage_DoWork(*target, *login, ids, answer.get()); },
        [this, answer] { bwGetFileDetailInfoWithImage_RunWorkerCompleted(*answer); });
    return kOk;
}

// Asks for the details first and makes a second request only when they brought no picture.
// Cancelling is checked between the steps, and an early return leaves `filled` false.
void QVDFileDetailWindowController::bwGetFileDetailInfoWithImage_DoWork(const FileData& target, const LoginData& login,
                                                                        const SessionIds& ids, Answer* answer) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    const auto cancelled = [this] { return m_bGetFileDetailInfoWithImageCancellationPending.load(); };
    // Runs the session-end steps before it stores the code. It returns nothing, so the void worker
    // can leave with "return failed(code)".
    const auto failed = [&](int code) {
        endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        m_iGetFileDetailInfoWithImageErrorCode = code;
    };
    if (cancelled()) return;
    BinaryData& image = answer->image;
    FileData detail;
    const char* sessionId = ids.sessionId.c_str();
    const char* fileId = target.getFileId() != nullptr ? target.getFileId() : "";
    // Files of the security space have their own detail and download calls; this picks the
    // matching one in both places.
    const bool security = target.isSecuritySpace();
    int code = security
                   ? api::getSecuritybackupFileDetailInfo(&detail, &image, connectSettings, clientData, &login,
                                                          sessionId, fileId)
                   : api::getFileDetailInfo(&detail, &image, connectSettings, clientData, &login, sessionId, fileId);
    if (code != kOk) return failed(code);
    if (cancelled()) return;
    // The sources are tried in a fixed order: the record's own preview URL, then the preview
    // download for the file's space. Only one of them is asked, and its failure does not lead to
    // the next.
    if (image.getSize() == 0) {
        const char* previewUrl = target.getPreviewUrl();
        if (previewUrl != nullptr && *previewUrl != '\0') {
            std::string url;
            makeBaseUrlWithPath(&url, connectSettings, previewUrl);
            code = api::getBinary(&image, connectSettings, clientData, url.c_str());
        } else if (security) {
            code = api::downloadSecuritybackupFile(&image, connectSettings, clientData, sessionId, 0, 0, fileId,
                                                   "preview", nullptr);
        } else {
            code = api::download(&image, connectSettings, clientData, sessionId, 0, 0, fileId, "preview", 0);
        }
        // A failed picture request fails the whole run, so tags that were already fetched are not
        // shown either.
        if (code != kOk) return failed(code);
    }
    if (cancelled()) return;
    QStringList names;
    for (int i = 0; i < detail.getTagCount(); ++i) {
        const char* name = detail.getTagData(i)->getTagName();
        // A tag without a name still takes its place: "a", null and "b" are joined to "a,,b".
        names << QString::fromUtf8(name != nullptr ? name : "");
    }
    answer->tags = names.join(QLatin1Char(','));
    answer->filled = true;
}

void QVDFileDetailWindowController::bwGetFileDetailInfoWithImage_RunWorkerCompleted(const Answer& answer) {
    const int code = m_iGetFileDetailInfoWithImageErrorCode;
    if (code == kOk) {
        // A cancelled run has no error code, so it ends here without touching the widgets.
        if (m_bGetFileDetailInfoWithImageCancellationPending || !answer.filled) return;
        // An empty picture also comes this way; dispImage then just removes the loading signs.
        dispImage(&answer.image);
        dispTag(answer.tags);
        return;
    }
    // When the rule returns false the window closes itself; otherwise it stays open with the rows
    // dispScreen filled.
    if (!applyErrorRule(this, code)) closeSelf(false);
}

}  // namespace tenmori
