#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <vector>

#include "ui/QVDClickableLabel.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QRadioButton;
class QScrollArea;

namespace tenmori {

class AutoDeleteNoticeSetData;
class QVDButton;
class QVDPanel;
struct SessionIds;

// The auto-delete mail notice: whether the service mails before it deletes
// files, and to whom (at most five recipients, each a name and an address).
// Loaded when shown, edited here and through the recipient screens, saved in
// one request by Set. Closes with 87 (saved), 0 (Cancel) or 5.
class QVDZARN0200WindowController : public QVDExWindowController, public QVDClickableLabelDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxRecipients = 5;
    static constexpr int kTooltipLength = 1000;

    explicit QVDZARN0200WindowController(QObject* parent = nullptr);
    ~QVDZARN0200WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    // ---- handlers ------------------------------------------------------------------
    void rdoMailNoticeOn_Click();
    void rdoMailNoticeOff_Click();
    void btnFromAddressBook_Click();
    void btnInput_Click();
    void btnDelete_Click();
    void btnSet_Click();
    void btnCancel_Click();
    void didClick(QVDClickableLabel* label) override;

    void dispNoticeList();
    void checkNoticeValue();
    void checkDeleteList();
    int openZARN210Window();
    int openZARN230Window();

    // The recipients in display order, and those marked for Delete.
    const QVariantList& recipients() const { return m_p_cAutoDeleteMailNoticeData; }
    const QVariantList& deleteList() const { return deleteList_; }
    bool isNoticeOn() const { return noticeOn_; }
    bool isLoadBusy() const { return loadBusy_; }
    bool isSetBusy() const { return setBusy_; }
    // The name and address labels of a drawn row, and its panel.
    QVDClickableLabel* rowLabel(int row, int column) const;
    QVDPanel* rowPanel(int row) const;

    // ---- outlets ---------------------------------------------------------------------
    QWidget* formRoot = nullptr;
    QRadioButton* rdoMailNoticeOn = nullptr;
    QRadioButton* rdoMailNoticeOff = nullptr;
    QLabel* lblHeaderName = nullptr;
    QLabel* lblHeaderMailAddress = nullptr;
    QScrollArea* svMailNoticeUserList = nullptr;
    QVDButton* btnFromAddressBook = nullptr;
    QVDButton* btnInput = nullptr;
    QVDButton* btnDelete = nullptr;
    QVDButton* btnSet = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Loaded;
    void asyncAutoDeleteMailNoticeList();
    void bwAutoDeleteMailNoticeList_DoWork(Loaded* loaded, const SessionIds& ids);
    void bwAutoDeleteMailNoticeList_RunWorkerCompleted(const std::shared_ptr<Loaded>& loaded);
    void setStatus(bool on);
    // The setting as Set sends it: the switch, and every recipient in the
    // order shown (the notice off keeps its recipients).
    std::shared_ptr<AutoDeleteNoticeSetData> createNoticeData() const;
    void asyncAutoDeleteNoticeSet();
    int bwAutoDeleteNoticeSet_DoWork(const AutoDeleteNoticeSetData& record, const SessionIds& ids);
    void bwAutoDeleteNoticeSet_RunWorkerCompleted(int code);
    void closedZARN0210Window();
    void closedZARN0230Window();
    // Appends the entry unless its address is in the list already.
    bool addUnlessListed(const QVariantMap& entry);
    bool isListed(const QString& email) const;
    void applyNotice(bool on);

    QVariantList m_p_cAutoDeleteMailNoticeData;
    QVariantList deleteList_;
    bool noticeOn_ = false;
    bool loaded_ = false;  // a load has succeeded
    std::vector<QVDPanel*> rows_;
    std::vector<std::pair<QVDClickableLabel*, QVDClickableLabel*>> labels_;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0210Window;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0230Window;
    std::atomic<bool> loadBusy_{false};
    std::atomic<bool> setBusy_{false};
};

}  // namespace tenmori
