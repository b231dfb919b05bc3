#pragma once

#include <QString>

#include "syncfolder/SyncFolderMember.h"
#include "ui/QVDClickableLabel.h"
#include "ui/QVDPanel.h"

class QCheckBox;

namespace tenmori {

class QVDLabel;
class QVDSyncFolderMemberListItemView;

// Told whenever a row's selection flips.
class QVDSyncFolderMemberListItemViewDelegate {
public:
    virtual ~QVDSyncFolderMemberListItemViewDelegate() = default;
    virtual void didChangeSelectStatus(QVDSyncFolderMemberListItemView* row) = 0;
};

// One row of a member list: the member's login id and e-mail address side
// by side. Four modes: default (plain labels, no interaction), select (a
// check box sets the selection), delete (a click on either label flips the
// selection) and e-mail only (the address across the row). The mode is set
// before the values; the owning screen colours the row.
class QVDSyncFolderMemberListItemView : public QVDPanel, public QVDClickableLabelDelegate {
    Q_OBJECT
public:
    enum DisplayMode { kModeDefault = 1, kModeSelect = 2, kModeDelete = 3, kModeEmailOnly = 4 };
    static constexpr int kRowHeight = 30;
    static constexpr int kRowPitch = 29;

    explicit QVDSyncFolderMemberListItemView(QWidget* parent = nullptr);

    void setSelectMode();
    void setDeleteMode(bool hideDeleteButton);
    void setEmailOnlyMode();
    // Keeps the values and builds the labels; once per row.
    void setAccountId(const QString& accountId, const QString& loginId, const QString& email, const QString& addState);
    void setMember(const SyncFolderMember& member);

    int displayMode() const { return displayMode_; }
    bool isSelected() const { return isSelected_; }
    // Shows a selection the owner keeps (a row made again), without telling
    // the delegate.
    void setSelected(bool selected);
    bool isAddState() const { return !addState_.isEmpty(); }
    bool isHideDeleteButton() const { return isHideDeleteButton_; }
    SyncFolderMember getValues() const;

    void setDelegate(QVDSyncFolderMemberListItemViewDelegate* delegate) { delegate_ = delegate; }
    QVDSyncFolderMemberListItemViewDelegate* delegate() const { return delegate_; }
    QVDLabel* lblLoginId() const { return lblLoginId_; }
    QVDLabel* lblEmail() const { return lblEmail_; }
    QCheckBox* checkbox() const { return checkbox_; }

    void btnCheckbox_changed();
    void didClick(QVDClickableLabel* label) override;

private:
    void setLayout();
    void notify();

    int displayMode_ = kModeDefault;
    bool isSelected_ = false;
    bool isHideDeleteButton_ = false;
    QVDSyncFolderMemberListItemViewDelegate* delegate_ = nullptr;
    QVDLabel* lblLoginId_ = nullptr;
    QVDLabel* lblEmail_ = nullptr;
    QCheckBox* checkbox_ = nullptr;
    QString accountId_;
    QString loginId_;
    QString email_;
    QString addState_;
    bool existingInList_ = false;
};

}  // namespace tenmori
