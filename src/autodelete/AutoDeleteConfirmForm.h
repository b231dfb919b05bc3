#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/QVDExWindowController.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace tenmori {

class AutoDeleteSetData;
class FileData;
class QVDButton;
struct SessionIds;

// What the two auto-delete confirmation screens share: the rule collected
// by the setting screen shown line by line with the warnings the service
// gave on its check, and Set, which stores the rule. The folder's
// confirmation (QVDZARN0161WindowController) and the files' confirmation
// (QVDZARN0166WindowController, with the files table) fill in what
// differs.
//
// The opener hands the settings dictionary (createAutoDeleteSet) and the
// mail-notice flag before showing it and reads isAutoDeleteSet after it
// closed: Set closes without parent-close once the service has stored the
// rule; Back closes with the setting screen's form id.
class AutoDeleteConfirmForm : public QVDExWindowController {
    Q_OBJECT
public:
    using Items = std::vector<std::shared_ptr<const FileData>>;

    struct Variant {
        int backFormId;
        const char* limitText;    // the number put into 3274
        const char* logSource;    // the source unit of the log lines
        const char* setFunction;  // the function named by the log lines of Set
        bool trimPeriod;          // the record's period without surrounding white space
    };

    explicit AutoDeleteConfirmForm(const Variant& variant, QObject* parent = nullptr);
    ~AutoDeleteConfirmForm() override;

    // Builds the record and takes the flags and texts of the dictionary.
    void createAutoDeleteSet(const QVariantMap& dictionary);
    void setAutoDeleteMailNotice(bool on) { autoDeleteMailNotice_ = on; }
    bool autoDeleteMailNotice() const { return autoDeleteMailNotice_; }
    bool isAutoDeleteSet() const { return isAutoDeleteSet_; }
    bool isSavePeriodError() const { return isSavePeriodError_; }
    bool isDeleteDateError() const { return isDeleteDateError_; }
    const AutoDeleteSetData* record() const { return m_p_cAutoDeleteSetData.get(); }
    bool isSetBusy() const { return setBusy_; }

    void windowDidLoad() override;

    void btnSet_Click();
    void btnBack_Click();
    void asyncAutoDeleteSet();

    // ---- outlets ---------------------------------------------------------------------
    QWidget* formRoot = nullptr;
    QWidget* deleteConfirmTitleView = nullptr;
    QWidget* deleteErrorView = nullptr;
    QWidget* deleteDefaultErrorView = nullptr;
    QWidget* savePeriodErrorView = nullptr;
    QWidget* deleteDateErrorView = nullptr;
    QScrollArea* svSettingScrollView = nullptr;
    QWidget* autoDeleteSetView = nullptr;
    QWidget* deleteConfirmView = nullptr;
    QLabel* txtAutoDeleteSetting = nullptr;
    QLabel* txtDeleteMailNotice = nullptr;
    QLabel* txtSetTargetFolder = nullptr;
    QLabel* txtCountStartDate = nullptr;
    QLabel* txtCountSetDate = nullptr;
    QLabel* txtDeleteRunDate = nullptr;
    QVDButton* btnSet = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    // The dictionary's values the screen keeps.
    std::string type_;
    std::string countStartType_;
    QString countStartDate_;
    std::string savePeriodType_;
    QString savePeriod_;
    std::optional<QString> deleteRunDate_;
    QString folderPath_;
    QString dispDeleteDate_;

    // The record's file ids.
    virtual std::vector<std::string> recordFileIds(const QVariantMap& dictionary) const = 0;
    // The screen's own value rows, below the common ones.
    virtual void buildOwnRows(QWidget* values) = 0;
    virtual QSize windowSize() const = 0;
    // Whether the screen has the target-folder line.
    virtual bool hasFolderLine() const { return true; }
    void buildWindow(QVDWindow* window) override;
    bool isOn() const { return type_ == "1"; }

private:
    int bwAutoDeleteSet_DoWork(const AutoDeleteSetData& record, const SessionIds& ids);
    // The refusal of a rule beyond the limit, with the limit's number.
    QString limitMessage() const;
    void bwAutoDeleteSet_RunWorkerCompleted(int code);

    Variant variant_;
    QLabel* folderCaption_ = nullptr;
    std::unique_ptr<AutoDeleteSetData> m_p_cAutoDeleteSetData;
    bool autoDeleteMailNotice_ = false;
    bool isAutoDeleteSet_ = false;
    bool isSavePeriodError_ = false;
    bool isDeleteDateError_ = false;
    std::atomic<bool> setBusy_{false};
};

}  // namespace tenmori
