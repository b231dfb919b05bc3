#pragma once

#include <QPalette>
#include <QProxyStyle>
#include <cstddef>
#include <unordered_map>
#include <vector>

class QStyle;

namespace tenmori {

// The application's widget style, drawing every control with one palette
// object for each set of colours.
//
// The windows and panels of the client give themselves palettes (white
// forms, tiled backgrounds, coloured titles), and Qt hands every widget
// below such a palette a palette object of its own, with a cache key of its
// own, even when the colours are the same in every window. The style keeps
// the pictures of push buttons, combo and spin boxes, headers, sliders and
// of the arrows of scroll bars and trees in the application's picture cache
// under that key, so every window opened would cache all of them again,
// until the cache is full. This style hands the style below it the first
// palette it met with the same colours instead: the same picture, found
// again in every window.
class SharedPaletteStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over `base` (owned from here), or over the application's default style.
    explicit SharedPaletteStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The palette kept for the colours of `palette` (in its colour group).
    // Past kMostPalettes different sets of colours, a new set is handed on
    // as it is.
    QPalette shared(const QPalette& palette) const;
    size_t sharedCount() const { return count_; }
    static constexpr size_t kMostPalettes = 256;

private:
    mutable std::unordered_map<size_t, std::vector<QPalette>> palettes_;
    mutable size_t count_ = 0;
};

// Puts a SharedPaletteStyle over the application's style, unless the
// application's style is one already. Every window of the client calls it.
void useSharedPaletteStyle();

}  // namespace tenmori
