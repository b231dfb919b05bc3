/*
 * Asks the service on a worker thread how a CSV request stands, and keeps the entries that tie
 * such a check to its window. The result comes back through the application's event loop, so the
 * completion runs on that thread. An entry's check and window are let go together.
 */
#include "shell/CsvStatusNotice.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

#include "api/ApiAutoDelete.h"
#include "core/ClientData.h"
#include "core/ResultCodes.h"
#include "shell/QVDZARG0280WindowController.h"
#include "storage/ConnectSettings.h"

namespace tenmori {

std::shared_ptr<CsvStatusCheck> CsvStatusCheck::start(Input input, Completion done) {
    auto check = std::make_shared<CsvStatusCheck>();
    check->done_ = std::move(done);
    // The worker holds the check only weakly: once the last owner drops it, the completion no
    // longer runs, though the request still finishes.
    std::weak_ptr<CsvStatusCheck> weak = check;
    std::thread([input = std::move(input), weak] {
        const Result result = run(input);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, result] {
                const std::shared_ptr<CsvStatusCheck> self = weak.lock();
                if (self == nullptr || self->cancelled_.load()) return;
                self->busy_.store(false);
                // The completion may let this check go: keep it until it returns.
                const Completion done = self->done_;
                if (done) done(result);
            },
            Qt::QueuedConnection);
    }).detach();
    return check;
}

CsvStatusCheck::Result CsvStatusCheck::run(const Input& input) {
    Result result;
    std::string status;
    std::string errorStatus;
    result.code = api::csvUpdate(&status, &errorStatus, input.connectSettings.get(), input.clientData.get(),
                                 input.ids.sessionId.c_str(), input.requestId.c_str());
    if (result.code == kOk) {
        // A successful reply with an empty status counts as "0", so the completion never gets kOk
        // with an empty status.
        result.status = status.empty() ? "0" : status;
        result.errorStatus = errorStatus;
    } else {
        // Still on the worker thread, before the completion learns of the code.
        endSessionAfter(result.code, input.connectSettings.get(), input.clientData.get(), nullptr, input.ids);
    }
    return result;
}

// The first match wins; the pointer refers into entries_ and must not be used after clear().
CsvNoticeEntry* CsvNoticeList::findRequest(const std::string& requestId) {
    for (CsvNoticeEntry& entry : entries_) {
        if (entry.fileInfo.requestId == requestId) return &entry;
    }
    return nullptr;
}

CsvNoticeEntry* CsvNoticeList::findTag(int64_t tag) {
    for (CsvNoticeEntry& entry : entries_) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

void CsvNoticeList::release(CsvNoticeEntry& entry) {
    if (entry.check != nullptr) entry.check->cancel();
    entry.check.reset();
    if (entry.window != nullptr) {
        // Moved out first, so the entry is already empty while the window closes, and a second
        // release() does nothing.
        const std::shared_ptr<QVDZARG0280WindowController> window = std::move(entry.window);
        window->releaseClosedEvent();
        window->setOkClickedHandler(nullptr);
        if (!window->isClosed()) window->closeSelf();
    }
}

void CsvNoticeList::clear() {
    for (CsvNoticeEntry& entry : entries_) release(entry);
    entries_.clear();
}

}  // namespace tenmori
