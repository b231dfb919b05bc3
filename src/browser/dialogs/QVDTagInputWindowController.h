#pragma once

#include <QCheckBox>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserItem.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class FileData;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDTagSelectWindowController;
class QVDTextField;
class TagList;

// The tag field of an upload (mode 1) or of the tag settings of stored
// items (mode 2): tags typed as one text, separated by ",". The opener sets
// the mode and what it hands back unchanged (the local paths and the
// destination folder of an upload, the items of the tag settings, the
// control number), and the initial tags, before the window loads; it runs
// the dialog modally and reads the results in its closed handler: when
// getExecFlg() is true, getTags() is the accepted text as typed (commas
// included; the receivers split it).
//
// Mode 1 also offers "do not show this again", stored as the upload setting
// of WidgetSettings ('2' checked, '1' not). The selection button opens the
// account's tags (QVDTagSelectWindowController) in place of this dialog.
class QVDTagInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kModeUpload = 1;
    static constexpr int kModeTagSettings = 2;
    // How far the controls move together in mode 2, where the check box and
    // its note are hidden.
    static constexpr int kTagSettingsShift = 50;

    explicit QVDTagInputWindowController(QObject* parent = nullptr);
    ~QVDTagInputWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    int getMode() const { return m_iMode; }
    void setMode(int mode) { m_iMode = mode; }
    const std::vector<std::string>& getPathList() const { return m_a_sPathList; }
    void setPathList(const std::vector<std::string>& paths) { m_a_sPathList = paths; }
    // Keeps a deep copy of the destination folder (null lets it go).
    void setFileData(const FileData* folder);
    FileData* getFileData() const { return m_p_cFileData.get(); }
    // The items whose tags are set; held unchanged.
    const BrowserItems& getItems() const { return m_items; }
    void setItems(const BrowserItems& items) { m_items = items; }
    // In: the initial text. Out: the accepted text.
    const QString& getTags() const { return m_sTags; }
    void setTags(const QString& tags) { m_sTags = tags; }
    int getToControl() const { return m_iToControl; }
    void setToControl(int control) { m_iToControl = control; }
    bool getExecFlg() const { return m_bExecFlg; }

    // Accepts the field's tags: a text the rules refuse is logged and shown
    // (3200, 1045, 1044) and the dialog stays open; otherwise the upload
    // setting is stored (mode 1) and WidgetSettings saved, and the dialog
    // closes with execFlg set. A failed save follows the error rule.
    void btnUpload_Click();
    void btnCancel_Click();
    void btnSelectTag_Click();
    void openTagSelectForm();
    void closedTagSelectForm();
    // Appends the field's tags to `list` (one per non-empty part, untrimmed).
    int setTagList(TagList* list) const;
    // Writes the names of `list` into the field, joined with ",".
    int dispTagList(const TagList* list);
    // The open selection, if any.
    QVDTagSelectWindowController* tagSelectScreen() const { return m_p_cTagSelectScreen.get(); }

    QVDImageView* picBackground = nullptr;
    QVDLabel* lblTitle = nullptr;
    QVDTextField* txtTag = nullptr;
    QVDButton* btnSelectTag = nullptr;
    QCheckBox* chkNoDialog = nullptr;
    QVDLabel* lblDescription = nullptr;
    QVDLabel* lblDescription2 = nullptr;
    QVDButton* btnUpload = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    int m_iMode = kModeUpload;
    std::vector<std::string> m_a_sPathList;
    std::unique_ptr<FileData> m_p_cFileData;
    BrowserItems m_items;
    QString m_sTags;
    int m_iToControl = 0;
    bool m_bExecFlg = false;
    std::shared_ptr<QVDTagSelectWindowController> m_p_cTagSelectScreen;
};

}  // namespace tenmori
