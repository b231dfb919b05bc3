#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SecretText.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/employees/QVDZARP0060FamilyInputView.h"
#include "mynumber/employees/ReadOnlyRecordPage.h"

class QScrollArea;

namespace tenmori {

class ClockTimer;
class MyNumberEmployeeDetailData;
class MyNumberFileData;
class MyNumberPersonBaseData;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class QVDZARP0060RemandView;
class TransferPool;
struct SessionIds;

// One employee's (or sole proprietor's) MyNumber record as the service
// holds it. Opened from the employee list (transition 46: read-only, with
// Edit and Delete) or from a collection request's detail (transition 55: the
// approval view with its warning and Approve, Remand and Deny).
//
// The identity documents of the employee and the family download by
// themselves while the screen fills, on a pool of the account's parallel
// transfer count; the status buttons wait until every one of them has
// arrived or failed. Card images download when the user asks, numbers are
// fetched when the user asks and are wiped again when masked or when the
// screen closes. Returning from the remand screen reloads only the status and
// the remand block.
class QVDZARP0060WindowController : public QVDMyNumberWindowController, public QVDZARP0060FamilyInputViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 700;

    explicit QVDZARP0060WindowController(QObject* parent = nullptr);
    ~QVDZARP0060WindowController() override;

    // The request detail hands its title (passed on to the remand screen).
    void setTitle(const std::string& title, const std::string& requestId, const std::string& employeeId);
    const std::string& title() const { return m_p_cTitle; }

    void windowDidLoad() override;
    void showSelf() override;
    void windowWillClose() override;

    void updateLayout();
    void statusButtonUpdate();

    void btnBack_Click();
    void btnApproved_Click();
    void btnDeny_Click();
    void btnRemand_Click();
    void btnEdit_Click();
    void btnDelete_Click();
    void btnShowEmployeeMyNumber_Click();

    void asyncMyNumberEmployeeDetail();
    void asyncSetMyNumberEmployeeStatus(const char* status);
    bool isLoading() const { return m_bGetMyNumberEmployeeDetailIsBusy; }

