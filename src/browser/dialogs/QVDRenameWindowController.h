#pragma once

#include <QString>

#include "browser/BrowserItem.h"
#include "browser/dialogs/QVDNameInputWindowController.h"

namespace tenmori {

// Asks for a new name of a file or folder. The opener sets the item (held
// here unchanged), its current name and the view the command came from
// before the window loads, runs the dialog modally and,
// when getExecFlg() is true after it closed, renames getItem() to
// getFileName(). The change button is enabled only for a name that differs
// from the current one.
class QVDRenameWindowController : public QVDNameInputWindowController {
    Q_OBJECT
public:
    explicit QVDRenameWindowController(QObject* parent = nullptr);
    ~QVDRenameWindowController() override;

    void windowDidLoad() override;

    const BrowserItem& getItem() const { return m_item; }
    void setItem(const BrowserItem& item) { m_item = item; }
    // The current name until the dialog was accepted, then the new name.
    const QString& getFileName() const { return m_sFileName; }
    void setFileName(const QString& name) { m_sFileName = name; }

    void btnChange_Click() { acceptClicked(); }

    QVDButton* btnChange = nullptr;

protected:
    Look look() const override;
    bool acceptsName(const QString& name) const override;
    void nameAccepted(const QString& name) override;
    void buildWindow(QVDWindow* window) override;

private:
    BrowserItem m_item;
    QString m_sFileName;
};

}  // namespace tenmori
