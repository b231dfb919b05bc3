#include "ui/SharedPaletteStyle.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QRgba64>
#include <QStyle>
#include <QStyleOption>
#include <functional>

namespace tenmori {

namespace {

size_t mix(size_t seed, quint64 value) {
    return seed ^ (std::hash<quint64>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The same for palettes whose brushes are the same in every group and role
// (textures and gradients are told apart by the comparison, not here).
size_t coloursHash(const QPalette& palette) {
    size_t seed = 0;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush& brush = palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
            seed = mix(seed, quint64(brush.style()));
            seed = mix(seed, quint64(brush.color().rgba64()));
        }
    }
    return seed;
}

// Draws a copy of the option, of its own type and version, that carries the
// shared palette; whether the option was one of those types.
template <class Option, class Draw>
bool drawCopy(const SharedPaletteStyle& style, const QStyleOption* option, const Draw& draw) {
    if (option->version != Option::Version) return false;
    Option copy(*static_cast<const Option*>(option));
    copy.palette = style.shared(option->palette);
    draw(&copy);
    return true;
}

// The options of the controls whose pictures the styles cache, and of what
// draws them (a push button's bevel, a tree's branches); any other option
// is drawn as it is.
template <class Draw>
void drawShared(const SharedPaletteStyle& style, const QStyleOption* option, const Draw& draw) {
    bool drawn = false;
    if (option != nullptr) {
        switch (option->type) {
            case QStyleOption::SO_Default:
                drawn = drawCopy<QStyleOption>(style, option, draw);
                break;
            case QStyleOption::SO_Button:
                drawn = drawCopy<QStyleOptionButton>(style, option, draw);
                break;
            case QStyleOption::SO_Header:
                drawn = option->version == QStyleOptionHeaderV2::Version
                            ? drawCopy<QStyleOptionHeaderV2>(style, option, draw)
                            : drawCopy<QStyleOptionHeader>(style, option, draw);
                break;
            case QStyleOption::SO_ViewItem:
                drawn = drawCopy<QStyleOptionViewItem>(style, option, draw);
                break;
            case QStyleOption::SO_Slider:
                drawn = drawCopy<QStyleOptionSlider>(style, option, draw);
                break;
            case QStyleOption::SO_SpinBox:
                drawn = drawCopy<QStyleOptionSpinBox>(style, option, draw);
                break;
            case QStyleOption::SO_ToolButton:
                drawn = drawCopy<QStyleOptionToolButton>(style, option, draw);
                break;
            case QStyleOption::SO_ComboBox:
                drawn = drawCopy<QStyleOptionComboBox>(style, option, draw);
                break;
            default:
                break;
        }
    }
    if (!drawn) draw(option);
}

}  // namespace

SharedPaletteStyle::SharedPaletteStyle(QStyle* base) : QProxyStyle(base) {}

QPalette SharedPaletteStyle::shared(const QPalette& palette) const {
    const size_t hash = coloursHash(palette);
    const auto found = palettes_.find(hash);
    if (found != palettes_.end()) {
        for (const QPalette& kept : found->second) {
            if (kept == palette) {  // every brush of every group
                QPalette handed = kept;
                handed.setCurrentColorGroup(palette.currentColorGroup());
                return handed;
            }
        }
    }
    if (count_ < kMostPalettes) {
        palettes_[hash].push_back(palette);
        ++count_;
    }
    return palette;
}

void SharedPaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    drawShared(*this, option,
               [&](const QStyleOption* shown) { QProxyStyle::drawPrimitive(element, shown, painter, widget); });
}

void SharedPaletteStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    drawShared(*this, option,
               [&](const QStyleOption* shown) { QProxyStyle::drawControl(element, shown, painter, widget); });
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const {
    // A complex control's option is copied as its own type: a complex one.
    drawShared(*this, option, [&](const QStyleOption* shown) {
        QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex*>(shown), painter, widget);
    });
}

void useSharedPaletteStyle() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QStyle* current = QApplication::style();
    if (current == nullptr || qobject_cast<SharedPaletteStyle*>(current) != nullptr) return;
    // The proxy takes the application's style over: the application does
    // not delete a style that is no longer its own child.
    QApplication::setStyle(new SharedPaletteStyle(current));
}

}  // namespace tenmori
