#pragma once

#include <QImage>
#include <QVariantList>
#include <memory>

#include "autodelete/AutoDeleteFileTable.h"
#include "autodelete/AutoDeleteSettingForm.h"

namespace tenmori {

// The auto-delete setting of selected files: one rule for all of them, with
// a table of the files and their thumbnails. Closes with 90 (rule collected:
// the browser opens the files' confirmation with the dictionary, the
// mail-notice flag and the thumbnail list), 89 (Cancel) or 5.
class QVDZARN0165WindowController : public AutoDeleteSettingForm {
    Q_OBJECT
public:
    static const Variant kVariant;

    // What a thumbnail fetch needs, as a thumbnail list's entry keeps it.
    struct ThumbRequest {
        int countStartSet = 0;  // the character code of the count-start type's first character
        QString fileId;
        QString thumbUrl;
        int subFolder = 0;  // the character code of the storage kind's first character
    };

    explicit QVDZARN0165WindowController(QObject* parent = nullptr);
    ~QVDZARN0165WindowController() override;

    const QVariantList& imageList() const { return imageList_; }
    void setImageList(const QVariantList& list) { imageList_ = list; }

    void windowWillClose() override;

    // Draws the table: the rows of the items, their count-start texts from
    // the answer (or the kept ones), and starts the thumbnail fetches.
    int dispSettingFileList(const AutoDeleteFileList* answer);

    AutoDeleteFileTable* table() const { return table_.get(); }
    // Thumbnail fetches started in all, and the most that ran at once.
    int thumbnailsStarted() const { return thumbsStarted_; }

protected:
    int buildTop(QWidget* root) override;
    std::string detailRequestBody() const override;
    const AutoDeleteItemData* detailLoaded(const AutoDeleteFileList& answer) override;
    void restoredFromDictionary() override;
    void writeOwnKeys(QVariantMap* dictionary) override;
    std::vector<std::string> recordFileIds() const override;
    void projectedDateChanged(const std::optional<QDate>& date) override;
    QSize windowSize() const override { return QSize(740, 780); }

private:
    struct ThumbState;
    // One fetch per row that has a file.
    void asyncGetThumb(std::vector<ThumbRequest> requests);
    void bwGetThumb_DoWork(ThumbState& state, const ThumbRequest& request, const SessionIds& ids);
    void bwGetThumb_ProgressChanged(const ThumbRequest& request, const QByteArray& bytes);
    void bwGetThumb_RunWorkerCompleted(int code);

    QVariantList imageList_;
    std::unique_ptr<AutoDeleteFileTable> table_;
    std::shared_ptr<ThumbState> thumbs_;
    int thumbsStarted_ = 0;
    bool thumbSessionEnded_ = false;
};

}  // namespace tenmori
