#pragma once

#include <memory>
#include <string>

#include "mynumber/requests/RequestSummaryScreen.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class MyNumberRequestData;

// The new request read-only before it is sent: title, purpose, period,
// comment and the targets page by page. Send registers the request and
// opens the completion; Back returns to the input with everything kept.
// Opened by the new request input (56) only.
class QVDZARP0121WindowController : public RequestSummaryScreen {
    Q_OBJECT
public:
    explicit QVDZARP0121WindowController(QObject* parent = nullptr);
    ~QVDZARP0121WindowController() override;

    // The input's values, before the screen is shown.
    void setTitle(const std::string& title) { m_sTitle = title; }
    void setPurpose(const std::string& purpose) { m_sPurpose = purpose; }
    void setTargetList(const MyNumberTargetEntries& targets) override;
    void setTargetDate(const std::string& start, const std::string& end) {
        m_sStartDate = start;
        m_sEndDate = end;
    }
    void setComment(const std::string& comment) { m_sComment = comment; }

    void btnFrom_ZARP0122_Click() { btnAction_Click(); }
    void btnBack_Click() override;
    void openZARP0122Window();

protected:
    void buildWindow(QVDWindow* window) override;
    void windowDidLoad() override;
    void btnAction_Click() override;
    std::optional<std::string> periodMessage(int code) const override;

private:
    // The request as the service takes it: every target's id in list order.
    std::shared_ptr<MyNumberRequestData> createMyNumberRequestData() const;
    void asyncAddMyNumberRequestData(std::shared_ptr<const MyNumberRequestData> request);
    static int bwAddMyNumberRequestData_DoWork(const MyNumberRequestData& request, ConnectSettings* connect,
                                               ClientData* client, const SessionIds& ids);
    void bwAddMyNumberRequestData_RunWorkerCompleted();
    void closedZARP0122Window();

    std::string m_sTitle;
    std::string m_sPurpose;
    std::string m_sStartDate;
    std::string m_sEndDate;
    std::string m_sComment;
    ScreenSlot m_p_cZARP0122Window;
};

}  // namespace tenmori
