#pragma once

#include <QString>
#include <array>
#include <string>

#include "ui/QVDExWindowController.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tenmori {

class QVDButton;

// The schedule step of the backup setup: every day or on chosen weekdays,
// at up to three times of day. On the first run (the settings not set up
// yet) the source step opens it with the destination, the folder and the
// folder's add date, and Complete writes the whole first setup and closes
// with 19; opened from the backup settings window it changes only the
// schedule and closes with 1. Back returns to the opener.
class QVDBackupTimingInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    // The value of a time slot without a time, and the hour and minute
    // stored for it.
    static constexpr int kNoTime = 9999;
    static constexpr int kNoHourMinute = 99;

    // One time slot as its two boxes show it: "--" or empty is unset.
    struct SlotText {
        QString hour;
        QString minute;
    };
    // The slots' times as hour × 100 + minute in ascending order, unset
    // slots kNoTime at the end; or the code that refuses them: 1026 when no
    // slot is set whole, 1028 when one has only its hour or its minute, 1025
    // when two times are the same.
    static int sortedTimes(const std::array<SlotText, 3>& texts, std::array<int, 3>* times);

    explicit QVDBackupTimingInputWindowController(QObject* parent = nullptr);
    ~QVDBackupTimingInputWindowController() override;

    // First run: what the earlier steps chose (copies).
    void setToFolderId(const std::string& id) { m_p_sToFolderId = id; }
    void setFromFolderPath(const std::string& path) { m_p_sFromFolderPath = path; }
    void setFromFolderAddDate(const std::string& date) { m_p_sFromFolderAddDate = date; }

    void windowDidLoad() override;
    void QVDForm_Shown() override;

    void rdoBackupTimingFlgDay_CheckedChanged();
    void rdoBackupTimingFlgWeek_CheckedChanged();
    void changeCompleteButtonState();
    void btnBack_Click();
    void btnComplete_Click();
    bool checkBackupExec() const;

    // Selects a slot's hour and minute (-1: "--"), as the user would.
    void setSlot(int slot, int hour, int minute);

    QRadioButton* rdoBackupTimingFlgDay = nullptr;
    QRadioButton* rdoBackupTimingFlgWeek = nullptr;
    // Monday first.
    std::array<QCheckBox*, 7> chkBackupTimingWeek{};
    std::array<QComboBox*, 3> cmbBackupTimingHour{};
    std::array<QComboBox*, 3> cmbBackupTimingMin{};
    QVDButton* btnBack = nullptr;
    QVDButton* btnComplete = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    std::array<SlotText, 3> slotTexts() const;
    int store(bool firstRun, const std::array<int, 3>& times);

    std::string m_p_sToFolderId;
    std::string m_p_sFromFolderPath;
    std::string m_p_sFromFolderAddDate;
};

}  // namespace tenmori
