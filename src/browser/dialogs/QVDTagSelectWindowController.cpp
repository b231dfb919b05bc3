/*
 * Shows an account's tags as a scrolling column of check boxes and hands back the ticked ones.
 * Loading the window starts a fetch through startWorker; its completion takes over the fetched
 * list, and dispTagList builds the rows from it. Row i, check box i and tag i of m_p_cTagList
 * share one index, and loadTagList reads the ticks back by that index, so list and check boxes
 * belong together. The busy, cancel and error fields sit in a shared TagWorker, which both the
 * window and the worker hold.
 */
#include "browser/dialogs/QVDTagSelectWindowController.h"

#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <string>
#include <unordered_set>

#include "api/ApiStorage.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 380;
const QColor kEvenRowColour(238, 247, 248);

}  // namespace

// What the worker hands to the completion.
struct QVDTagSelectWindowController::Fetched {
    // Stays null when the worker is cancelled before its request; the completion then keeps the
    // list it already has.
    std::unique_ptr<TagList> list;
};

// Both lists start as empty objects rather than null, so loadTagList and dispTagList can read them
// before a fetch or setSelectTagList.
QVDTagSelectWindowController::QVDTagSelectWindowController(QObject* parent)
    : QVDExWindowController(parent),
      m_p_cTagList(std::make_unique<TagList>()),
      selectedTagList(std::make_unique<TagList>()),
      m_tagWorker(std::make_shared<TagWorker>()) {}

QVDTagSelectWindowController::~QVDTagSelectWindowController() = default;

void QVDTagSelectWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    window->setFixedSize(kWidth, kHeight);

    picTagSelect = new QVDButton(window);
    picTagSelect->setText(QStringLiteral("タグ一覧"));
    picTagSelect->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    picTagSelect->setFocusPolicy(Qt::NoFocus);
    setWidgetFrame(picTagSelect, QRectF(0, kHeight - 40, kWidth, 40));

    pnlTagList = new QScrollArea(window);
    pnlTagList->setWidgetResizable(false);
    pnlTagList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows leave room for the scroller: it is always there, so the
    // document fits the view whether or not the rows fill it.
    pnlTagList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlTagList->setBackgroundRole(QPalette::Base);
    // The height is 380 - 40 - 66 - 12 = 262: the area spans y 66 to 328, which leaves 12 before
    // the header's frame at 340.
    setWidgetFrame(pnlTagList, QRectF(16, 66, kWidth - 32, kHeight - 40 - 66 - 12));

    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    // The two buttons sit evenly about the middle: this one spans x 34 to 152, the other 168 to
    // 286, each 34 from its side.
    setWidgetFrame(btnCancel, QRectF(kWidth / 2 - 126, 16, 118, 34));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    btnAddTag = new QVDButton(window);
    btnAddTag->setText(QStringLiteral("追加"));
    btnAddTag->setTitleColor(Qt::white);
    setWidgetFrame(btnAddTag, QRectF(kWidth / 2 + 8, 16, 118, 34));
    QObject::connect(btnAddTag, &QPushButton::clicked, this, [this] { btnAddTag_Click(); });
}

void QVDTagSelectWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    colours.setColor(QPalette::Window, Qt::white);
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);
    // Usable while the input dialog's modal run goes on, and above it.
    makeApplicationModal();
    topMost();

    picTagSelect->setNormalImage(imageNamed("bgTagSelectHeader"));
    picTagSelect->setTitleColor(Qt::white);
    btnAddTag->setNormalImage(imageNamed("imgButtonAddTag"));
    btnAddTag->setHoverImage(imageNamed("imgButtonAddTagOver"));
    btnAddTag->setHoverChanged(true);
    btnCancel->setNormalImage(imageNamed("imgButtonCancel"));
    btnCancel->setHoverImage(imageNamed("imgButtonCancelOver"));
    btnCancel->setHoverChanged(true);

    // No check boxes exist until the fetch has been shown, so adding before that closes the window
    // with loadTagList giving no tags.
    a_chkSelectList.clear();
    asyncLoadTagList();
}

void QVDTagSelectWindowController::windowWillClose() {
    // A fetch under way skips its request, or its completion finds the
    // window closed.
    if (m_tagWorker->busy.load()) m_tagWorker->cancellationPending = true;
    QVDExWindowController::windowWillClose();
}

// Null becomes an empty list, which spares dispTagList a null check. The ticks are set while the
// rows are built, so a list handed over after that changes nothing on screen.
void QVDTagSelectWindowController::setSelectTagList(std::unique_ptr<TagList> list) {
    selectedTagList = list != nullptr ? std::move(list) : std::make_unique<TagList>();
}

int QVDTagSelectWindowController::loadTagList(TagList* list) const {
    if (list == nullptr) return kErrBadArgument;
    // A failed or cancelled fetch can replace m_p_cTagList without new check boxes being built;
    // the smaller count keeps the index valid in both.
    const int count = std::min<int>(m_p_cTagList->getCount(), static_cast<int>(a_chkSelectList.size()));
    for (int i = 0; i < count; ++i) {
        const TagData* tag = m_p_cTagList->getTagData(i);
        if (!a_chkSelectList[i]->isChecked() || *tag->getTagName() == '\0') continue;
        // On a failure the tags appended so far stay in `list`; the caller gets the code and a
        // partial result.
        const int rc = list->addTagData(tag);
        if (rc != kOk) return rc;
    }
    return kOk;
}

