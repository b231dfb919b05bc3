#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <string>
#include <vector>

#include "ui/QVDExWindowController.h"

class QCheckBox;
class QScrollArea;

namespace tenmori {

class QVDButton;
class QVDPanel;
class QVDTextField;
struct SessionIds;

// Registers a new entry of the contract's address book (name, reading, up
// to three addresses, the groups it belongs to) and creates address groups.
// The groups come from the recipient picker, whose list it shares and
// extends. Once the input has passed its checks and is sent, `inputData`
// holds the name and first address, and keeps them when the service refuses
// the entry: the picker then takes them as a recipient all the same when
// the window closes. Before that `inputData` stays empty.
class QVDZARN0220WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    using GroupList = std::shared_ptr<QVariantList>;

    explicit QVDZARN0220WindowController(QObject* parent = nullptr);
    ~QVDZARN0220WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    // The groups to offer ("groupId", "groupName"): the opener's own list,
    // which groups created here are appended to. GUI thread.
    void setRegistGroupList(GroupList groups) { registGroupList_ = std::move(groups); }
    const GroupList& registGroupList() const { return registGroupList_; }
    // The name and first address sent for registration; empty until an
    // input passed its checks.
    const QVariantMap& inputData() const { return inputData_; }
    void setInputData(const QVariantMap& data) { inputData_ = data; }
    // The ticked groups, in the order of ticking.
    const QVariantList& checkedList() const { return checkedList_; }
    void setCheckedList(const QVariantList& list) { checkedList_ = list; }

    // ---- handlers ------------------------------------------------------------------
    void btnAddAdress_Click();
    void btnAddGroup_Click();
    void btnSelectCheck_Click(int tag, bool ticked);
    void btnClose_Click();
    void controlTextDidChange();

    void isEnableBtnNextToComfirm();
    void isEnableBtnAddGroup();
    void dispScreen();
    bool checkConfirm(const QString& groupName) const;
    void inputTextBlankCheck();
    bool checkInputValue();
    bool checkInputValueForGroup();
    void createInputData();
    void createHTML();

    // The body of the last registration attempt.
    const std::string& requestBody() const { return m_strHTML; }
    bool isBusy() const { return m_bOutputAdrgroupBusy; }
    // The check box of the group at `index` as drawn; null outside.
    QCheckBox* groupCheckBox(int index) const;

    // ---- outlets ---------------------------------------------------------------------
    QVDTextField* txtName = nullptr;
    QVDTextField* txtNameKana = nullptr;
    QVDTextField* txtEmail = nullptr;
    QVDTextField* txtEmail2 = nullptr;
    QVDTextField* txtEmail3 = nullptr;
    QVDTextField* txtGroupName = nullptr;
    QScrollArea* svGroupScrollView = nullptr;
    QScrollArea* svSettingScrollView = nullptr;
    QVDButton* btnAddAdress = nullptr;
    QVDButton* btnAddGroup = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void asyncAdd_Adr();
    int bwAdd_Adr_DoWork(const std::string& body, const SessionIds& ids);
    void bwAdd_Adr_DoWork_Completed(int code);
    void asyncAdd_Adrgroup();
    int bwAdd_Adrgroup_DoWork(std::string* groupId, const std::string& groupName, const SessionIds& ids);
    void bwAdd_Adrgroup_DoWork_RunWorkerCompleted(int code, const QString& groupId, const QString& groupName);

    GroupList registGroupList_ = std::make_shared<QVariantList>();
    QVariantList checkedList_;
    QVariantMap inputData_;
    std::string m_strHTML;
    bool m_initialStart = true;
    bool m_bOutputAdrgroupBusy = false;
    std::vector<QVDPanel*> rows_;
    std::vector<QCheckBox*> checks_;
};

}  // namespace tenmori
