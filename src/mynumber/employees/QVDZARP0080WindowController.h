#pragma once

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "mynumber/MyNumberFileDownloads.h"
#include "mynumber/employees/QVDMyNumberPreviewHost.h"
#include "mynumber/employees/ReadOnlyRecordPage.h"

namespace tenmori {

class MyNumberEmployeeDetailData;
class MyNumberPersonBaseData;
class QVDButton;
struct SessionIds;
class QVDFamilyInputView;

// The delete confirmation: the stored record read-only (the number only as
// "登録済み"), the identity pictures downloaded a few at a time (the card
// picture never), a warning when related files are attached, and Delete,
// which deletes at once. Delete is enabled only once the record is shown;
// pictures still on their way when it is clicked fail quietly.
class QVDZARP0080WindowController : public QVDMyNumberPreviewHost {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 6;

    explicit QVDZARP0080WindowController(QObject* parent = nullptr);
    ~QVDZARP0080WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void btnBack_Click();
    void btnDelete_Click();
    void asyncMyNumberEmployeeDetail();
    void asyncDeleteMyNumberEmployee();

    bool isFinishedDelete() const { return isFinished(); }
    bool isRecordShown() const { return m_bRecordShown; }
    bool isRelationFile() const { return m_bIsRelationFile; }
    bool isBusy() const { return m_bDetailBusy || m_bDeleteBusy; }
    int requestCount() const { return m_iRequestCount; }
    int completeCount() const { return m_iCompleteCount; }
    QVDExWindowController* zarp0081Window() const { return m_p_cZARP0081Window.get(); }
    const mynumber::RecordPage& page() const { return page_; }
    const std::vector<QPointer<QVDZARP0060ImagesView>>& imageSlots() const { return relationContentViews; }
    const std::vector<QPointer<QVDFamilyInputView>>& familyViews() const { return familyViews_; }

    QVDButton* btnBack = nullptr;
    QVDButton* btnDelete = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Download;
    int dispScreen(const MyNumberEmployeeDetailData& employee);
    void dispImageSlots(const MyNumberPersonBaseData& person, QVDFamilyInputView* block);
    // A person's related files: counted (dispRelationFile), then one row each.
    void dispRelationFiles(const MyNumberPersonBaseData& person, QVDFamilyInputView* block);
    // Any related file of any person raises the warning that deleting the
    // record also releases them.
    void dispRelationFile(int64_t count);
    void dispFamilyBlock(const MyNumberEmployeeDetailData& employee, int index);
    void asyncDownloadIdentityFile(const QString& fileId, QVDZARP0060ImagesView* slot);
    void bwDownloadMyNumberFile_RunWorkerCompleted(Download& download);
    // Worker thread: deletes the record; its result code.
    int bwDeleteMyNumberEmployee_DoWork(const SessionIds& ids);
    void bwDeleteMyNumberEmployee_RunWorkerCompleted(int code);
    void openZARP0081Window();
    void closedZARP0081Window();

    mynumber::RecordPage page_;
    bool m_bDetailBusy = false;
    bool m_bDeleteBusy = false;
    bool m_bDeleteSent = false;  // a delete runs or went through: failing pictures stay quiet
    bool m_bRecordShown = false;
    bool m_bIsRelationFile = false;
    int m_iRequestCount = 0;
    int m_iCompleteCount = 0;
    mynumber::DownloadQueue m_downloads;
    ScreenSlot m_p_cZARP0081Window;
    std::vector<QPointer<QVDZARP0060ImagesView>> relationContentViews;
    std::vector<QPointer<QVDFamilyInputView>> familyViews_;
};

}  // namespace tenmori
