#pragma once

#include <memory>

#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDLabel;

// The small window that loads the root folders of the online storage after
// a login (form 12 of the application's router), before the storage
// browser opens. It loads them into the shared root-folder records once,
// when its window loads, and closes with the form that comes next: 19 the
// browser, or 10 the first step of the first-run backup settings while no
// backup schedule has been chosen.
//
// A session-ending result (1132, 1133, 9006) shows its message and closes
// with 5. Any other failure of the load does too, after the session was
// logged out: the client returns to the login window rather than showing
// a browser without its folders.
class QVDFoldersWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;
    static const char* const kLoadingMessage;

    explicit QVDFoldersWindowController(QObject* parent = nullptr);

    void windowDidLoad() override;

    // Starts the worker; nothing while it runs.
    void asyncFolders();
    bool isFoldersBusy() const { return m_folders->isBusy.load(); }

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // What the worker fills, handed to the completion step.
    struct Roots;

    // `login` is the worker's copy of the shared `loginData`, which it only
    // clears (on the GUI thread) when the session ends.
    static int bwFolders_DoWork(const std::shared_ptr<WorkerTriple>& run, ConnectSettings* connectSettings,
                                ClientData* clientData, LoginData* loginData, const LoginData* login, Roots* roots);
    void bwFolders_ProgressChanged() {}
    void bwFolders_RunWorkerCompleted(const std::shared_ptr<Roots>& roots);

    std::shared_ptr<WorkerTriple> m_folders;
    QVDLabel* lblMessage_ = nullptr;
};

}  // namespace tenmori
