#pragma once

#include <QRadioButton>

namespace tenmori {

// The radio button whose title colour a screen changes.
class QVDButtonCell : public QRadioButton {
    Q_OBJECT
public:
    explicit QVDButtonCell(QWidget* parent = nullptr);

    // The whole title in this colour; the font stays.
    void setTextColor(const QColor& color);
};

}  // namespace tenmori
