#pragma once

#include <QString>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDPanel;

// The message dialog of backup and restore runs: an error or information
// icon, a message area that grows with its text, and either a plain "OK"
// button or a go-to-details button. Not modal. getPushButton() tells how it
// was closed: 2 by its button, 1 any other way. An event registered with the
// user info "sender" passes the dialog itself.
class QVDErrorSkipDialogWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kTypeError = 1;
    static constexpr int kTypeInformation = 2;
    static constexpr int kButtonDetail = 1;
    static constexpr int kButtonOk = 2;
    static constexpr int kPushedOther = 1;
    static constexpr int kPushedButton = 2;

    // The window's width and its height before the message grows it.
    static constexpr int kWidth = 485;
    static constexpr int kBaseHeight = 200;
    static constexpr int kBottomHeight = 59;
    // Message heights up to this fit the window as it is.
    static constexpr int kMessageFitHeight = 100;

    explicit QVDErrorSkipDialogWindowController(QObject* parent = nullptr);
    ~QVDErrorSkipDialogWindowController() override;

    void windowDidLoad() override;
    // Shows the window and lays it out for the message.
    void showSelf() override;
    void btnOK_Click();

    void setType(int type) { m_iType = type; }
    int getType() const { return m_iType; }
    void setButtonType(int type) { m_iButtonType = type; }
    int getButtonType() const { return m_iButtonType; }
    // Null clears.
    void setMessage(const QString& text) { m_p_sMessage = text; }
    QString getMessage() const { return m_p_sMessage; }
    void setParam1(const QString& value) { m_p_sParam1 = value; }
    QString getParam1() const { return m_p_sParam1; }
    void setParam2(const QString& value) { m_p_sParam2 = value; }
    QString getParam2() const { return m_p_sParam2; }
    int getPushButton() const { return m_iPushButton; }
    void setMessageAreaHeight(int height) { m_iMessageAreaHeight = height; }
    void setMessageAutoSize(bool on) { m_bMessageAutoSize = on; }

    QLabel* lblMessage = nullptr;
    QVDButton* btnOK = nullptr;
    QVDImageView* picAttention = nullptr;
    QVDPanel* pnlBottom = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

    int m_iType = kTypeError;
    int m_iButtonType = kButtonDetail;
    QString m_p_sMessage;
    QString m_p_sParam1;
    QString m_p_sParam2;
    int m_iPushButton = kPushedOther;
    int m_iMessageAreaHeight = kMessageFitHeight;
    bool m_bMessageAutoSize = false;
};

}  // namespace tenmori
