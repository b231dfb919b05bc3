#pragma once

#include <memory>

#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDTerminalAuthKeyCompletedWindowController;
class QVDTextField;
class TerminalList;

// The terminal key registration (form 11 of the application's router). It
// opens after a login that must register this computer: the mode is '1',
// '3' or '4', the plan '2' and no terminal authentication id is stored for
// the account.
//
// On showing it fetches the account's registered terminals; without any
// (1134) only Cancel is left. The user types the terminal key the
// contract's administrator issued; the service answers with the terminal
// authentication id, which is stored for the account in the connection
// settings (and sent with every later request), and a small completion
// window confirms it. Cancel, or closing the window, logs out on the service
// first unless an id is stored. The window ends with 5 after a logout or a
// failure that ended the session, or with the close-parent flag and no id
// after a confirmed registration; the application then asks the service
// whether the session lives and a terminal id is stored.
class QVDTerminalAuthKeyInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;

    explicit QVDTerminalAuthKeyInputWindowController(QObject* parent = nullptr);
    ~QVDTerminalAuthKeyInputWindowController() override;

    void windowDidLoad() override;
    // Shows the window, then fetches the terminal list.
    void showSelf() override;
    void windowWillClose() override;

    // Handlers.
    void txtTerminalKey_TextChanged();
    void btnNext_Click();
    // Asks the window to close, as its title-bar button does (windowShouldClose).
    void btnCancel_Click();
    // Whether a close the user asked for may go ahead: yes with a stored
    // terminal authentication id or once the logout has started; otherwise
    // the logout starts and the window stays until it is done.
    bool windowShouldClose();

    // The register button: enabled with a terminal list and a key that is
    // not blank by the client's trimming rule.
    void changeNextButtonEnabled();

    // The workers.
    void asyncTerminalList();
    void asyncAuthTerminal();
    void asyncLogout();
    bool isTerminalListBusy() const { return m_terminalList->isBusy.load(); }
    bool isAuthTerminalBusy() const { return m_authTerminal->isBusy.load(); }
    bool isLogoutBusy() const { return m_logout->isBusy.load(); }
    // Whether the account's terminal list is stored.
    bool hasTerminalList() const { return m_p_cTerminalList != nullptr; }

    // The confirmation, and its closing.
    void openTerminalAuthKeyCompletedScreen();
    void closedTerminalAuthKeyCompletedScreen();
    // Closes the confirmation without its closed event.
    void closeTerminalAuthKeyCompletedScreen();
    std::shared_ptr<QVDTerminalAuthKeyCompletedWindowController> completedScreen() const {
        return m_p_cTerminalAuthKeyCompletedScreen;
    }

    // The controls (for the application's tests and pictures).
    QVDLabel* lblMessage = nullptr;
    QVDTextField* txtTerminalKey = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bwTerminalList_RunWorkerCompleted(const std::shared_ptr<TerminalList>& fetched);
    void bwAuthTerminal_RunWorkerCompleted();
    void bwLogout_RunWorkerCompleted();
    // Clears a worker's fields and hides the overlay: the end of every completion.
    void endWorker(WorkerTriple& run);
    // Whether a non-empty terminal authentication id is stored for the account.
    bool terminalIdStored() const;

    // Set only when the service listed one or more terminals.
    std::shared_ptr<TerminalList> m_p_cTerminalList;
    std::shared_ptr<QVDTerminalAuthKeyCompletedWindowController> m_p_cTerminalAuthKeyCompletedScreen;
    bool m_bClosingLogout = false;
    std::shared_ptr<WorkerTriple> m_terminalList;
    std::shared_ptr<WorkerTriple> m_logout;
    std::shared_ptr<WorkerTriple> m_authTerminal;
};

// The confirmation of a registered terminal key. Its button ends the whole
// registration (close-parent flag set); its title-bar button only takes the
// confirmation away (no close-parent flag).
class QVDTerminalAuthKeyCompletedWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 240;

    explicit QVDTerminalAuthKeyCompletedWindowController(QObject* parent = nullptr);

    void windowDidLoad() override;
    void btnClose_Click();

    QVDLabel* lblMessage = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
};

}  // namespace tenmori
