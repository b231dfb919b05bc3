#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "mynumber/requests/RequestDetailLoad.h"
#include "mynumber/requests/RequestSummaryScreen.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class MyNumberRequestDetailList;

// The cancellation of a collection request: the request and, page by page,
// its targets who have not answered yet, loaded at every showing. Cancel
// sends the cancellation at once and opens the completion. Opened by the
// request list (54) and the request detail (55).
class QVDZARP0140WindowController : public RequestSummaryScreen {
    Q_OBJECT
public:
    explicit QVDZARP0140WindowController(QObject* parent = nullptr);
    ~QVDZARP0140WindowController() override;

    void setMyNumberRequestId(const std::string& requestId) { setRequestId(requestId, std::string()); }

    void showSelf() override;
    void btnFrom_ZARP0141_Click() { btnAction_Click(); }
    void btnBack_Click() override;
    void openZARP0141Window();

    void asyncMyNumberRequestDetailList();
    bool isMyNumberRequestDetailListBusy() const { return detailLoad_.isBusy(); }

protected:
    void buildWindow(QVDWindow* window) override;
    void btnAction_Click() override;

private:
    void asyncDeleteMyNumberRequestData();
    static int bwDeleteMyNumberRequestData_DoWork(const std::string& requestId, ConnectSettings* connect,
                                                  ClientData* client, const SessionIds& ids);
    void bwDeleteMyNumberRequestData_RunWorkerCompleted();
    void bwMyNumberRequestDetailList_RunWorkerCompleted(int code, const MyNumberRequestDetailList& list);
    void dispScreen(const MyNumberRequestDetailList& list);
    void closedZARP0141Window();

    ScreenSlot m_p_cZARP0141Window;
    RequestDetailLoad detailLoad_;
};

}  // namespace tenmori
