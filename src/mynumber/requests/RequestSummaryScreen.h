#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/RequestTargetTable.h"

class QLabel;
class QPlainTextEdit;

namespace tenmori {

class QVDButton;
struct SessionIds;

// The base of the request screens that show a request read-only before
// they send something: the new request's and the edit's confirmations and
// the cancellation. Title, the purpose's first line with a button that
// shows the whole purpose in the target list's place, the period, the
// comment, the targets page by page, Back and the screen's one action.
class RequestSummaryScreen : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 640;

    // What the header shows (texts as handed over or loaded).
    struct Summary {
        std::string title;
        std::string purpose;
        std::string start;
        std::string end;
        std::string comment;
    };

    explicit RequestSummaryScreen(QObject* parent = nullptr);
    ~RequestSummaryScreen() override;

    void btnDispPurpose_Click();
    void btnPagingFirst_Click() { targets_->first(); }
    void btnPagingBack_Click() { targets_->back(); }
    void btnPagingNext_Click() { targets_->next(); }
    void btnPagingLast_Click() { targets_->last(); }

    bool isRequestBusy() const { return m_bRequestIsBusy; }

    // ---- state read by tests ---------------------------------------------------------
    const RequestTargetTable& targetTable() const { return *targets_; }
    const Summary& summary() const { return summary_; }

    // ---- outlets ------------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QLabel* txtPurpose = nullptr;
    QPlainTextEdit* txtDispPurpose = nullptr;
    QVDButton* btnDispPurpose = nullptr;
    QLabel* lblStartDate = nullptr;
    QLabel* lblEndDate = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QVDButton* btnBack = nullptr;
    // The screen's action (send, change, cancel).
    QVDButton* btnAction = nullptr;

protected:
    // What a screen shows: its heading, whether the targets show their
    // status, and its action button's pictures and caption.
    struct Look {
        const char* heading;
        bool status;
        const char* actionImage;
        const char* actionHover;
        const char* actionCaption;
    };
    void buildSummary(QVDWindow* window, const Look& look);
    void windowDidLoad() override;

    // Fills the header; the whole purpose stays hidden.
    void setSummary(Summary summary);
    void showSummary();

    // The list shows, the purpose panel is hidden.
    void showTargetList();

    // Sends the screen's request on a worker under the "処理中" overlay;
    // nothing while one runs. `doWork` runs on the worker with the session's
    // ids and gives the result code; `runWorkerCompleted` follows on the GUI
    // thread and calls requestCompleted. Once the window has gone, `done`
    // (the completion screen's message) or the failure is told instead.
    void startRequest(std::function<int(const SessionIds&)> doWork, std::function<void()> runWorkerCompleted,
                      const char* done);
    // The steps every completion shares: true when the request succeeded (the
    // screen goes on); otherwise a period refusal (periodMessage) shows its
    // composed text, anything else goes through the MyNumber error rule, and
    // the screen stays with its panels as they were.
    bool requestCompleted();
    // The composed text of a period the service refused; none for other
    // codes.
    virtual std::optional<std::string> periodMessage(int code) const;

    virtual void btnBack_Click() = 0;
    virtual void btnAction_Click() = 0;

    RequestTargetTable* targets_ = nullptr;
    Summary summary_;

private:
    std::atomic<bool> m_bRequestIsBusy{false};
    std::atomic<int> m_iRequestErrorCode{0};
};

}  // namespace tenmori
