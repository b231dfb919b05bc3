#pragma once

#include <memory>

#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/SyncFolderMember.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QRadioButton;
class QScrollArea;

namespace tenmori {

class FileData;
class QVDButton;
class QVDTextField;
class QVDTextView;
class QVDZARM0101WindowController;
class QVDZARM0200WindowController;
class QVDZARM0210WindowController;
class SyncFolderMemberListView;
class SyncFolderSettingData;

// Creation of a sync folder (an administrator's screen, opened modally by
// the storage browser): the name, an optional capacity limit in MB, a
// message and the members, the logged-in user first. It sends nothing
// itself: Next hands a request record to the confirmation, which creates
// the folder and reads it back; this screen then reports the new folder
// (addFileData, its parent attached) to the browser.
//
// The change screen derives from it.
class QVDZARM0100WindowController : public QVDExWindowController, public QVDSyncFolderMemberListItemViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 255;
    static constexpr int kMaxMessageLength = 200;
    static constexpr int kMaxCapacityDigits = 9;

    explicit QVDZARM0100WindowController(QObject* parent = nullptr);
    ~QVDZARM0100WindowController() override;

    // The folder the browser lists: where the new folder goes (a copy).
    void setParentFileData(const FileData* parent);
    const FileData* parentFileData() const { return parentFileData_.get(); }
    // The new folder after a creation (its parent attached); null otherwise.
    std::shared_ptr<const FileData> addFileData() const { return addFileData_; }
    // A folder was created whose record could not be read: the browser
    // lists its folder again instead.
    bool createdWithoutRecord() const { return createdWithoutRecord_; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void activateSelf() override;

    virtual void initSelectedMemberList();
    // Adds the members a member-entry screen handed back.
    void updateMemberList(const SyncFolderMemberList& added);
    void dispMemberList();
    void showInputLimitCapacityLayout(bool limited);
    void changeDeleteList(QVDSyncFolderMemberListItemView* row);
    void guardInputDigital();
    bool isEnableBtnNext() const;
    bool canAddMemberList();
    bool checkInputValue();
    std::unique_ptr<SyncFolderSettingData> createSyncFolderSettingData() const;

    void didChangeSelectStatus(QVDSyncFolderMemberListItemView* row) override;

    // ---- handlers -----------------------------------------------------------
    void controlTextDidChange(QObject* control);
    void controlTextDidEndEditing(QObject* control);
    void radioBtnLimit_Click();
    void radioBtnNoLimit_Click();
    void btnRegisterNew_Click();
    void btnSelectFromHistory_Click();
    void btnDelete_Click();
    void btnCancel_Click();
    virtual void btnNext_Click();

    // ---- state ----------------------------------------------------------------
    const SyncFolderMemberList& selectedMemberList() const { return m_p_cSelectedMemberlist; }
    const SyncFolderMemberList& deleteMemberList() const { return m_p_cDeleteMemberlist; }
    bool isLimitCapacityShown() const;
    // The open children (null when none).
    QVDZARM0101WindowController* confirmationScreen() const { return m_p_cZARM0101Window.get(); }
    QVDZARM0200WindowController* memberEntryScreen() const { return m_p_cZARM0200Window.get(); }
    QVDZARM0210WindowController* memberHistoryScreen() const { return m_p_cZARM0210Window.get(); }

    // ---- outlets --------------------------------------------------------------
    QLabel* lblScreenTitle = nullptr;
    QLabel* lblTipMessage = nullptr;
    QLabel* iconAttention = nullptr;
    QScrollArea* svInputView = nullptr;
    QVDTextField* txtSyncFolderName = nullptr;
    QRadioButton* radioBtnLimit = nullptr;
    QRadioButton* radioBtnNoLimit = nullptr;
    QWidget* cvlimitVolumeInputView = nullptr;
    QVDTextField* txtUsedCapacity = nullptr;
    QVDTextView* txtMessage = nullptr;
    SyncFolderMemberListView* svMemberList = nullptr;
    QVDButton* btnRegisterNew = nullptr;
    QVDButton* btnSelectFromHistory = nullptr;
    QVDButton* btnDelete = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    // The background of a member row that is not marked.
    static QColor rowColor(int index, const SyncFolderMember& member);
    // Shows the confirmation for the request record.
    virtual void openZARM0101Window();
    virtual void closedZARM0101Window();
    // Hands the record to a new confirmation of that key (its closing comes
    // to closedZARM0101Window), hides this screen.
    void openConfirmation(int key, const SyncFolderSettingData& setting);
    void openZARM0200Window();
    void closedZARM0200Window();
    void openZARM0210Window();
    void closedZARM0210Window();
    // Places the form's controls for the capacity field shown or hidden.
    void layoutForm(bool limitShown);
    void updateBtnNext();
    void scrollFormToTop();

    SyncFolderMemberList m_p_cSelectedMemberlist;
    SyncFolderMemberList m_p_cDeleteMemberlist;
    std::shared_ptr<QVDZARM0101WindowController> m_p_cZARM0101Window;
    std::shared_ptr<QVDZARM0200WindowController> m_p_cZARM0200Window;
    std::shared_ptr<QVDZARM0210WindowController> m_p_cZARM0210Window;
    std::shared_ptr<const FileData> parentFileData_;
    std::shared_ptr<const FileData> addFileData_;
    bool createdWithoutRecord_ = false;

private:
    template <class Entry>
    void openMemberEntry(std::shared_ptr<Entry>& field, int key, void (QVDZARM0100WindowController::*closed)());
    template <class Entry>
    void closedMemberEntry(std::shared_ptr<Entry>& field);

    QWidget* form_ = nullptr;
    QList<QWidget*> belowCapacity_;
    QList<int> belowCapacityTops_;
};

}  // namespace tenmori
