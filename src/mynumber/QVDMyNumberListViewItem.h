#pragma once

#include <memory>
#include <string>

#include "ui/QVDPanel.h"

class QCheckBox;

namespace tenmori {

class MyNumberAuthData;
class QVDLabel;

// One user of the handling-authority list: login id, e-mail, nickname, the
// check box of the new state and the current state, with its own copy of the
// user's entry. The authority screen presents it per mode: list (current
// state only), edit (check box) and confirm (new state, no check box).
class QVDMyNumberListViewItem : public QVDPanel {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    // The cells from the left: login id, e-mail, nickname, check box column,
    // current state; side by side, their borders overlapping.
    static constexpr int kLoginIdWidth = 170;
    static constexpr int kEmailWidth = 200;
    static constexpr int kNicknameWidth = 200;
    static constexpr int kCheckboxWidth = 51;
    static constexpr int kCurrentWidth = 83;
    // The row's width with every cell: 700.
    static constexpr int kFullWidth = kLoginIdWidth + kEmailWidth + kNicknameWidth + kCheckboxWidth + kCurrentWidth - 4;

    explicit QVDMyNumberListViewItem(QWidget* parent = nullptr);
    ~QVDMyNumberListViewItem() override;

    // Fills the row with a copy of `data`: the texts, the current authority
    // and, from the entry's changed flag, the new one.
    void setMyNumberAuthData(const MyNumberAuthData& data);
    // The row's copy, its changed flag following the check box.
    const MyNumberAuthData& getMyNumberAuthData() const { return *m_p_cMyNumberAuthData; }

    // The check box was clicked: the new state follows it.
    void btnCheckbox_changed();
    // Presentation of list (1), edit (2) and confirm (3) mode.
    void hideCheckbox();
    void showCheckbox();
    void disableCheckbox();
    // Drops the row's change.
    void reset();

    const std::string& accountId() const { return accountId_; }
    const std::string& loginId() const { return loginId_; }
    bool oldMyNumberAuth() const { return oldMyNumberAuth_; }
    bool newMyNumberAuth() const { return newMyNumberAuth_; }
    bool isAuthChanged() const { return isAuthChanged_; }

    // ---- cells --------------------------------------------------------------
    QVDLabel* lblLoginId = nullptr;
    QVDLabel* lblEmail = nullptr;
    QVDLabel* lblNickname = nullptr;
    QVDLabel* lblChkBackground = nullptr;
    QVDLabel* lblNewMyNumberAuth = nullptr;
    QVDLabel* lblOldMyNumberAuth = nullptr;
    QCheckBox* checkbox = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLayout();
    void showStates();
    void placeCells();

    std::unique_ptr<MyNumberAuthData> m_p_cMyNumberAuthData;
    std::string accountId_;
    std::string loginId_;
    bool oldMyNumberAuth_ = false;
    bool newMyNumberAuth_ = false;
    bool isAuthChanged_ = false;
    // 1 list, 2 edit, 3 confirm.
    int mode_ = 1;
};

}  // namespace tenmori
