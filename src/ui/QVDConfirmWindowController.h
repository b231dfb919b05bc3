#pragma once

#include <QString>

#include "ui/QVDExWindowController.h"

class QEventLoop;
class QLabel;

namespace tenmori {

class QVDButton;
class QVDLabel;

// A yes/no question with a title, a message and two button texts. showSelf
// runs the dialog in its own modal run (a nested event loop, so timers and
// queued work go on meanwhile) and returns when it has closed; result()
// then tells whether Yes was chosen. Closing the window any other way
// answers No. No closed or disposed event fires, and isClosed() stays false.
//
//   auto dialog = makeShared<QVDConfirmWindowController>();
//   dialog->setTitle(...); dialog->setMessage(...);
//   dialog->setNoText(...); dialog->setYesText(...);
//   dialog->showSelf();
//   if (dialog->result()) ...
class QVDConfirmWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDConfirmWindowController(QObject* parent = nullptr);
    ~QVDConfirmWindowController() override;

    void showSelf() override;
    void windowWillClose() override;
    // Runs the modal run for `window` until the dialog closes.
    void beginModal(QVDWindow* window);
    bool isInModalRun() const { return m_modalSession != nullptr; }

    void btnNo_Click();
    void btnYes_Click();

    QString title() const { return m_p_sTitle; }
    void setTitle(const QString& text) { m_p_sTitle = text; }
    QString message() const { return m_p_sMessage; }
    void setMessage(const QString& text) { m_p_sMessage = text; }
    QString noText() const { return m_p_sNoText; }
    void setNoText(const QString& text) { m_p_sNoText = text; }
    QString yesText() const { return m_p_sYesText; }
    void setYesText(const QString& text) { m_p_sYesText = text; }
    bool result() const { return m_bResult; }

    // The controls, for tests and for the dialog with a check box.
    QVDLabel* txtTitle = nullptr;
    QLabel* txtMessage = nullptr;
    QVDButton* btnNo = nullptr;
    QVDButton* btnYes = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    // Puts the texts into the controls before the dialog shows.
    virtual void applyTexts();
    // Lays the window out with a message area tall enough for the message:
    // the dialog grows when the message needs more than `baseMessageHeight`.
    void layOut(int baseMessageHeight);

    QString m_p_sTitle;
    QString m_p_sMessage;
    QString m_p_sNoText;
    QString m_p_sYesText;
    bool m_bResult = false;
    QEventLoop* m_modalSession = nullptr;
};

}  // namespace tenmori
