#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/NoticeData.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

class QCheckBox;
class QTextEdit;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDPanel;

// The popup that shows one notice of the service at the bottom right of the
// screen, above other windows. Its layout follows the notice type: a new
// share, the storage usage, or the general layout of messages, the update
// notice and the Office licence notices. Its buttons confirm the notice,
// open pages of the service in the desktop's browser (https only; the user
// is told when no browser takes one) or choose the update. It comes up by
// itself, leaving the keyboard with a window of the client being typed in;
// Return and Enter press OK unless the user moved the focus to another
// button; Escape closes it as its title bar's close does, confirming
// nothing. It always closes without a next form; the opener learns of it
// through the closed event and reads the confirmation and the update choice
// then.
class QVDNoticeWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // Window sizes: "large" notices and all others.
    static constexpr int kLargeSize = 512;
    static constexpr int kSmallSize = 320;

    explicit QVDNoticeWindowController(QObject* parent = nullptr);
    ~QVDNoticeWindowController() override;

    // Keeps a copy of the notice to show; call before the window loads.
    void setNoticeData(const NoticeData* notice);
    // The notice shown, with the confirmation the OK button gave it.
    const NoticeData& noticeData() const { return m_p_cNoticeData; }
    // The user chose to update.
    bool getUpdateFlg() const { return m_bUpdateFlg; }

    void windowDidLoad() override;
    // Shows the window at the bottom right of the screen.
    void showSelf() override;
    void windowWillClose() override;

    void btnChangePlan_Click();
    void btnOK_Click();
    void btnSharePage_Click();
    void btnUpdate_Click();
    void picImage_Click();
    // Downloads the message image on a worker (nothing while one runs).
    void asyncImage();

    // The window's size (its width and height): 512 for "large", else 320.
    int windowSize() const { return m_iWindowSize; }
    bool isImageBusy() const { return m_image->isBusy.load(); }

    // The controls, for tests; null when the layout has none.
    QCheckBox* chkNext() const { return m_p_chkNext; }
    QVDButton* picImage() const { return m_picImage; }
    QVDButton* btnOK() const { return m_p_btnOK; }
    QVDButton* btnRight() const { return m_p_btnRight; }  // update or share page
    QVDButton* btnChangePlan() const { return m_p_btnChangePlan; }
    QTextEdit* contentsView() const { return m_p_txtContents; }
    QWidget* heading() const { return m_p_lblHeading; }
    QVDPanel* ownUsageBar() const { return m_p_pnlOwnUsage; }
    QVDPanel* otherUsageBar() const { return m_p_pnlOtherUsage; }
    // The texts of the share notice's rows: (row label, value), in order;
    // the sender line first with an empty row label.
    const std::vector<std::pair<QString, QString>>& shareRows() const { return m_shareRows; }

    // The share name as the sender line uses it: names of 43 characters or
    // more are cut to their first 41 characters.
    static QString senderLine(const QString& shareName);
    // A fourteen-digit date-time as 2024年03月05日14:30 (no seconds).
    static QString shareDateText(const QString& datetime);

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void makeComponent();
    void makeShareLayout(int size, int checkHeight, int buttonHeight);
    void makeUsageLayout(int size);
    void makeGeneralLayout(int size, int checkHeight, int buttonHeight);
    void addCheckbox(double x, double y);
    void addButtons(int size);
    void openPage(const char* url);

    NoticeData m_p_cNoticeData;
    bool m_bUpdateFlg = false;
    int m_iWindowSize = kSmallSize;
    std::shared_ptr<WorkerTriple> m_image = makeWorkerTriple();

    QCheckBox* m_p_chkNext = nullptr;
    QVDButton* m_picImage = nullptr;
    QVDButton* m_p_btnOK = nullptr;
    QVDButton* m_p_btnRight = nullptr;
    QVDButton* m_p_btnChangePlan = nullptr;
    QTextEdit* m_p_txtContents = nullptr;
    QWidget* m_p_lblHeading = nullptr;
    QVDPanel* m_p_pnlOwnUsage = nullptr;
    QVDPanel* m_p_pnlOtherUsage = nullptr;
    std::vector<std::pair<QString, QString>> m_shareRows;
};

}  // namespace tenmori
