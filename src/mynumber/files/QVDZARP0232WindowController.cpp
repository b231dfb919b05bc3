/*
 * Fetches the account's tags on a worker and turns them into a scrolling list of checkboxes,
 * ticked beforehand from the names given to setSelectTagList. Loading the window starts the fetch;
 * its completion stores the tags and builds one row for each. The checkboxes and the stored tags
 * share one index, which loadTagList relies on to turn ticks back into tags. Both buttons close
 * with the same form id, so isAdded is what tells the opener which one was pressed.
 */
#include "mynumber/files/QVDZARP0232WindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "api/ApiStorage.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARP0232WindowController::QVDZARP0232WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {}

// The flag is shared with the worker's lambda, which holds its own reference to it, so the flag
// itself outlives this object.
QVDZARP0232WindowController::~QVDZARP0232WindowController() { cancel_->store(true); }

void QVDZARP0232WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* title = new QLabel(QStringLiteral("タグを選択してください。"), window);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    title->setGeometry(20, 14, kWidth - 40, 24);
    pnlTagList = new QScrollArea(window);
    // The list spans 46 to 356 from the top (420 - 110 = 310 high), which leaves a gap above the
    // buttons at 372.
    pnlTagList->setGeometry(20, 46, kWidth - 40, kHeight - 110);
    pnlTagList->setWidgetResizable(true);
    pnlTagList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    btnBack = mynumber::makeImageButton(window, QRectF(), "imgButtonBack", nullptr, "imgButtonBackOver");
    btnBack->setGeometry(20, kHeight - 48, imageNamed("imgButtonBack").width(), imageNamed("imgButtonBack").height());
    const QPixmap add = imageNamed("imgButtonAddTag");
    btnAddTag = mynumber::makeImageButton(window, QRectF(), "imgButtonAddTag", nullptr, "imgButtonAddTagOver");
    // Placed from the right edge by the picture's own width, so the button ends 20 pixels from the
    // border whatever the image size.
    btnAddTag->setGeometry(kWidth - 20 - add.width(), kHeight - 48, add.width(), add.height());
    connect(btnAddTag, &QVDButton::clicked, this, [this] { btnAddTag_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
}

void QVDZARP0232WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Until a load completes there are no checkboxes, and loadTagList then succeeds without adding
    // anything.
    a_chkSelectList.clear();
    asyncLoadTagList();
}

void QVDZARP0232WindowController::windowWillClose() {
    cancel_->store(true);
    QVDMyNumberWindowController::windowWillClose();
}

void QVDZARP0232WindowController::asyncLoadTagList() {
    // exchange tests and sets in one step, so a second call during a load returns without starting
    // another worker.
    if (m_bTagIsBusy.exchange(true)) return;
    // The session ids are copied before the worker starts, so it uses the session of this moment;
    // without login data they are empty.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    struct Answer {
        int code = kOk;
        TagList tags;
    };
    auto answer = std::make_shared<Answer>();
    auto cancel = cancel_;
    startWorker(
        [this, ids, answer, cancel] {
            // A load cancelled before it began makes no request. It also leaves the busy flag set,
            // so this object starts no further load.
            if (*cancel) return;
            answer->code = api::getTagList(&answer->tags, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                           "desc", "use_time");
            if (answer->code != kOk) {
                endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            }
            // Cleared on success and failure alike, and before the completion step: isTagBusy can
            // already be false while the rows are not built yet.
            m_bTagIsBusy = false;
        },
        // Skipped when the window closed meanwhile: a load cancelled by the
        // close leaves nothing more to do.
        [this, answer] { bwTag_RunWorkerCompleted(answer->code, answer->tags); });
}

void QVDZARP0232WindowController::bwTag_RunWorkerCompleted(int code, const TagList& tags) {
    if (isClosed()) return;
    if (code != kOk) {
        applyMyNumberErrorRule(code);
        return;
    }
    // Emptied first so that a repeated load replaces the tags instead of appending to them.
    m_p_cTagList.clear();
    for (int i = 0; i < tags.getCount(); ++i) m_p_cTagList.addTagData(tags.getTagData(i));
    dispTagList();
}

void QVDZARP0232WindowController::dispTagList() {
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The old pointers are dropped before setWidget below, because QScrollArea deletes its
    // previous content widget and the checkboxes with it.
    a_chkSelectList.clear();
    const QFont font = layoutFont(QStringLiteral("Lucida Grande"), 12, false);
    for (int i = 0; i < m_p_cTagList.getCount(); ++i) {
        const TagData* tag = m_p_cTagList.getTagData(i);
        // A missing tag still gets a row with an empty name. Skipping it would shift the later
        // checkboxes against their tags.
        const QString name = tag != nullptr ? QString::fromUtf8(tag->getTagName()) : QString();
        auto* row = new QWidget;
        row->setFixedHeight(kRowHeight);
        row->setAutoFillBackground(true);
        QPalette colours = row->palette();
        colours.setColor(QPalette::Window, mynumber::rowColour(i));
        row->setPalette(colours);
        auto* check = new QCheckBox(name, row);
        check->setFont(font);
        // Centred in the row: (24 - 18) / 2 gives 3 pixels above and below the box.
        check->setGeometry(6, (kRowHeight - 18) / 2, pnlTagList->viewport()->width() - 12, 18);
        // The match is by name, so tags with equal names are ticked together.
        check->setChecked(selectedTagList_.contains(name));
        layout->addWidget(row);
        a_chkSelectList.push_back(check);
    }
    // The stretch takes the spare height, which keeps a short list at the top.
    layout->addStretch(1);
    pnlTagList->setWidget(rows);
    pnlTagList->verticalScrollBar()->setValue(0);
}

// Adds the ticked tags to the caller's list, which is not cleared first. The first failing add
// ends the loop with its code, and the tags added before it stay in the list.
int QVDZARP0232WindowController::loadTagList(TagList* tags) const {
    if (tags == nullptr) return kErrBadArgument;
    for (size_t i = 0; i < a_chkSelectList.size(); ++i) {
        const TagData* tag = m_p_cTagList.getTagData(static_cast<int>(i));
        // Index i is valid for both lists because dispTagList creates exactly one checkbox per
        // stored tag. Tags with an empty name are passed over even when ticked.
        if (tag == nullptr || !a_chkSelectList[i]->isChecked() || *tag->getTagName() == '\0') continue;
        const int code = tags->addTagData(tag);
        if (code != kOk) return code;
    }
    return kOk;
}

void QVDZARP0232WindowController::btnAddTag_Click() {
    // Set before closing, so the answer is in place by the time the opener learns of the close.
    m_bAdded = true;
    closeSelf(true, mynumber::kFormPickerSearch);
}

void QVDZARP0232WindowController::btnBack_Click() {
    m_bAdded = false;
    closeSelf(true, mynumber::kFormPickerSearch);
}

}  // namespace tenmori
