#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;
class QRadioButton;

namespace tenmori {

class QVDButton;
class QVDTextField;
struct SessionIds;

// The new office document screen (a modal screen of form group 4): the
// type (Word, Excel or PowerPoint) and the name of a new document, which the
// service creates in the listed folder.
//
// The browser sets setParentFileId (the listed folder) before showing it,
// and reads openFlg and fileId when it closes: with openFlg the new document
// is opened for editing. Cancel closes with the parent-close flag; a
// created document closes without it; the end of the session closes with
// open-form id 5.
class QVDOfficeNewWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 4;
    static constexpr int kMaxNameLength = 250;

    // The extension type sent to the service and the extension shown.
    struct OfficeType {
        const char* typeText;
        const char* extension;
    };
    static constexpr OfficeType kWord{"0", ".docx"};
    static constexpr OfficeType kExcel{"1", ".xlsx"};
    static constexpr OfficeType kPowerpoint{"2", ".pptx"};

    // The check of a name before anything is sent: 0, 1186 (longer than
    // 250 after trimming), 1187 (a \ / : * ? " < > |) or 1188 (begins with
    // "." or "~"), in this order.
    static int checkFileName(const QString& name);

    explicit QVDOfficeNewWindowController(QObject* parent = nullptr);
    ~QVDOfficeNewWindowController() override;

    void setParentFileId(const QString& id) { m_p_sParentFileId = id; }
    const QString& parentFileId() const { return m_p_sParentFileId; }
    bool openFlg() const { return m_bOpenFlg; }
    const QString& fileId() const { return m_p_sFileId; }

    void windowDidLoad() override;
    void windowWillClose() override;

    // ---- handlers -----------------------------------------------------------
    void rdoWord_CheckedChanged();
    void rdoExcel_CheckedChanged();
    void rdoPowerpoint_CheckedChanged();
    void txtFileName_TextChanged();
    void btnCancel_Click();
    void btnOpenToOffice_Click();
    int asyncOfficeFileNew(const QString& parentFileId, const QString& fileName, const QString& extensionType);

    bool isOfficeFileNewBusy() const { return m_bOfficeFileNewIsBusy; }
    // The type text of the selected radio ("0", "1" or "2").
    QString selectedTypeText() const;

    // ---- outlets ------------------------------------------------------------
    QRadioButton* rdoWord = nullptr;
    QRadioButton* rdoExcel = nullptr;
    QRadioButton* rdoPowerpoint = nullptr;
    QVDTextField* txtFileName = nullptr;
    QLabel* lblExtension = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnOpenToOffice = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Created;
    // The change's result code, kChangeUntold when it was cancelled first.
    int bwOfficeFileNew_DoWork(const std::string& parentFileId, const std::string& fileName, char extension,
                               const SessionIds& ids, Created* created);
    void bwOfficeFileNew_RunWorkerCompleted(const Created& created);

    QString m_p_sParentFileId;
    bool m_bOpenFlg = false;
    QString m_p_sFileId;
    std::atomic<bool> m_bOfficeFileNewIsBusy{false};
    std::atomic<bool> m_bOfficeFileNewCancellationPending{false};
    std::atomic<int> m_iOfficeFileNewErrorCode{0};
};

}  // namespace tenmori
