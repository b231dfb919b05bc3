#pragma once

#include <QComboBox>
#include <QDate>
#include <functional>
#include <optional>

namespace tenmori {

// A combo box for one part of a date, filled by itself: after a dash entry
// "−" (U+2212) for "not set", the years 1900 to the current year (type 1),
// the months "01" to "12" (type 2) or the days "01" to "31" (type 3).
class QVDComboBox : public QComboBox {
    Q_OBJECT
public:
    enum InitializeType { Year = 1, Month = 2, Day = 3 };

    explicit QVDComboBox(QWidget* parent = nullptr);

    std::optional<int> initializeType() const { return initializeType_; }
    void setInitializeType(std::optional<int> type) { initializeType_ = type; }

    // Appends the entries of the type and selects the dash. The type is
    // cleared, so a later call changes nothing; nothing happens without a
    // type or with one outside 1 to 3.
    void initialize();

    // Where the current date comes from (tests set a fixed day).
    void setCurrentDate(std::function<QDate()> today);

    // The dash entry.
    static QString notSetEntry();

private:
    std::optional<int> initializeType_;
    std::function<QDate()> today_;
};

}  // namespace tenmori
