/*
 * Colours a radio button's title by setting both palette roles a style may draw it with, leaving
 * the rest.
 */
#include "ui/QVDButtonCell.h"

namespace tenmori {

QVDButtonCell::QVDButtonCell(QWidget* parent) : QRadioButton(parent) {}

void QVDButtonCell::setTextColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    colours.setColor(QPalette::ButtonText, color);
    setPalette(colours);
}

}  // namespace tenmori
