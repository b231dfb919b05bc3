#pragma once

#include <QVariantList>
#include <memory>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class FileData;
class QVDButton;

// The delete confirmation of the storage browser. It carries the items to
// delete (as the browser hands them), a copy of their parent folder's record
// and the id of the control the delete came from, and tells whether the
// user chose Delete. It is not modal by itself: the opener shows it,
// registers a closed handler and reads the values there.
class QVDDeleteConfirmWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDDeleteConfirmWindowController(QObject* parent = nullptr);
    ~QVDDeleteConfirmWindowController() override;

    void windowDidLoad() override;

    // Keeps a deep copy of the record (null: an empty record).
    void setParentFileData(const FileData* folder);
    // The copy held (null when none); owned by the dialog.
    FileData* getParentFileData() const { return m_p_cParentFileData.get(); }
    int getFromControl() const { return m_iFromControl; }
    void setFromControl(int control) { m_iFromControl = control; }
    bool getExecFlg() const { return m_bExecFlg; }
    const QVariantList& getItems() const { return items; }
    void setItems(const QVariantList& list) { items = list; }

    void btnCancel_Click();
    void btnDelete_Click();

    QVDButton* btnDelete = nullptr;
    QVDButton* btnCancel = nullptr;
    QLabel* lblMessage = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

    std::unique_ptr<FileData> m_p_cParentFileData;
    int m_iFromControl = 0;
    bool m_bExecFlg = false;
    QVariantList items;
};

}  // namespace tenmori
