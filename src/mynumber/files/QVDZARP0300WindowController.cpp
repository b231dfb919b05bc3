/*
 * Shows the details of one stored file: its image, name, badges, fields, tags and planned deletion
 * date. Building the window creates the views at fixed places; showing it starts a single worker
 * load of the detail and its image. The worker puts both into a shared answer, and the completion
 * step takes over the detail before drawing, because dispScreen reads it from the member. Closing
 * sets a cancellation flag that the worker checks between its steps and the completion step checks
 * before drawing.
 */
#include "mynumber/files/QVDZARP0300WindowController.h"

#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>
#include <string>

#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "mynumber/MyNumberViews.h"
#include "storage/ConnectSettings.h"
#include "ui/FileDetailTables.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

const char* const QVDZARP0300WindowController::kLayoutTitle = "ファイル詳細";

// What the worker hands to the completion step. A null detail means that none may be shown; the
// image may be empty even when the load succeeded.
struct QVDZARP0300WindowController::Answer {
    std::unique_ptr<FileData> detail;
    BinaryData image;
};

namespace {

constexpr int kDetailWidth = 520;
constexpr int kDetailHeight = 560;
constexpr int kDetailBadgeSize = 20;
// The four badge places start at x = 404, 428, 452 and 476. The last one ends at 496, just inside
// the 500 where the other content ends.
constexpr double kDetailBadgeX = 404;
constexpr double kDetailBadgePitch = 24;
constexpr double kDetailBadgeY = 315;
constexpr double kDetailTitleX = 20;
constexpr double kDetailValueX = 110;
constexpr double kDetailValueWidth = 390;
constexpr double kDetailRowHeight = 22;

// The layout below is written from the top; frames are bottom-left based.
QRectF fromTop(double x, double y, double width, double height) {
    // Flips y and moves it to the lower edge. The image, 20 from the top and 280 high, gets y =
    // 560 - 20 - 280 = 260.
    return QRectF(x, kDetailHeight - y - height, width, height);
}

// A grey row caption at the left.
void detailCaption(QWidget* parent, double y, const char* title) {
    QLabel* caption = mynumber::makeLabel(
        parent, fromTop(kDetailTitleX, y, kDetailValueX - kDetailTitleX, kDetailRowHeight), QString::fromUtf8(title));
    QPalette colours = caption->palette();
    colours.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    caption->setPalette(colours);
}

// A row: its caption and its value label.
QLabel* detailRow(QWidget* parent, double y, const char* title) {
    detailCaption(parent, y, title);
    return mynumber::makeLabel(parent, fromTop(kDetailValueX, y, kDetailValueWidth, kDetailRowHeight), QString());
}

// A filled box with a thin frame line, on which a title or a value lies.
QLabel* boxLabel(QWidget* parent, const QRectF& frame, const QColor& fill) {
    auto* label = new QLabel(parent);
    // Plain text is forced because QLabel would otherwise guess the format and could render a text
    // with tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border: 1px solid #c8c8c8; color: #505050; }").arg(fill.name()));
    setWidgetFrame(label, frame);
    return label;
}

// A wrapping label for server text such as the name, the folder and the tags. PlainText keeps
// markup in such a text literal.
QVDLabel* valueLabel(QWidget* parent, const QRectF& frame, double points, bool bold = false) {
    auto* label = new QVDLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), points, bold));
    setWidgetFrame(label, frame);
    return label;
}

QVDImageView* badgeView(QWidget* parent, const char* imageName) {
    auto* view = new QVDImageView(parent);
    view->setImage(imageNamed(imageName));
    return view;
}

void setLabelColour(QLabel* label, const QColor& colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

}  // namespace

QVDZARP0300WindowController::QVDZARP0300WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {}

QVDZARP0300WindowController::~QVDZARP0300WindowController() = default;

// A slot outside 0 to 3 gives the point (0, 0) instead of reading past the array.
QPointF QVDZARP0300WindowController::badgeSlotOrigin(int slot) const {
    return slot >= 0 && slot < 4 ? badgeSlots_[static_cast<size_t>(slot)] : QPointF();
}

