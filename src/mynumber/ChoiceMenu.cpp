/*
 * Places a heading and two equally sized, centred buttons from the window's current size, which
 * must therefore be final before the call.
 */
#include "mynumber/ChoiceMenu.h"

#include <QRectF>
#include <QWidget>

#include "mynumber/MyNumberViews.h"
#include "ui/QVDButton.h"

namespace tenmori::mynumber {

namespace {
constexpr double kChoiceWidth = 300;
constexpr double kChoiceHeight = 48;
}  // namespace

ChoiceButtons makeChoiceMenu(QWidget* window, const QString& heading, const MenuChoice& upper,
                             const MenuChoice& lower) {
    const double width = window->width();
    // Y counts upwards from the window's bottom, so a 30-high heading starting at height - 52
    // leaves 22 free above it.
    makeHeading(window, QRectF(20, window->height() - 52, width - 40, 30), heading);
    // A window 500 wide gives x = 100.
    const double x = (width - kChoiceWidth) / 2;
    const auto button = [&](const MenuChoice& choice) {
        return makeImageButton(window, QRectF(x, choice.y, kChoiceWidth, kChoiceHeight), choice.image, nullptr,
                               choice.hover, choice.title);
    };
    return {button(upper), button(lower)};
}

}  // namespace tenmori::mynumber
