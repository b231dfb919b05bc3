#pragma once

#include <functional>
#include <string>

namespace tenmori {

class MyNumberRequestDetailList;
class QVDMyNumberWindowController;

// One request's targets loaded at once (no paging) on a worker of the screen
// that shows them: the request edit and the request cancellation. One load
// at a time; the processing screen comes up with it and the screen takes it
// down in `done`, once the answer is shown.
class RequestDetailLoad {
public:
    using Done = std::function<void(int code, const MyNumberRequestDetailList& list)>;

    bool isBusy() const { return busy_; }
    // Loads the targets of `requestId` that match `filter` ("" every one) and
    // hands the code and the list to `done` on the GUI thread. A code that ends the session ends it on the
    // worker. Nothing starts while a load runs.
    void start(QVDMyNumberWindowController& screen, const std::string& requestId, const char* filter, Done done);

private:
    bool busy_ = false;
};

}  // namespace tenmori
