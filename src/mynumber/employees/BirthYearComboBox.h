#pragma once

#include "ui/QVDComboBox.h"

namespace tenmori {

// The year list of a birthday: while no year is chosen, its list opens with
// 1980 at the top and highlighted (most birthdays lie near it); the choice
// itself stays "−" until the user picks a year.
class BirthYearComboBox : public QVDComboBox {
    Q_OBJECT
public:
    static constexpr int kOpeningYear = 1980;

    explicit BirthYearComboBox(QWidget* parent = nullptr);

    void showPopup() override;
};

}  // namespace tenmori