void QVDZARP0300WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kDetailWidth, kDetailHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    // Top to bottom: the image, the name with the badges, the fields, the
    // tag row with the auto-delete date beside it.
    picImage = new QVDImageView(window);
    setWidgetFrame(picImage, fromTop(20, 20, 480, 280));
    lblFileNameValue = valueLabel(window, fromTop(20, 312, 380, 26), 14, true);
    // The name has a single row of 26 pixels, so the wrapping that valueLabel turns on is switched
    // off again.
    lblFileNameValue->setWordWrap(false);

    picShareBadge = badgeView(window, "icnShareBadge");
    picAttachBadge = badgeView(window, "icnAttachBadge");
    picAutoDeleteBadge = badgeView(window, "icnAutoDeleteBadge");
    picViewOnlyBadge = badgeView(window, "icnViewOnlyBadge");
    // This order is the slot order, and dispScreen repeats it when it matches badges to their
    // flags. The two arrays have to change together.
    QVDImageView* const badges[] = {picShareBadge, picAttachBadge, picAutoDeleteBadge, picViewOnlyBadge};
    for (size_t slot = 0; slot < badgeSlots_.size(); ++slot) {
        // Since y runs upward in these frames, topLeft, the corner with the smallest y, is the
        // lower left one. Slot 0 is stored as (404, 225), from 560 - 315 - 20, and can be used as
        // a frame origin without another flip.
        badgeSlots_[slot] = fromTop(kDetailBadgeX + static_cast<double>(slot) * kDetailBadgePitch, kDetailBadgeY,
                                    kDetailBadgeSize, kDetailBadgeSize)
                                .topLeft();
        setWidgetFrame(badges[slot], QRectF(badgeSlots_[slot], QSizeF(kDetailBadgeSize, kDetailBadgeSize)));
    }

    lblFileType = detailRow(window, 345, "種類");
    lblSaveTime = detailRow(window, 370, "保存日時");
    lblFileSize = detailRow(window, 395, "サイズ");
    detailCaption(window, 420, "場所");
    // The folder gets 32 pixels and a wrapping label, as a path can need more than one line.
    lblFilePathValue = valueLabel(window, fromTop(kDetailValueX, 420, kDetailValueWidth, 32), 12);

    // The tag box spans x = 20 to 260 and the date boxes start at 261. dispScreen widens the tag
    // box when there is no date.
    lblTag = boxLabel(window, fromTop(20, 465, 240, 75), QColor(0xf4, 0xf4, 0xf4));
    lblTag->setText(QStringLiteral("タグ"));
    lblTag->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTag->setIndent(5);
    // Starts 22 pixels below the top of the tag box, which leaves room for the caption drawn by
    // the box itself.
    lblTagValue = valueLabel(window, fromTop(26, 487, 229, 48), 12);
    lblAutoDeleteDateTitleBack = boxLabel(window, fromTop(261, 465, 239, 35), QColor(0xf4, 0xf4, 0xf4));
    lblAutoDeleteDateTitle = mynumber::makeLabel(window, fromTop(267, 470, 228, 25), QStringLiteral("削除予定日"));
    // The title box ends at 500 from the top and this one starts at 499, so their border lines
    // fall on each other instead of doubling. Both columns end at 540.
    lblAutoDeleteDateBack = boxLabel(window, fromTop(261, 499, 239, 41), Qt::white);
    lblAutoDeleteDate = mynumber::makeLabel(window, fromTop(267, 507, 228, 26), QString());
}

void QVDZARP0300WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    QPalette colours = window()->palette();
    colours.setColor(QPalette::Window, Qt::white);
    window()->setPalette(colours);
    window()->setAutoFillBackground(true);
    // The title uses the name handed over by the opener, as the detail has not been loaded yet.
    // U+3000 is the full-width space.
    window()->setWindowTitle(QString::fromUtf8(kLayoutTitle) + QChar(0x3000) + m_sShowFileName);
}

void QVDZARP0300WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Called each time the window is shown, but only the first call starts a load.
    asyncGetFileDetailInfoWithImage();
}

void QVDZARP0300WindowController::windowWillClose() {
    // As the busy flag is never cleared, this holds for every close after the first load began.
    // The flag matters only while the worker or its completion step is still to run.
    if (m_bGetFileDetailInfoWithImageIsBusy) m_bGetFileDetailInfoWithImageCancellationPending = true;
    QVDMyNumberWindowController::windowWillClose();
}

// ---- the worker -----------------------------------------------------------------

