#pragma once

#include <QString>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;

// Tells the user that someone else is editing the office document they
// asked to edit, and offers to open a copy instead (a modal screen of form
// group 4). The browser sets setFileId and setNickname (the user editing it)
// before showing it and reads openCopyFlg and fileId when it closes.
class QVDOfficeExclusiveControlWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 4;
    // The message of the layout; every placeholder becomes the nickname.
    static const char* const kMessage;
    static const char* const kNicknamePlaceholder;

    explicit QVDOfficeExclusiveControlWindowController(QObject* parent = nullptr);
    ~QVDOfficeExclusiveControlWindowController() override;

    void setFileId(const QString& id) { m_p_sFileId = id; }
    const QString& fileId() const { return m_p_sFileId; }
    void setNickname(const QString& nickname) { m_p_sNickname = nickname; }
    const QString& nickname() const { return m_p_sNickname; }
    bool openCopyFlg() const { return m_bOpenCopyFlg; }

    void windowDidLoad() override;
    void btnCancel_Click();
    void btnOpenCopy_Click();

    QLabel* lblMessage1 = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnOpenCopy = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    QString m_p_sFileId;
    QString m_p_sNickname;
    bool m_bOpenCopyFlg = false;
};

}  // namespace tenmori
