#pragma once

#include <QString>

#include "autodelete/AutoDeleteSettingForm.h"

class QLabel;

namespace tenmori {

// The auto-delete setting of one folder: the rule the folder's files follow.
// Opened by the storage browser for the first selected item when it is a
// folder; closes with 88 (rule collected: the browser opens the folder's
// confirmation), 87 (Cancel) or 5.
class QVDZARN0160WindowController : public AutoDeleteSettingForm {
    Q_OBJECT
public:
    static const Variant kVariant;

    explicit QVDZARN0160WindowController(QObject* parent = nullptr);
    ~QVDZARN0160WindowController() override;

    QWidget* deleteTitleView = nullptr;
    QLabel* txtFilePath = nullptr;

protected:
    int buildTop(QWidget* root) override;
    std::string detailRequestBody() const override;
    const AutoDeleteItemData* detailLoaded(const AutoDeleteFileList& answer) override;
    void restoredFromDictionary() override;
    void writeOwnKeys(QVariantMap* dictionary) override;
    std::vector<std::string> recordFileIds() const override;
    QSize windowSize() const override { return QSize(740, 600); }

private:
    std::string folderId() const;
    // Keeps the folder's service path and shows it.
    void showFolderPath(const QString& path);

    QString folderPath_;
};

}  // namespace tenmori