int QVDZARP0300WindowController::asyncGetFileDetailInfoWithImage() {
    // The busy flag stays set after the load: the detail is fetched once.
    if (m_bGetFileDetailInfoWithImageIsBusy) return kOk;
    m_bGetFileDetailInfoWithImageIsBusy = true;
    m_bGetFileDetailInfoWithImageCancellationPending = false;
    // The worker writes the code only on failure, so success is recognised by this value being
    // left as it is.
    m_iGetFileDetailInfoWithImageErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    // Session, id and area are copied before the worker starts, so it does not read these members
    // itself. Without login data the session ids are empty.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    const std::string fileId = m_sShowFileId.toStdString();
    const bool security = m_bSecuritySpace;
    // Owned by both lambdas, so it lives until the completion step has taken the detail out of it.
    auto answer = std::make_shared<Answer>();
    startWorker([this, fileId, security, ids,
                 answer] { bwGetFileDetailInfoWithImage_DoWork(fileId, security, ids, answer.get()); },
                [this, answer] { bwGetFileDetailInfoWithImage_RunWorkerCompleted(*answer); });
    return kOk;
}

// Runs on the worker thread in up to two requests: the detail, which may bring its image, then a
// separate image request if it did not. A failure of either one fails the whole load.
void QVDZARP0300WindowController::bwGetFileDetailInfoWithImage_DoWork(const std::string& fileId, bool securitySpace,
                                                                      const SessionIds& ids, Answer* answer) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    // Reads the atomic flag afresh on each call, so a close is noticed between the steps. A
    // request under way is not interrupted by it.
    const auto cancelled = [this] { return m_bGetFileDetailInfoWithImageCancellationPending.load(); };
    if (cancelled()) return;
    auto detail = std::make_unique<FileData>();
    // The shared pointer keeps the login record alive during the calls below, which take it as a
    // raw pointer.
    const std::shared_ptr<const LoginData> login = loginCopy();
    const char* sessionId = ids.sessionId.c_str();
    BinaryData& image = answer->image;
    if (cancelled()) return;
    // The area named by the opener decides which service is asked for the detail.
    int code = securitySpace ? api::getSecuritybackupFileDetailInfo(detail.get(), &image, connectSettings, clientData,
                                                                    login.get(), sessionId, fileId.c_str())
                             : api::getFileDetailInfo(detail.get(), &image, connectSettings, clientData, login.get(),
                                                      sessionId, fileId.c_str());
    // The second request is made only after a successful first one without image bytes, and not
    // once the window is closing.
    if (code == kOk && !cancelled() && image.getSize() == 0) {
        // The detail brought no image: its preview URL, else the preview size.
        const char* previewUrl = detail->getPreviewUrl();
        // The id from the detail comes first, the requested one stands in when it is missing. The
        // pointer may belong to the detail, which is moved only after the last use of it.
        const char* id = detail->getFileId() != nullptr ? detail->getFileId() : fileId.c_str();
        if (previewUrl != nullptr && *previewUrl != '\0') {
            std::string url;
            // The detail's preview URL is turned into a full address with the connection settings
            // before it is fetched.
            makeBaseUrlWithPath(&url, connectSettings, previewUrl);
            code = api::getBinary(&image, connectSettings, clientData, url.c_str());
        } else if (detail->isSecuritySpace()) {
            // From here the area comes from the loaded detail, not from the opener's flag that
            // chose the first request.
            code = api::downloadSecuritybackupFile(&image, connectSettings, clientData, sessionId, 0, 0, id, "preview",
                                                   nullptr);
        } else {
            code = api::download(&image, connectSettings, clientData, sessionId, 0, 0, id, "preview", 0);
        }
    }
    if (code != kOk) {
        endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        m_iGetFileDetailInfoWithImageErrorCode = code;
        return;
    }
    // The detail is handed over last, so the completion step never finds one from a failed or
    // cancelled load.
    if (!cancelled()) answer->detail = std::move(detail);
}

void QVDZARP0300WindowController::bwGetFileDetailInfoWithImage_RunWorkerCompleted(Answer& answer) {
    // The code is checked before the detail, as a failed load also leaves the detail null and
    // would otherwise end without a message.
    const int code = m_iGetFileDetailInfoWithImageErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // A detail that arrived is not shown when its image could not be had.
        if (!applyMyNumberErrorRule(code)) closeSelf(false);
        return;
    }
    // A cancelled load is not an error, so it ends quietly with nothing drawn.
    if (m_bGetFileDetailInfoWithImageCancellationPending || answer.detail == nullptr) return;
    // Taken over before dispScreen, which returns at once while this member is null.
    m_p_cFileData = std::move(answer.detail);
    dispImage(answer.image);
    dispScreen();
}

