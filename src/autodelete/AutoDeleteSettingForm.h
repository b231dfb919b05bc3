#pragma once

#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "autodelete/AutoDeleteRules.h"
#include "ui/QVDCalendarSelectPanel.h"
#include "ui/QVDExWindowController.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace tenmori {

class AutoDeleteFileList;
class AutoDeleteItemData;
class AutoDeleteSetData;
class FileData;
class QVDButton;
class QVDComboBox;
class QVDImageView;
class QVDTextField;
struct SessionIds;

// What the two auto-delete setting screens share: the rule (on or off, the
// count start, the retention), its checks, the projected deletion date, the
// service's check of a rule that is switched on, the calendar and the
// mail-notice link. The folder screen (QVDZARN0160WindowController) and the
// files screen (QVDZARN0165WindowController) fill in what differs.
//
// The opener hands the items (setFileData), and when the screen comes back
// from the confirmation the settings dictionary and the mail-notice flag it
// took at the last close; a first opening loads the current rule from the
// service instead. The screen closes with its "collected" form id carrying
// the dictionary, or with its "cancelled" form id, or with 5.
class AutoDeleteSettingForm : public QVDExWindowController, public QVDCalendarSelectPanelDelegate {
    Q_OBJECT
public:
    using Items = std::vector<std::shared_ptr<const FileData>>;

    // What the two screens differ in.
    struct Variant {
        int nextFormId;           // the rule is collected
        int cancelFormId;         // Cancel
        const char* limitText;    // the number put into 3274
        const char* logSource;    // the source unit of the log lines
        const char* setFunction;  // the function named by the 3274 log line
        const char* offCaution;   // the notes while auto-delete is off
        const char* individualNote;
        const char* uniformNote;  // null: the note is hidden for the uniform count start
        bool periodToHalfWidth;   // the record's day count in half-width forms
    };

    explicit AutoDeleteSettingForm(const Variant& variant, QObject* parent = nullptr);
    ~AutoDeleteSettingForm() override;