    // ---- attachments, numbers and viewers ------------------------------------------
    void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view, int buttonNum) override;
    void asyncGetMyNumber(const QString& familyId, QVDZARP0060FamilyInputView* block) override;
    void openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                           const QString& filepath, const QVariantMap& fileInfo, const QString& moveType) override;
    void setLinkEnable(QVDLink* link) override;
    void openRelationPreview(const QString& fileType, const QString& filepath, const QVariantMap& fileInfo) override;

    // ---- what the screen shows -------------------------------------------------------
    bool isFromZARP0110() const { return m_bIsFromZARP0110; }
    const std::string& employeeStatus() const { return m_sEmployeeStatus; }
    bool isFinishedChange() const { return isFinished(); }
    bool isRecordShown() const { return m_bRecordShown; }
    int requestCount() const { return m_iRequestCount; }
    int completeCount() const { return m_iCompleteCount; }
    bool isEmployeeMyNumberShown() const { return m_employeeMyNumber.present(); }
    // An image slot holding a file, under its number on the screen.
    struct RegisteredSlot {
        int number;
        QString fileId;
        QPointer<QVDZARP0060ImagesView> view;
    };
    std::vector<RegisteredSlot> registeredSlots() const;
    const std::vector<QPointer<QVDZARP0060ImagesView>>& imageSlots() const { return relationContentViews; }
    const std::vector<QPointer<QVDZARP0060RelationFileView>>& relationFileViews() const {
        return relationFilesContentViews;
    }
    const std::vector<QPointer<QVDZARP0060FamilyInputView>>& familyViews() const { return famillyContentViews; }
    int remandViewCount() const;
    QVDZARP0060RemandView* remandView() const;
    QScrollArea* inputScrollView() const { return svInputView; }

    // ---- outlets ------------------------------------------------------------
    QScrollArea* svInputView = nullptr;
    QWidget* svRelationView = nullptr;
    QWidget* svRelationFilesView = nullptr;
    QWidget* familyInfoView = nullptr;
    QVDImageView* iconWaring = nullptr;
    QVDLabel* txtWarningMsg = nullptr;
    QVDLabel* lblControlType = nullptr;
    QVDLabel* lblControlNumber = nullptr;
    QVDLabel* lblDepartment = nullptr;
    QVDLabel* lblDepartmentTitle = nullptr;
    QVDLabel* lblName = nullptr;
    QVDLabel* lblKanaName = nullptr;
    QVDLabel* lblEmployeeMyNumber = nullptr;
    QVDLabel* lblMyNumberTitle = nullptr;
    QVDLabel* lblMailAddress = nullptr;
    QVDLabel* lblAddress = nullptr;
    QVDLabel* lblBirthDay = nullptr;
    QVDLabel* lblFamilyCount = nullptr;
    QVDButton* btnShowEmployeeMyNumber = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnApproved = nullptr;
    QVDButton* btnRemand = nullptr;
    QVDButton* btnDeny = nullptr;
    QVDButton* btnEdit = nullptr;
    QVDButton* btnDelete = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct DetailAnswer;
    struct Download;
    void bwMyNumberEmployeeDetail_DoWork(const SessionIds& ids, DetailAnswer* answer);
    void bwMyNumberEmployeeDetail_RunWorkerCompleted(DetailAnswer& answer);
    // Worker thread: approves ("1") or denies ("2") the record.
    void bwSetMyNumberEmployeeStatus_DoWork(const SessionIds& ids, const std::string& decision);
    void bwSetMyNumberEmployeeStatus_RunWorkerCompleted();
    void bwDownloadMyNumberFile_RunWorkerCompleted(Download& download);
    void bwGetMyNumber_RunWorkerCompleted(int code);

    int dispScreen(const MyNumberEmployeeDetailData& employee);
    void clearScreen();
    void dispImageColumn(const MyNumberPersonBaseData& person, QVDZARP0060FamilyInputView* block);
    void dispRelationFiles(const MyNumberPersonBaseData& person, QVDZARP0060FamilyInputView* block);
    void dispQVDZARP0060FamilyInputView(const MyNumberEmployeeDetailData& employee, int index);
    void dispQVDZARP0060RemandView(const QString& date, const QString& reason);
    void removeRemandViews();
    void registerSlot(int number, const QString& fileId, QVDZARP0060ImagesView* view);
    QVDZARP0060ImagesView* findSlot(int number, const QString& fileId) const;
    void maskEmployeeMyNumber();
    void setActionButtonsEnabled(bool enabled);

    void openZARP0070Window();
    void openZARP0080Window();
    void openZARP0270Window();
    void closedZARP0070Window();
    void closedZARP0080Window();
    void closedZARP0270Window();
    void closedViewer(ScreenSlot& slot, bool reenableLink);
    void runViewer(ScreenSlot& slot, MyNumberScreen screen, bool reenableLink,
                   const std::function<void(QVDExWindowController&)>& prepare);

    std::string m_p_cTitle;
    bool m_bIsFromZARP0110 = false;
    std::string m_sEmployeeStatus;
    bool m_bHasEmployeeMyNumber = false;
    SecretText m_employeeMyNumber;
    bool isPreviewBack = false;
    bool isRemandBack = false;
    bool m_bRecordShown = false;
    bool m_bFilled = false;
    int imageCnt = 0;
    int m_iRequestCount = 0;
    int m_iCompleteCount = 0;

    // slot number -> (file id -> slot)
    std::map<int, std::map<QString, QPointer<QVDZARP0060ImagesView>>> m_p_cZARP0060OrderList;
    std::vector<QPointer<QVDZARP0060ImagesView>> relationContentViews;
    std::vector<QPointer<QVDZARP0060RelationFileView>> relationFilesContentViews;
    std::vector<QPointer<QVDZARP0060FamilyInputView>> famillyContentViews;
    QPointer<QVDZARP0060RemandView> m_remandView;
    mynumber::RecordPage page_;
    QWidget* m_departmentValueRow = nullptr;

    QPointer<QVDZARP0060FamilyInputView> m_p_cZARP0060FamilyView;
    QPointer<QVDLink> saveFBLink;
    std::unique_ptr<ClockTimer> m_linkTimer;

    // The downloads' threads; made with the first record, at least one.
    std::shared_ptr<TransferPool> m_downloadPool;
    int m_iTransferCount = 1;
    std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);

    std::atomic<bool> m_bGetMyNumberEmployeeDetailIsBusy{false};
    std::atomic<int> m_iGetMyNumberEmployeeDetailErrorCode{0};
    std::atomic<bool> m_bSetMyNumberEmployeeStatusIsBusy{false};
    std::atomic<int> m_iSetMyNumberEmployeeStatusErrorCode{0};
    std::atomic<bool> m_bGetMyNumberIsBusy{false};

    ScreenSlot m_p_cZARP0070Window;
    ScreenSlot m_p_cZARP0080Window;
    ScreenSlot m_p_cZARP0270Window;
    ScreenSlot m_p_cZARP0280Window;
    ScreenSlot m_p_cZARP0290Window;
    ScreenSlot m_p_cZARP0300Window;
};

}  // namespace tenmori