void QVDTagSelectWindowController::btnAddTag_Click() {
    // Set before closing, so a closed handler that runs during closeSelf already reads the right
    // answer from isAdded().
    m_bAdded = true;
    closeSelf(false);
}

void QVDTagSelectWindowController::btnCancel_Click() {
    m_bAdded = false;
    closeSelf(false);
}

// ---- the fetch ---------------------------------------------------------------

void QVDTagSelectWindowController::asyncLoadTagList() {
    // One fetch at a time: a call while another is under way does nothing, so the flags reset
    // below belong to a single fetch.
    if (m_tagWorker->busy.load()) return;
    m_tagWorker->busy = true;
    m_tagWorker->cancellationPending = false;
    m_tagWorker->errorCode = kOk;

    // What the worker reads: copies, and the shared records that guard
    // themselves.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Copied before the worker starts, so the request never reads the window's own record. Without
    // client data the worker gets a default one.
    auto clientData = std::make_shared<ClientData>();
    if (m_p_cClientData != nullptr) clientData->copy(m_p_cClientData);
    // These two are passed as plain pointers, not copies, so the records must outlive the worker.
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    LoginData* loginData = m_p_cLoginData;
    // The work function captures this shared pointer instead of `this`, so its flags stay valid
    // even if the window goes first.
    const std::shared_ptr<TagWorker> worker = m_tagWorker;
    const auto fetched = std::make_shared<Fetched>();

    startWorker(
        [worker, fetched, ids, clientData, connectSettings, loginData] {
            // bwTag_DoWork
            if (worker->cancellationPending.load()) return;
            fetched->list = std::make_unique<TagList>();
            const int rc = api::getTagList(fetched->list.get(), connectSettings, clientData.get(),
                                           ids.sessionId.c_str(), "desc", "use_time");
            if (rc != kOk) {
                // The session is dealt with here on the worker; the completion only receives the
                // code and applies the error rule.
                endSessionAfter(rc, connectSettings, clientData.get(), loginData, ids);
                worker->errorCode = rc;
            }
        },
        [this, fetched] { bwTag_RunWorkerCompleted(fetched); });
}

// Takes the list over first, then looks at the code. `busy` is cleared at the end, so isTagBusy()
// stays true while the rows are built or the error rule runs.
void QVDTagSelectWindowController::bwTag_RunWorkerCompleted(const std::shared_ptr<Fetched>& fetched) {
    const int code = m_tagWorker->errorCode.load();
    if (fetched->list != nullptr) m_p_cTagList = std::move(fetched->list);
    if (code == kOk) {
        // Only a successful fetch looks at the cancel flag; an error goes to the error rule even
        // when a cancellation is pending.
        if (m_tagWorker->cancellationPending.load()) {
            closeSelf(false);
        } else {
            dispTagList();
        }
    } else {
        applyErrorRule(this, code);
    }
    m_tagWorker->busy = false;
    m_tagWorker->cancellationPending = false;
    m_tagWorker->errorCode = kOk;
}

// ---- the list ----------------------------------------------------------------

void QVDTagSelectWindowController::dispTagList() {
    // Held as std::string so that the lookup below compares the names' text and not their
    // addresses.
    std::unordered_set<std::string> selected;
    for (int i = 0; i < selectedTagList->getCount(); ++i) selected.insert(selectedTagList->getTagData(i)->getTagName());

    const int count = m_p_cTagList->getCount();
    const int documentWidth = pnlTagList->viewport()->width();
    // Never lower than the area itself: 3 tags need only 72 but get the area's 262, while 20 tags
    // get 480.
    const int documentHeight = std::max(kRowHeight * count, pnlTagList->height());
    auto* document = new QWidget();
    document->setFixedSize(documentWidth, documentHeight);
    document->setAutoFillBackground(true);
    QPalette colours = document->palette();
    colours.setColor(QPalette::Window, Qt::white);
    document->setPalette(colours);

    // The old check boxes belong to the old document, which setWidget deletes below, so their
    // pointers are dropped here.
    a_chkSelectList.clear();
    const int rowWidth = documentWidth - kScrollerWidth;
    for (int i = 0; i < count; ++i) {
        auto* row = new QVDPanel(document);
        row->setBordered(false);
        row->setBackgroundColor(i % 2 == 0 ? kEvenRowColour : QColor(Qt::white));
        // Row 0 has the greatest y and later rows count down: in a document 262 high the first
        // three rows lie at 238, 214 and 190.
        setWidgetFrame(row, QRectF(0, documentHeight - kRowHeight * (i + 1), rowWidth, kRowHeight));

        const char* name = m_p_cTagList->getTagData(i)->getTagName();
        auto* box = new QCheckBox(row);
        box->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        // "&" would mark a shortcut key: shown as typed instead.
        box->setText(QString::fromUtf8(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        setWidgetFrame(box, QRectF(0, (kRowHeight - kCheckBoxHeight) / 2, rowWidth, kCheckBoxHeight));
        box->setChecked(selected.count(name) != 0);
        a_chkSelectList.push_back(box);
    }
    // The scroll area takes ownership of the document and deletes the previous one together with
    // its rows.
    pnlTagList->setWidget(document);
    pnlTagList->verticalScrollBar()->setValue(0);
}

}  // namespace tenmori