// ---- drawing ----------------------------------------------------------------------

void QVDZARP0300WindowController::dispImage(const BinaryData& image) {
    QPixmap picture;
    if (image.getBinary() != nullptr && image.getSize() > 0) {
        picture.loadFromData(reinterpret_cast<const uchar*>(image.getBinary()), static_cast<uint>(image.getSize()));
    }
    // Missing or undecodable bytes leave the pixmap null, so the image area stays blank and the
    // fields are still shown.
    picImage->setImage(picture);
}

void QVDZARP0300WindowController::dispScreen() {
    if (m_p_cFileData == nullptr) return;
    const FileData& item = *m_p_cFileData;
    // A missing name shows as an empty text.
    lblFileNameValue->setText(item.getFileName() != nullptr ? QString::fromUtf8(item.getFileName()) : QString());
    lblFileType->setText(kindTextOf(item));
    lblSaveTime->setText(saveTimeTextOf(item));
    lblFileSize->setText(sizeTextOf(item.getFileSize(), nullptr));

    // The folder the file lies in, as the client shows it. The openers hand
    // over no security-area folder lists: such a folder shows as the service
    // names it.
    QString folder = QVDCommon::convertFilePathToClientPath(&item, m_p_cLoginData, nullptr, nullptr).path;
    // Removes the last component: "/A/B/c.txt" becomes "/A/B" and "/c.txt" becomes an empty text.
    // A path that ends in a slash is left unchanged. Being static, the expression is built only
    // once.
    static const QRegularExpression lastComponent(QStringLiteral("/[^/]+$"));
    folder.replace(lastComponent, QString());
    lblFilePathValue->setText(folder);

    // The badges shown keep their order and take the last places.
    QVDImageView* const badges[] = {picShareBadge, picAttachBadge, picAutoDeleteBadge, picViewOnlyBadge};
    const BadgeFlags shown = badgesOf(item);
    // If only the attach and view-only badges are shown, they take slots 2 and 3 at x = 452 and
    // 476, next to the right edge.
    const auto places = badgeSlotsOf(shown);
    for (size_t i = 0; i < kBadgeCount; ++i) {
        badges[i]->setVisible(shown[i]);
        // A hidden badge needs no place, so its entry in places is not read.
        if (!shown[i]) continue;
        setWidgetFrame(badges[i],
                       QRectF(badgeSlots_[static_cast<size_t>(places[i])], QSizeF(kDetailBadgeSize, kDetailBadgeSize)));
    }

    // The four labels of the date column are shown or hidden together, so that no empty box stays
    // behind.
    QLabel* const dateRow[] = {lblAutoDeleteDateTitleBack, lblAutoDeleteDateTitle, lblAutoDeleteDateBack,
                               lblAutoDeleteDate};
    if (item.isAutoDelete()) {
        const DeletionDate date = deletionDateOf(item);
        lblAutoDeleteDate->setText(date.text);
        // The colour is set in both cases: the running-deletion colour when the date is marked
        // red, black otherwise.
        setLabelColour(lblAutoDeleteDate, date.red ? deletionRunningColour() : QColor(Qt::black));
        for (QLabel* label : dateRow) label->show();
    } else {
        // The tag row takes the date's room.
        for (QLabel* label : dateRow) label->hide();
        // Only the width changes; the left edge stays, so the box grows to the right into the
        // hidden date column. The narrow width is not set again, which fits a detail that is
        // loaded once.
        lblTag->resize(kWideTagTitleWidth, lblTag->height());
        lblTagValue->resize(kWideTagValueWidth, lblTagValue->height());
    }

    QStringList tags;
    for (int i = 0; i < item.getTagCount(); ++i) {
        const char* name = item.getTagData(i)->getTagName();
        // A tag without a name keeps its place as an empty entry: "a", no name and "b" give
        // "a,,b". A file without tags gives an empty text.
        tags << QString::fromUtf8(name != nullptr ? name : "");
    }
    lblTagValue->setText(tags.join(QLatin1Char(',')));
}

}  // namespace tenmori