    // ---- properties of the opener ---------------------------------------------------
    void setFileData(Items items) { items_ = std::move(items); }
    const Items& fileData() const { return items_; }
    const QVariantMap& autoDeleteSetData() const { return autoDeleteSetData_; }
    void setAutoDeleteSetData(const QVariantMap& data) { autoDeleteSetData_ = data; }
    bool autoDeleteMailNotice() const { return autoDeleteMailNotice_; }
    void setAutoDeleteMailNotice(bool on) { autoDeleteMailNotice_ = on; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    // ---- handlers ---------------------------------------------------------------------
    void rdoAutoDeleteSet_OnClick();
    void rdoAutoDeleteSet_OffClick();
    void btnChangeNotice_Click();
    void btnCalender_Click();
    void rdoIndividualSet_OnClick();
    void rdoEvenlySet_OnClick();
    void rdoAutoDeleteYear_Click();
    void rdoAutoDeleteDay_Click();
    void btnContentCheck_Click();
    void btnCancel_Click();
    void btnNext_Click();
    // A list's selection changed ("AutoDeleteYear", "CountYear",
    // "CountMonth", "CountDay").
    void comboBoxSelectionDidChange(const QString& identifier);
    // The day field's text changed.
    void controlTextDidChange();
    void selectedDate(const QVariantMap& date) override;

    void checkNext();
    // YES when the input may go on; else the first failing check's
    // message was shown.
    bool checkInputValue();
    void checkInputAutoDaleteDate();
    int openZARN0200Window();
    int openCalenderSelectPanel();

    bool isAutoDeleteOn() const { return on_; }
    bool isUniform() const { return uniform_; }
    bool isDays() const { return days_; }
    bool isDetailBusy() const { return detailBusy_; }
    bool isSetBusy() const { return setBusy_; }
    // The rule as the controls hold it.
    autodelete::RuleInput ruleInput() const;
    // The calendar while it is open.
    QVDCalendarSelectPanel* calendarPanel() const { return calendar_; }

    // ---- outlets ---------------------------------------------------------------------
    QWidget* formRoot = nullptr;  // everything the processing overlay hides
    QScrollArea* svSettingScrollView = nullptr;
    QVDImageView* bgWhiteColumn = nullptr;
    QWidget* autoDeleteSetView = nullptr;
    QWidget* dateSetView = nullptr;
    QWidget* evenlyDateView = nullptr;
    QWidget* autoDeleteDateView = nullptr;
    QWidget* cautionView = nullptr;
    QRadioButton* rdoAutoDeleteOff = nullptr;
    QRadioButton* rdoAutoDeleteOn = nullptr;
    QRadioButton* rdoIndividualSet = nullptr;
    QRadioButton* rdoEvenlySet = nullptr;
    QRadioButton* rdoAutoDeleteYear = nullptr;
    QRadioButton* rdoAutoDeleteDay = nullptr;
    QVDComboBox* cmbAutoDeleteYear = nullptr;
    QVDComboBox* cmbCountStartDateYear = nullptr;
    QVDComboBox* cmbCountStartDateMonth = nullptr;
    QVDComboBox* cmbCountStartDateDay = nullptr;
    QVDTextField* txtAutoDeleteDate = nullptr;
    QLabel* lblMailNotice = nullptr;
    QVDButton* btnChangeNotice = nullptr;
    QVDButton* btnCalender = nullptr;
    QLabel* txtDateSetCaution = nullptr;
    QLabel* txtDeleteRunDate = nullptr;
    QLabel* txtCaution = nullptr;
    QCheckBox* btnContentCheck = nullptr;
    QVDButton* btnNext = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    // ---- what each screen adds ------------------------------------------------------
    // Builds the part above the form (the folder's title and path, or the
    // files table) into `root`; gives the y (from the top) where the form
    // starts.
    virtual int buildTop(QWidget* root) = 0;
    // The detail request's form body.
    virtual std::string detailRequestBody() const = 0;
    // After a successful detail load: takes what it needs of the answer and
    // gives the item whose stored rule is restored (null: none).
    virtual const AutoDeleteItemData* detailLoaded(const AutoDeleteFileList& answer) = 0;
    // After the input was restored from a filled dictionary.
    virtual void restoredFromDictionary() {}
    // The keys only one of the screens writes, at Next.
    virtual void writeOwnKeys(QVariantMap* dictionary) = 0;
    // The record's file ids.
    virtual std::vector<std::string> recordFileIds() const = 0;
    // A new projected deletion date was computed (none: it is hidden).
    virtual void projectedDateChanged(const std::optional<QDate>& /*date*/) {}
    // The window's size.
    virtual QSize windowSize() const = 0;

    void buildWindow(QVDWindow* window) override;
    void asyncAutoDeleteDetailList();
    // Restores the stored rule of an item of the service's answer.
    void setStatus(const AutoDeleteItemData& item);
    // The session-ending steps for a code a worker met, once per screen;
    // gives the code.
    int endSessionOnce(int code, const SessionIds& ids);
    SessionIds sessionIds() const;

    Items items_;
    QVariantMap autoDeleteSetData_;
    bool autoDeleteMailNotice_ = false;

private:
    struct DetailResult;
    void bwAutoDeleteDetailList_DoWork(DetailResult* result, const std::string& body, const SessionIds& ids);
    void bwAutoDeleteDetailList_RunWorkerCompleted(const std::shared_ptr<DetailResult>& result);
    void createAutoDeleteSetData();
    void asyncAutoDeleteSet();
    int bwAutoDeleteSet_DoWork(const AutoDeleteSetData& record, const SessionIds& ids);
    void bwAutoDeleteSet_RunWorkerCompleted(int code);
    void openNextScreen(const char* savePeriodError, const char* deleteDateError);
    void closedZARN0200Window();
    void restoreFromDictionary();
    void applyOn(bool on);
    void applyUniform(bool uniform);
    void applyDays(bool days);
    void selectCountDate(const QDate& date);
    void scrollToTop();
    void buildForm(QWidget* content);
    // Places the form and the buttons for the window's height.
    void layOutToHeight(int height);
    void sizeWhiteColumn();

    Variant variant_;
    // Where the form starts, below the part buildTop made.
    int formTop_ = 0;
    bool on_ = false;
    bool uniform_ = false;
    bool days_ = false;
    // Whether the form holds the item's rule as the service has it (loaded,
    // or handed back by the confirmation): only then may Next go on.
    bool loaded_ = false;
    std::unique_ptr<AutoDeleteSetData> m_p_cAutoDeleteSetData;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0200Window;
    QPointer<QVDCalendarSelectPanel> calendar_;
    std::atomic<bool> detailBusy_{false};
    std::atomic<bool> setBusy_{false};
    std::shared_ptr<std::atomic<bool>> sessionEnded_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tenmori
