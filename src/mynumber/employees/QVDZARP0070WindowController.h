#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/SecretText.h"
#include "mynumber/MyNumberFileDownloads.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/employees/EmployeeEditHandOver.h"
#include "mynumber/employees/LinkComeback.h"
#include "mynumber/employees/QVDZARP0070FamilyInputView.h"
#include "mynumber/employees/QVDZARP0070ImagesView.h"
#include "mynumber/employees/QVDZARP0070RelationFileView.h"

class QButtonGroup;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class ClockTimer;
class FileData;
class MyNumberFileData;
class MyNumberEmployeeDetailData;
class MyNumberPersonBaseData;
class QVDButton;
class QVDComboBox;
class QVDLabel;
class QVDLink;
class QVDTextField;
class QVDTextView;
struct SessionIds;

// The employee input screen: an administrator edits one stored MyNumber
// record (the person's fields, the individual number kept, changed or set
// for the first time and shown on request, the attachments and related
// files) and goes on to the confirmation with Next. Opened by the employee
// list (46) or the detail (47) with the employee id; its own id is 48.
//
// Individual numbers live in SecretText fields only; the entry and a shown
// number are cleared when the screen closes. Stored identity pictures are
// downloaded a few at a time; Next waits for the last of them.
class QVDZARP0070WindowController : public QVDMyNumberWindowController,
                                    public QVDZARP0070ImagesViewDelegate,
                                    public QVDZARP0070RelationFileViewDelegate,
                                    public QVDZARP0070FamilyInputViewDelegate,
                                    public mynumber::inputform::NumberArea,
                                    public mynumber::inputform::AttachmentLists {
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 720;
    // Slots per person: the number slot and five identity slots.
    static constexpr int kMaxSlots = 6;
    static constexpr int kMaxIdentityFiles = kMaxSlots - 1;
    static constexpr int kMaxRelationFiles = 50;
    static constexpr int kMaxFamilyEntries = 10;
    // The masked number.
    static constexpr const char* kMaskedNumber = "************";
    // A link comes back this long after the preview it opened closed.
    static constexpr int kLinkReenableMs = mynumber::LinkComeback::kDelayMs;

    explicit QVDZARP0070WindowController(QObject* parent = nullptr);
    ~QVDZARP0070WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void setRequestId(const std::string& requestId, const std::string& employeeId) override;

    // ---- the record --------------------------------------------------------------
    // Loads the record; nothing while a load runs.
    void asyncMyNumberEmployeeDetail();
    bool isMyNumberEmployeeDetailBusy() const { return m_bGetMyNumberEmployeeDetailIsBusy; }
    int dispScreen(const MyNumberEmployeeDetailData& record);
    void updateLayout(const MyNumberEmployeeDetailData& record);
    // Whether the loaded record is on the form (false before and after a
    // failed load: only Back leaves the empty form then).
    bool isRecordShown() const { return recordShown_; }

    // ---- the individual number ---------------------------------------------------
    void btnShowEmployeeMyNumber_Click();
    // Fetches a stored number: the employee's (`family` null) or a family
    // member's. Nothing while a fetch runs.
    void asyncGetMyNumber(const QString& id, QWidget* family) override;
    bool isGetMyNumberBusy() const { return m_bGetMyNumberIsBusy; }
    // Change: the entry opens (focused when the user clicked); keep: it
    // closes and the typed number is dropped.
    void rdoMyNumberChangeOn_CheckedChanged(bool fromUser);
    void rdoMyNumberChangeOff_CheckedChanged();
    // Shows or hides the typed number in clear.
    void btnKojinNo_Click();
    bool isNumberShown() const { return numberShown_; }
    bool isChangeSelected() const;
    const SecretText& kojinNoInput() const { return kojinNoInput_; }
    const SecretText& employeeMyNumber() const { return employeeMyNumber_; }
    const SecretText& employeeMyNumber0060() const { return employeeMyNumber0060_; }
    const std::string& controlType() const { return controlType_; }
    const std::string& ifEmployeeId() const { return ifEmployeeId_; }

    // ---- family entries ----------------------------------------------------------
    // Adds an empty entry (at most ten); Next waits for its names.
    void btnAddFamilyInfo_Click();
    const std::vector<QVDZARP0070FamilyInputView*>& famillyContentViews() const { return famillyContentViews_; }
    // Asks 3241 and removes the entry; the later ones move up a number.
    void btnClose_Click(QVDZARP0070FamilyInputView* caller) override;
    void rdoMyNumberChangeOn_CheckedChanged(bool fromUser, QVDZARP0070FamilyInputView* instance) override;
    void rdoMyNumberChangeOff_CheckedChanged(QVDZARP0070FamilyInputView* instance) override;
    void btnKojinNo_Click(QVDZARP0070FamilyInputView* instance) override;
    void familyInputDidChange() override { updateNextButton(); }
    void openRelationPicker(QVDZARP0070FamilyInputView* caller, int64_t rows) override;

    // ---- Next and Back -----------------------------------------------------------
    // The required fields are filled and the family entries complete.
    bool isEnableBtnNextToComfirm();
    bool checkFamilyInfo() const;
    // Next: the checks, then the hand-over to the confirmation.
    void btnNextToConfirm_Click();
    // Every text field keeps its first line, trimmed.
    void inputTextBlankCheck();
    // Checks every value in order; the first failure is shown and its field
    // focused.
    bool checkInputValue();
    // Settles the numbers (change: the typed one; keep: the loaded one) and
    // hands the form to the confirmation.
    void createMyNumberEmployeeData();
    // The hand-over while the confirmation is open (null otherwise).
    std::shared_ptr<const mynumber::EmployeeHandOver> inteface0070Lists() const { return inteface0070Lists_; }
    // Next's enabled state: the required fields and no stored identity
    // picture still downloading.
    void updateNextButton();
    void btnBack_Click();
    // Stored identity downloads started while the form was filled and not
    // finished yet.
    int pendingDownloads() const { return pendingDownloads_; }

    // ---- slots, rows and previews ------------------------------------------------
    // Adds an empty slot to the employee's slots (nothing at six).
    void addQVDZARP0070ImagesView();
    void btnAddKakunin_Click() { addQVDZARP0070ImagesView(); }
    const std::vector<QVDZARP0070ImagesView*>& kakuninContentViews() const { return kakuninContentViews_; }
    const std::vector<QVDZARP0070RelationFileView*>& kanrenFilesContentViews() const {
        return kanrenFilesContentViews_;
    }
    // Loads the preview picture of a storage file into the slot that asked
    // the picker; nothing while a load runs.
    void asyncLoadImage(const FileData& file);
    bool isLoadImageBusy() const { return m_bLoadImageIsBusy; }

    void alertDrag_Drop(const QString& code, const QString& fileName) override;
    void btnDispToZARP0230_Click(QVDZARP0070ImagesView* view) override;
    // Opens the storage picker for related files (it knows how many the
    // person has).
    void btnAddKanrenFile_Click();
    void openPreviewWindow(QVDZARP0070ImagesView* view) override;
    void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0070ImagesView* view, int buttonNum) override;
    void corectionViewPosition(QVDZARP0070ImagesView* view) override;
    void setLinkEnable(QVDLink* link) override;
    void openPreviewWindow(const QString& fileServer, const QString& fileType, const QString& filepath,
                           const QString& fileId, const QString& moveType) override;
    void btnFileKaijyo_Click(QVDZARP0070RelationFileView* row) override;

    // ---- the storage pickers ------------------------------------------------------
    // The folder tree (70), the search (71) and the tag choice (72) hand the
    // user from one to the other through this screen; it keeps where browsing
    // stands and the search form between them.
    void openZARP0231Window(int requestType);
    void openZARP0232Window();
    // The chosen files as related rows (one row per file id) of a family
    // entry, or of the employee when `entry` is null.
    void addQVDZARP0070RelationFileView(QVDZARP0070FamilyInputView* entry);
    void setTableCount(int64_t count) { m_RelationFileCount = count; }
    int requestType() const { return m_iRequestType; }
    const QString& selectTag() const { return selectTag_; }
    const QVariantMap& searchParam() const { return searchParam_; }
    const FileData& keptBrowseLocation() const { return pZARP231_FileData_; }
    int keptRootFlag() const { return iZARP231_RootFlg_; }

    // The children shown now (null when none).
    QVDExWindowController* zarp0071Window() const { return m_p_cZARP0071Window.get(); }
    QVDExWindowController* previewWindow() const;

    // ---- outlets ------------------------------------------------------------------
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;
    QVDButton* btnAddFamilyInfo = nullptr;
    QScrollArea* svInputView = nullptr;
    QWidget* userInfoView = nullptr;
    QWidget* mailAddressView = nullptr;
    QWidget* addressView = nullptr;
    QWidget* birthdayView = nullptr;
    QWidget* relationInfoview = nullptr;
    QWidget* familyInfoView = nullptr;
    QWidget* familyAddView = nullptr;
    QLabel* lblControlType = nullptr;
    QVDTextField* txtControlNumber = nullptr;
    QWidget* departmentRow = nullptr;
    QLabel* lblDepartment = nullptr;
    QVDTextField* txtDepartment = nullptr;
    QLabel* lblDepartmentMsg = nullptr;
    QVDTextField* txtLastName = nullptr;
    QVDTextField* txtFirstName = nullptr;
    QVDTextField* txtLastNameKana = nullptr;
    QVDTextField* txtFirstNameKana = nullptr;
    QVDTextField* txtEmail = nullptr;
    QVDTextView* txtEmail2 = nullptr;
    QVDTextField* txtAddress = nullptr;
    QVDComboBox* comboBoxBirthYear = nullptr;
    QVDComboBox* comboBoxBirthMonth = nullptr;
    QVDComboBox* comboBoxBirthDay = nullptr;
    QLabel* lblFamilyCount = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct DetailAnswer;
    struct NumberAnswer;
    struct PictureAnswer;

    QWidget* buildUserInfo(QWidget* form);
    QWidget* buildMyNumber(QWidget* form);
    QWidget* buildMailAddress(QWidget* form);
    QWidget* buildBirthday(QWidget* form);
    QWidget* buildRelationInfo(QWidget* form);
    void bwMyNumberEmployeeDetail_DoWork(const std::string& employeeId, const std::string& requestId,
                                         const SessionIds& ids, DetailAnswer* answer);
    void bwMyNumberEmployeeDetail_RunWorkerCompleted(DetailAnswer& answer);
    void bwGetMyNumber_DoWork(const std::string& id, const char* idType, const SessionIds& ids, NumberAnswer* answer);
    void bwGetMyNumber_RunWorkerCompleted(NumberAnswer& answer);
    void bwDownloadMyNumberFile_RunWorkerCompleted(const PictureAnswer& answer);
    // Worker thread: the preview picture of the storage file chosen for a slot.
    void bwLoadImage_DoWork(const FileData& file, const SessionIds& ids, PictureAnswer* answer);
    void bwLoadImage_RunWorkerCompleted(const PictureAnswer& answer);
    void dispQVDZARP0070ImagesView(const MyNumberEmployeeDetailData& record);
    void dispQVDZARP0070RelationFileView(const MyNumberEmployeeDetailData& record, int64_t index);
    // Gives a placed slot the person's stored file for it (slot `placed`:
    // 0 the number file, else identity file placed - 1) and the next number
    // of the screen; identity pictures are downloaded at once.
    void placeStoredSlot(QVDZARP0070ImagesView* slot, const MyNumberPersonBaseData& person, int64_t placed);
    // "owner:path" of a stored related file.
    QString relationLabel(const MyNumberFileData& stored) const;
    // A new entry at the end, numbered after the others.
    QVDZARP0070FamilyInputView* addFamilyEntry();
    // Builds and places an empty entry: "未設定" with its number entry open,
    // two empty slots, the keyboard focus in its last name.
    QVDZARP0070FamilyInputView* addQVDZARP0070FamilyInputView();
    void dispQVDZARP0070FamilyInputView(const MyNumberEmployeeDetailData& record, int64_t index);
    void updateFamilyCount();
    std::unique_ptr<mynumber::PersonHandOver> employeeHandOver() const;
    static std::unique_ptr<mynumber::PersonHandOver> familyHandOver(const QVDZARP0070FamilyInputView& entry);
    void openZARP0071Window();
    void closedZARP0071Window();
    QVDZARP0070ImagesView* appendSlot();
    QVDZARP0070ImagesView* slotFor(int buttonNum, const QString& fileId) const;
    void setNumberShown(bool shown);
    void setKojinNoRevealed(bool revealed);
    void txtEmail2_textDidChange();
    void clearSecrets();
    void openViewer(MyNumberScreen screen, ScreenSlot& slot, const mynumber::PreviewTarget& target,
                    const QImage& picture);
    void closedPreviewWindow(ScreenSlot& slot, bool reenableLink);
    // A modal child (picker or preview): shown, recorded as the visible
    // child and run modally; when it closed, taken from its slot, or null
    // when this screen closed meanwhile or closes with it (form id 5).
    void showModalChild(QVDExWindowController& child);
    ScreenSlot takeModalChild(ScreenSlot& slot);
    // The storage picker: 0 for one picture of a slot, 1 for related files.
    void openZARP0230Window(int requestType, int64_t relationCount);
    void closedZARP0230Window();
    void closedZARP0231Window();
    void closedZARP0232Window();
    // What a picker closed with 48 hands back: related rows or the slot's picture.
    void takeChosenFiles(int pickerRequestType, const FileList& chosen);
    FileList* pickerManualBackupList() const;
    QVDZARP0070RelationFileView* appendRelationRow(const QString& label, bool linkEnabled, const QString& fileId,
                                                   const QString& fileType, const QString& previewMode);

    ScreenSlot m_p_cZARP0071Window;
    ScreenSlot m_p_cZARP0230Window;
    ScreenSlot m_p_cZARP0231Window;
    ScreenSlot m_p_cZARP0232Window;
    // The picker chain: what was asked for, what came back, where browsing
    // stands and the search form kept while the tags are chosen.
    int m_iRequestType = 1;
    int64_t m_RelationFileCount = 0;
    FileList m_pa_cSelectFileList;
    FileData pZARP231_FileData_;
    int iZARP231_RootFlg_ = 0;
    QString selectTag_;
    QVariantMap searchParam_;
    QStringList inputTagList_;
    ScreenSlot m_p_cZARP0280Window;
    ScreenSlot m_p_cZARP0290Window;
    ScreenSlot m_p_cZARP0300Window;
    std::string controlType_;
    std::string ifEmployeeId_;
    SecretText employeeMyNumber_;
    SecretText employeeMyNumber0060_;
    SecretText kojinNoInput_;
    bool numberShown_ = false;
    bool kojinNoRevealed_ = false;
    bool recordShown_ = false;
    QString m_p_cEmail2;
    // Every slot of the screen gets its own number; the order list finds a
    // slot by its number and stored file id.
    int nextButtonNum_ = 0;
    std::map<int, std::pair<QString, QPointer<QVDZARP0070ImagesView>>> m_p_cZARP0070OrderList;
    std::vector<QVDZARP0070ImagesView*> kakuninContentViews_;
    std::vector<QVDZARP0070RelationFileView*> kanrenFilesContentViews_;
    std::vector<QVDZARP0070FamilyInputView*> famillyContentViews_;
    QVBoxLayout* familyLayout_ = nullptr;
    QPointer<QVDZARP0070FamilyInputView> m_p_cZARP0070FamilyViewAddRelation;
    std::shared_ptr<const mynumber::EmployeeHandOver> inteface0070Lists_;
    int pendingDownloads_ = 0;
    mynumber::DownloadQueue downloads_;
    QPointer<QVDZARP0070ImagesView> m_p_cZARP0070View;
    mynumber::LinkComeback saveFBLink;
    std::atomic<bool> m_bGetMyNumberEmployeeDetailIsBusy{false};
    std::atomic<bool> m_bGetMyNumberIsBusy{false};
    std::atomic<bool> m_bLoadImageIsBusy{false};
};

}  // namespace tenmori
