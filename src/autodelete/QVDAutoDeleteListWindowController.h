#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ui/QVDExWindowController.h"

class QLabel;
class QScrollArea;

namespace tenmori {

class BinaryData;
class FileList;
class QVDButton;
class QVDLabel;
class QVDPanel;
struct SessionIds;

// The auto-delete status list: the folders and files the service deletes
// automatically, by the four kinds of rule (tabs), 200 rows a page up to
// 1000, a folder of a folder rule opened to its files. The list goes out as
// a CSV into the storage (the destination screens of the auto-delete table)
// or as a ZIP saved where the user chooses. Not modal; closes with 0 (Cancel
// at the top level, a failed fetch) or 5.
class QVDAutoDeleteListWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDAutoDeleteListWindowController(QObject* parent = nullptr);
    ~QVDAutoDeleteListWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void activateSelf() override;

    // ---- handlers ------------------------------------------------------------------
    void btnAutoDeleteType_Click(char type);
    void btnCancel_Click();
    void btnListPrev_Click();
    void btnListNext_Click();
    void btnFileNameIcon_Click(QVDButton* button);
    void btnCSVType1_Click();
    void btnCSVType2_Click();

    int dispAutoDeleteList();

    // ---- state, for the tests -----------------------------------------------------------
    char autoDeleteType() const { return m_chAutoDeleteType; }
    int page() const { return m_iPage; }
    int64_t resultAllCount() const { return m_llResultAllCount; }
    const std::string& openFolderId() const { return m_p_sFileId; }
    bool isListBusy() const { return listBusy_; }
    bool isZipBusy() const { return zipBusy_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The row's panel, its icon button and its cells (0 name, 1 location,
    // 2 save time, 3 count start, 4 deletion date, 5 days left).
    QVDPanel* rowPanel(int row) const;
    QVDButton* rowIcon(int row) const;
    QVDLabel* rowCell(int row, int column) const;
    // The destination chosen on the CSV destination screen.
    const QString& saveDestFileId() const { return saveDestFileId_; }
    const QString& saveDestFilePath() const { return saveDestFilePath_; }

    // ---- outlets ---------------------------------------------------------------------
    QVDButton* btnAutoDeleteType[4] = {};
    QVDButton* btnCSVType1 = nullptr;
    QVDButton* btnCSVType2 = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnListPrev = nullptr;
    QVDButton* btnListNext = nullptr;
    QLabel* lblMessage1 = nullptr;
    QLabel* lblMessage2 = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* lblHeaderFileName = nullptr;
    QLabel* lblHeaderFilePath = nullptr;
    QLabel* lblHeaderSaveTime = nullptr;
    QLabel* lblHeaderCountStartDate = nullptr;
    QLabel* lblHeaderDeleteDate = nullptr;
    QLabel* lblHeaderDays = nullptr;
    QScrollArea* pnlHistoryList = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct ListAnswer;
    struct ZipAnswer;
    struct ThumbState;
    struct ThumbSlots;
    struct Row {
        QVDPanel* panel = nullptr;
        QVDButton* icon = nullptr;
        std::vector<QVDLabel*> cells;
    };
    struct ThumbRequest {
        int row = 0;
        std::string fileId;
        std::string thumbUrl;
        bool securityArea = false;
    };

    void asyncGetAutoDeleteList();
    void bwGetAutoDeleteList_DoWork(ListAnswer* answer, const SessionIds& ids);
    void bwGetAutoDeleteList_RunWorkerCompleted(const std::shared_ptr<ListAnswer>& answer);
    // One fetch per file row of the page.
    void asyncGetThumb(std::vector<ThumbRequest> requests);
    void bwGetThumb_DoWork(const std::shared_ptr<ThumbState>& state, const ThumbRequest& request, const SessionIds& ids,
                           int limit);
    void bwGetThumb_ProgressChanged(const std::shared_ptr<ThumbState>& state, int row, const QByteArray& bytes);
    void bwGetThumb_RunWorkerCompleted(int code);
    void checkDounLoard();
    void asyncAuto_deleteOutputZIP();
    void bwAuto_deleteOutputZIP_DoWork(ZipAnswer* answer, const SessionIds& ids);
    // Writes the downloaded archive unchanged to the chosen path (atomically,
    // over a file of that name), on the worker: 0 or the write's failure,
    // which the completion shows as the progress window's end state.
    static int downloadAuto_deleteCsvCompleted(const BinaryData& data, const ZipAnswer& answer);
    void bwOutputZIPAuto_delete_RunWorkerCompleted(const std::shared_ptr<ZipAnswer>& answer);
    void changeAutoDeleteTypeButton(char oldType, char newType);
    void changeMessage(const QString& loginId = QString(), const QString& serverPath = QString());
    void resetView();
    void openZARN0140Window();
    void closedZARN0140Window();
    void openZARN0150Window();
    void closedZARN0150Window();
    // Closes the screen on a session end reported by a child or a worker.
    void closeForSessionEnd();

    char m_chAutoDeleteType = '0';
    int m_iPage = 1;
    std::unique_ptr<FileList> m_p_cFileList;
    int64_t m_llResultAllCount = 0;
    std::string m_p_sFileId;
    std::vector<Row> rows_;
    std::shared_ptr<ThumbState> thumbs_;
    std::shared_ptr<ThumbSlots> thumbSlots_;
    std::atomic<bool> listBusy_{false};
    std::atomic<bool> listCancel_{false};
    std::atomic<bool> zipBusy_{false};
    std::shared_ptr<std::atomic<bool>> sessionEnded_;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0140Window;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0150Window;
    bool isChangeDest_ = false;
    QString saveDestFileId_;
    QString saveDestFilePath_;
};

}  // namespace tenmori
