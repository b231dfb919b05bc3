#pragma once

#include <QString>

class QWidget;

namespace tenmori {

class QVDButton;

namespace mynumber {

// One choice of a two-choice menu screen: its picture button (300 x 48,
// centred) with the lower edge `y` points above the window's bottom.
struct MenuChoice {
    double y = 0;
    const char* image = nullptr;
    const char* hover = nullptr;
    QString title;
};

struct ChoiceButtons {
    QVDButton* upper = nullptr;
    QVDButton* lower = nullptr;
};

// The heading along the top of a fixed-size menu window and its two choice
// buttons one above the other.
ChoiceButtons makeChoiceMenu(QWidget* window, const QString& heading, const MenuChoice& upper, const MenuChoice& lower);

}  // namespace mynumber
}  // namespace tenmori
