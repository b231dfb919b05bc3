#pragma once

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>

#include "autodelete/RecipientScreens.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QTableView;

namespace tenmori {

class AddressList;
class AddressGroupList;
class AddressRowModel;
class QVDButton;
class QVDGroupComboBox;
struct SessionIds;

// Picks recipients of the mail notice from the contract's address book:
// every entry with all its addresses, narrowed by the reading's kana row
// (tabs) and by address group (chooser); ticks are kept across reloads. Add
// hands the ticked addresses back with 91; a new address registered in the
// registration window is handed back through fromZARN0220 (close with 0).
class QVDZARN0210WindowController : public QVDExWindowController, public RecipientScreen {
    Q_OBJECT
public:
    // The kana tabs, in their order on the screen.
    enum Tab { kTabAll = 0, kTabA, kTabKa, kTabSa, kTabTa, kTabNa, kTabHa, kTabMa, kTabYa, kTabRa, kTabWa, kTabOther };
    static constexpr int kTabCount = 12;
    static constexpr int kRowHeight = 32;
    // The most recipients the settings may hold.
    static constexpr int kMaxRecipientsInAll = 5;
    // The chooser's right edge.
    static constexpr int kGroupChooserRight = 735;

    explicit QVDZARN0210WindowController(QObject* parent = nullptr);
    ~QVDZARN0210WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    // ---- what the opener hands over and reads back ---------------------------------
    void setRegisteredList(const QVariantList& list) override { registeredList_ = list; }
    QVariantList checkedList() const override { return checkedList_; }
    QVariantMap fromZARN0220() const override { return fromZARN0220_; }

    // ---- handlers ------------------------------------------------------------------
    void btnTab_Click(int tab);
    void comboBoxWillDismiss(int index);
    void btnSelectCheck_Click(int row, bool ticked);
    void btnCreateNotice_Click();
    void btnAdd_Click();
    void btnClose_Click();

    void asyncAddressList();
    void asyncAddressGroupList();
    void initGroupComboBox();
    void dispScreen();
    bool checkConfirm(const QString& userName, const QString& email) const;
    void existCheckParam();
    void checkAddValue();
    int openZARN0220Window();
    void closedZARN0220Window();

    // ---- state -----------------------------------------------------------------------
    AddressRowModel* addressModel() const { return model_; }
    // The groups loaded, shared with the registration window.
    const std::shared_ptr<QVariantList>& groupList() const { return groupList_; }
    const std::optional<QString>& requestFilter() const { return requestFilter_; }
    const std::optional<QString>& requestGroupId() const { return requestGroupId_; }
    int selectedTab() const { return selectedTab_; }
    bool isLoading() const { return m_bGetAddressListIsBusy || m_bGetAddressGroupListIsBusy || isRequestGroupList_; }
    // The registration window while it is open.
    std::shared_ptr<QVDExWindowController> registrationWindow() const { return m_p_cZARN0220Window; }

    // ---- outlets ---------------------------------------------------------------------
    std::array<QVDButton*, kTabCount> tabButtons{};
    QVDGroupComboBox* cmbGroupList = nullptr;
    QLabel* lblGroupName = nullptr;
    QLabel* lblHeaderName = nullptr;
    QLabel* lblHeaderMailAddress = nullptr;
    QLabel* lblHeaderSelect = nullptr;
    QTableView* svAddressListView = nullptr;
    QVDButton* btnCreateNotice = nullptr;
    QVDButton* btnAdd = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    int bwAddressList_DoWork(AddressList* list, const char* filter, const char* groupId, const SessionIds& ids);
    void bwAddressList_RunWorkerCompleted(const std::shared_ptr<AddressList>& list, int code);
    int bwAddressGroupList_DoWork(AddressGroupList* list, const SessionIds& ids);
    void bwAddressGroupList_RunWorkerCompleted(const std::shared_ptr<AddressGroupList>& list, int code);
    void showTab(int tab);
    void fitGroupComboBox();
    static QString checkKey(const QString& userName, const QString& email);

    AddressRowModel* model_ = nullptr;
    std::shared_ptr<QVariantList> groupList_ = std::make_shared<QVariantList>();
    QHash<QString, int> groupCountList_;
    int addressTotal_ = 0;
    QVariantList checkedList_;
    QSet<QString> checkedKeys_;
    QVariantList registeredList_;
    QVariantMap fromZARN0220_;
    std::optional<QString> requestFilter_;
    std::optional<QString> requestGroupId_;
    bool isRequestGroupList_ = true;
    int selectedTab_ = kTabAll;
    QString groupChoiceText_;
    bool m_bGetAddressListIsBusy = false;
    bool m_bGetAddressGroupListIsBusy = false;
    std::shared_ptr<QVDExWindowController> m_p_cZARN0220Window;
};

}  // namespace tenmori
