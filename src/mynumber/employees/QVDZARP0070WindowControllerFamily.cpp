// The employee input screen's family entries: filled from the record, added
// empty, removed with the later ones renumbered, and their number areas.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"

namespace tenmori {

// Both ways of adding a family entry come through here: the one filled from the record and the one
// from the add button. It sets no limit itself, so callers that act on a click must test
// kMaxFamilyEntries first. The caller then runs setUpStored or setUpNew on the result.
QVDZARP0070FamilyInputView* QVDZARP0070WindowController::addFamilyEntry() {
    auto* entry = new QVDZARP0070FamilyInputView;
    entry->setDelegate(this, this, this);
    famillyContentViews_.push_back(entry);
    // The entry is already in the list, so its size is the 1-based order: the third entry gets 3.
    entry->setFamilyOrder(static_cast<unsigned>(famillyContentViews_.size()));
    familyLayout_->addWidget(entry);
    updateFamilyCount();
    return entry;
}

void QVDZARP0070WindowController::updateFamilyCount() {
    lblFamilyCount->setText(QString::number(famillyContentViews_.size()));
    // Adding needs control type "0" and a free place, so this has to run again after each change
    // to the list.
    btnAddFamilyInfo->setEnabled(controlType_ == "0" &&
                                 static_cast<int>(famillyContentViews_.size()) < kMaxFamilyEntries);
}

// A missing record entry adds nothing. Otherwise the fields come first, then the related files,
// then the image slots, which placeStoredSlot fills and starts downloading.
void QVDZARP0070WindowController::dispQVDZARP0070FamilyInputView(const MyNumberEmployeeDetailData& record,
                                                                 int64_t index) {
    const MyNumberEmployeeFamilyData* member = record.getFamilyData(index);
    if (member == nullptr) return;
    QVDZARP0070FamilyInputView* entry = addFamilyEntry();
    entry->setUpStored(*member);
    for (int64_t i = 0; i < member->getRelationFileDataCount(); ++i) {
        const MyNumberFileData* stored = member->getRelationFileData(i);
        entry->dispQVDZARP0070RelationFileView(
            relationLabel(*stored), *stored->getFileIdPath() != '\0', QString::fromUtf8(stored->getFileId()),
            QString::fromUtf8(stored->getFolderFlg()), QString::fromUtf8(stored->getPreviewSupportFile()));
    }
    // The number slot, then one slot per identity file (at least one).
    const int64_t identityFiles = member->getIdentityFileDataCount();
    // With no identity file this gives max(0, 1) + 1 = 2 slots, with three files 4, and kMaxSlots
    // caps the result. Slot 0 takes the number file and slot n takes identity file n - 1.
    const int64_t slotCount = std::min<int64_t>(std::max<int64_t>(identityFiles, 1) + 1, kMaxSlots);
    for (int64_t placed = 0; placed < slotCount; ++placed) {
        if (QVDZARP0070ImagesView* slot = entry->appendSlot()) placeStoredSlot(slot, *member, placed);
    }
    entry->svKakuninView->verticalScrollBar()->setValue(0);
    entry->btnAddKakunin->setEnabled(identityFiles < kMaxIdentityFiles &&
                                     static_cast<int>(entry->kakuninContentViews().size()) < kMaxSlots);
}

void QVDZARP0070WindowController::btnAddFamilyInfo_Click() {
    if (static_cast<int>(famillyContentViews_.size()) >= kMaxFamilyEntries) return;
    addQVDZARP0070FamilyInputView();
    // The new entry's names are empty.
    btnNext->setEnabled(false);
}

// Focus is set at once and again from the event loop, because the scroll area can bring the entry
// into view only after the layout has placed it. The timer is bound to the entry, which may be
// removed before it fires.
QVDZARP0070FamilyInputView* QVDZARP0070WindowController::addQVDZARP0070FamilyInputView() {
    QVDZARP0070FamilyInputView* entry = addFamilyEntry();
    entry->setUpNew();
    QPointer<QVDZARP0070FamilyInputView> added = entry;
    QTimer::singleShot(0, entry, [this, added] {
        if (added == nullptr) return;
        svInputView->ensureWidgetVisible(added);
        added->txtLastName->setFocus(Qt::OtherFocusReason);
    });
    entry->txtLastName->setFocus(Qt::OtherFocusReason);
    return entry;
}

// An unknown caller or a refused question changes nothing. The title bytes stay in a local because
// formatErrorMessage receives only a pointer to them.
void QVDZARP0070WindowController::btnClose_Click(QVDZARP0070FamilyInputView* caller) {
    auto it = std::find(famillyContentViews_.begin(), famillyContentViews_.end(), caller);
    if (it == famillyContentViews_.end()) return;
    const QByteArray title = caller->familyTitle().toUtf8();
    std::string question;
    formatErrorMessage(&question, tenmori::kAskRemoveFamilyEntry, title.constData());
    if (!QVDCommon::displayWarningConfirm(QString::fromStdString(question))) return;
    // The entry leaves the list before it is destroyed, so the loops over the family no longer
    // reach it. deleteLater postpones the destruction to the event loop, which is why the secrets
    // are cleared here and not left to it.
    famillyContentViews_.erase(it);
    caller->clearSecrets();
    caller->hide();
    caller->deleteLater();
    // A picker opened for this entry would otherwise leave a pointer to a deleted view.
    if (m_p_cZARP0070FamilyViewAddRelation == caller) m_p_cZARP0070FamilyViewAddRelation = nullptr;
    unsigned order = 1;
    // Removing 2 from entries 1, 2, 3 leaves 1 and 3, which become 1 and 2.
    for (QVDZARP0070FamilyInputView* entry : famillyContentViews_) entry->setFamilyOrder(order++);
    updateFamilyCount();
    updateNextButton();
}

// An empty family counts as complete; the first incomplete entry ends the check.
bool QVDZARP0070WindowController::checkFamilyInfo() const {
    for (const QVDZARP0070FamilyInputView* entry : famillyContentViews_) {
        if (!entry->isCompletedMustItems()) return false;
    }
    return true;
}

void QVDZARP0070WindowController::rdoMyNumberChangeOn_CheckedChanged(bool fromUser,
                                                                     QVDZARP0070FamilyInputView* instance) {
    instance->openNumberEntry(fromUser);
}

void QVDZARP0070WindowController::rdoMyNumberChangeOff_CheckedChanged(QVDZARP0070FamilyInputView* instance) {
    instance->closeNumberEntry();
    updateNextButton();
}

void QVDZARP0070WindowController::btnKojinNo_Click(QVDZARP0070FamilyInputView* instance) {
    instance->setKojinNoRevealed(!instance->isKojinNoRevealed());
}

void QVDZARP0070WindowController::openRelationPicker(QVDZARP0070FamilyInputView* caller, int64_t rows) {
    // The picker's choice goes to the entry that asked.
    m_p_cZARP0070FamilyViewAddRelation = caller;
    openZARP0230Window(1, rows);
}

}  // namespace tenmori
