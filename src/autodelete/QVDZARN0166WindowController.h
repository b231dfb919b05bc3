#pragma once

#include <QVariantList>
#include <memory>

#include "autodelete/AutoDeleteConfirmForm.h"
#include "autodelete/AutoDeleteFileTable.h"

namespace tenmori {

// The confirmation of the auto-delete rule of selected files, with the
// files table. Back closes with 89 (the browser reopens the files setting
// with the values entered and the thumbnails).
class QVDZARN0166WindowController : public AutoDeleteConfirmForm {
    Q_OBJECT
public:
    static const Variant kVariant;
    explicit QVDZARN0166WindowController(QObject* parent = nullptr);
    ~QVDZARN0166WindowController() override;

    // Set before createAutoDeleteSet.
    void setFileData(Items items) { items_ = std::move(items); }
    void setImageList(const QVariantList& list) { imageList_ = list; }
    const QVariantList& imageList() const { return imageList_; }

    void showSelf() override;
    int dispSettingFileList();
    AutoDeleteFileTable* table() const { return table_.get(); }

    // The expected deletion cell of a file counted from its own save date:
    // the save time plus the period, "yyyy/MM/dd"; "-" when the save time
    // cannot be read.
    static QString expectedDeleteDate(const QString& saveTime, bool days, const QString& period);

protected:
    std::vector<std::string> recordFileIds(const QVariantMap& dictionary) const override;
    void buildOwnRows(QWidget* values) override;
    bool hasFolderLine() const override { return false; }
    QSize windowSize() const override { return QSize(740, 700); }

private:
    Items items_;
    QVariantList imageList_;
    std::unique_ptr<AutoDeleteFileTable> table_;
};

}  // namespace tenmori
