#pragma once

#include <memory>
#include <string>

#include "mynumber/requests/RequestSummaryScreen.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class MyNumberRequestData;

// The changed request read-only before the change is sent: title and
// purpose as they are, the new period and comment, and every target with
// its collection status page by page. Change sends the whole target list,
// the period and the comment, and opens the completion. Opened by the
// request edit (59) only.
class QVDZARP0131WindowController : public RequestSummaryScreen {
    Q_OBJECT
public:
    explicit QVDZARP0131WindowController(QObject* parent = nullptr);
    ~QVDZARP0131WindowController() override;

    // The edit's values, before the screen is shown.
    void setMyNumberRequestId(const std::string& requestId) { setRequestId(requestId, std::string()); }
    void setTitle(const std::string& title) { summary_.title = title; }
    void setPurpose(const std::string& purpose) { summary_.purpose = purpose; }
    void setRequestList(const MyNumberTargetEntries& targets) { setTargetList(targets); }
    void setRequestDate(const std::string& start, const std::string& end) {
        summary_.start = start;
        summary_.end = end;
    }
    void setComment(const std::string& comment) { summary_.comment = comment; }

    void btnFrom_ZARP0131_Click() { btnAction_Click(); }
    void btnBack_Click() override;
    void openZARP0132Window();

protected:
    void buildWindow(QVDWindow* window) override;
    void windowDidLoad() override;
    void btnAction_Click() override;
    std::optional<std::string> periodMessage(int code) const override;

private:
    // The change: every target's id in list order, the period and the
    // comment; the title and the purpose are not part of it.
    std::shared_ptr<MyNumberRequestData> createMyNumberEmployeeData() const;
    void asyncAddMyNumberRequestData(std::shared_ptr<const MyNumberRequestData> change);
    static int bwAddMyNumberRequestData_DoWork(const MyNumberRequestData& change, const std::string& requestId,
                                               ConnectSettings* connect, ClientData* client, const SessionIds& ids);
    void bwAddMyNumberRequestData_RunWorkerCompleted();
    void closedZARP0132Window();

    ScreenSlot m_p_cZARP0132Window;
};

}  // namespace tenmori
