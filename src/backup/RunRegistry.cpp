#include "backup/RunRegistry.h"

#include <QMetaObject>

#include "core/Messages.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDErrorSkipDialogWindowController.h"

namespace tenmori {

RunCompletionDialogs::RunCompletionDialogs()
    : disposed_(std::make_shared<std::atomic<bool>>(false)), context_(new QObject()) {}

RunCompletionDialogs::~RunCompletionDialogs() {
    dispose();
    delete context_.data();
}

void RunCompletionDialogs::asyncDisplayDialog(int code, const std::string& runId) {
    if (disposed_->load() || context_ == nullptr) return;
    // The dialog follows in a later turn of the event loop: the run's
    // completion, which asked for it, has returned by then. That turn stands
    // for the dialog's worker (bwDisplayDialog_DoWork), whose end
    // (bwDisplayDialog_RunWorkerCompleted) has nothing left to do.
    std::shared_ptr<std::atomic<bool>> disposed = disposed_;
    QMetaObject::invokeMethod(
        context_.data(),
        [this, disposed, code, runId] {
            if (!disposed->load()) bwDisplayDialog_ProgressChanged(code, runId);
        },
        Qt::QueuedConnection);
}

void RunCompletionDialogs::bwDisplayDialog_ProgressChanged(int code, const std::string& runId) {
    auto dialog = makeShared<QVDErrorSkipDialogWindowController>();
    QVDErrorSkipDialogWindowController* raw = dialog.get();
    // The target stands for these dialogs without owning anything.
    dialog->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this),
                           [this, raw, disposed = disposed_](const QVariant&) {
                               if (!disposed->load()) closedDialogForm(raw);
                           });
    dialog->setType(QVDErrorSkipDialogWindowController::kTypeError);
    dialog->setMessage(QString::fromUtf8(getErrorMessage(code)));
    dialog->setParam1(QString::fromStdString(runId));
    dialog->setMessageAutoSize(true);
    dialogs_.push_back(dialog);
    // Kept above the client's other windows, as its notices are: a click
    // in the browser must not bury it. Like them it comes up by itself,
    // leaving the keyboard with the window being typed in.
    dialog->topMost();
    dialog->setLeavesKeyboardWhenShown(true);
    // Escape closes it as its close control does: no detail is asked for.
    dialog->setClosesOnEscape(true);
    dialog->showSelf();
}

void RunCompletionDialogs::closedDialogForm(QVDErrorSkipDialogWindowController* dialog) {
    if (dialog == nullptr) return;
    dialog->releaseClosedEvent();
    if (dialog->getPushButton() == QVDErrorSkipDialogWindowController::kPushedButton) {
        setForceDisplayId(dialog->getParam1().toStdString().c_str());
    }
}

void RunCompletionDialogs::closeAllErrorSkipDialogs() {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        (*it)->releaseClosedEvent();
        (*it)->closeSelf();
    }
    dialogs_.clear();
}

void RunCompletionDialogs::dispose() {
    if (disposed_->exchange(true)) return;
    closeAllErrorSkipDialogs();
    setForceDisplayId(nullptr);
}

std::optional<std::string> RunCompletionDialogs::forceDisplayId() const {
    std::lock_guard lock(idMutex_);
    return forceDisplayId_;
}

void RunCompletionDialogs::setForceDisplayId(const char* id) {
    std::lock_guard lock(idMutex_);
    if (id == nullptr) {
        forceDisplayId_.reset();
    } else {
        forceDisplayId_ = id;
    }
}

}  // namespace tenmori
