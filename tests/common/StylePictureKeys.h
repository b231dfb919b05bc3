#pragma once

// The pictures the widget style keeps in the application's picture cache
// (QPixmapCache), counted by their keys. Qt's Fusion style draws push
// buttons, header sections, combo and spin boxes, sliders and every arrow
// (scroll bars, trees, headers) once into a cached picture, keyed among others
// by the cache key of the palette in the style option. A palette that is a
// new one for each window makes new keys, and so new pictures, for each
// window opened. Installed as the application's style for as long as it
// lives, this proxy notes the key of each such drawing.

#include <QApplication>
#include <QProxyStyle>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <map>
#include <string>

namespace tenmori::test {

class StylePictureKeys : public QProxyStyle {
public:
    StylePictureKeys() : QProxyStyle(QStringLiteral("Fusion")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        switch (element) {
            case PE_PanelButtonCommand:
            case PE_IndicatorArrowUp:
            case PE_IndicatorArrowDown:
            case PE_IndicatorArrowLeft:
            case PE_IndicatorArrowRight:
            case PE_IndicatorHeaderArrow:
            case PE_IndicatorBranch:
                note("primitive", element, option, widget);
                break;
            default:
                break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderSection) note("control", element, option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        switch (control) {
            case CC_ScrollBar:
            case CC_ComboBox:
            case CC_SpinBox:
            case CC_Slider:
                note("complex", control, option, widget);
                break;
            default:
                break;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    // What is being drawn from now on, named in the keys it notes.
    void setScene(const std::string& scene) { scene_ = scene; }

    // The distinct keys noted so far, each with the widget that first drew it
    // ("scene / widget class").
    const std::map<std::string, std::string>& keys() const { return keys_; }
    // The bytes the keys' text takes as the cache holds it (UTF-16).
    size_t keyBytes() const {
        size_t bytes = 0;
        for (const auto& [key, drawnBy] : keys_) bytes += key.size() * sizeof(char16_t);
        return bytes;
    }

private:
    void note(const char* kind, int element, const QStyleOption* option, const QWidget* widget) const {
        // As the style writes its keys: what is drawn, then its state,
        // direction, active parts, palette and size, in hexadecimal.
        const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option);
        const QString key =
            QStringLiteral("%1-%2-%3-%4-%5-%6-%7-%8")
                .arg(QLatin1String(kind))
                .arg(element, 8, 16, QLatin1Char('0'))
                .arg(uint(option->state), 8, 16, QLatin1Char('0'))
                .arg(uint(option->direction), 8, 16, QLatin1Char('0'))
                .arg(complex != nullptr ? uint(complex->activeSubControls) : 0u, 8, 16, QLatin1Char('0'))
                .arg(quint64(option->palette.cacheKey()), 16, 16, QLatin1Char('0'))
                .arg(option->rect.width(), 8, 16, QLatin1Char('0'))
                .arg(option->rect.height(), 8, 16, QLatin1Char('0'));
        std::string drawnBy = scene_ + " / (no widget)";
        if (widget != nullptr) {
            drawnBy = scene_ + " / " + widget->metaObject()->className();
            if (!widget->objectName().isEmpty()) drawnBy += " " + widget->objectName().toStdString();
        }
        keys_.emplace(key.toStdString(), drawnBy);
    }

    std::string scene_;
    mutable std::map<std::string, std::string> keys_;
};

// Puts a StylePictureKeys in as the application's style while it lives (the
// client's windows may put their own style over it), then the plain style
// that was there before.
class ScopedStylePictureKeys {
public:
    ScopedStylePictureKeys() : previous_(plainStyleName()), keys_(new StylePictureKeys) {
        QApplication::setStyle(keys_);  // the application owns it from here
    }
    ~ScopedStylePictureKeys() { QApplication::setStyle(previous_); }
    ScopedStylePictureKeys(const ScopedStylePictureKeys&) = delete;
    ScopedStylePictureKeys& operator=(const ScopedStylePictureKeys&) = delete;

    StylePictureKeys& operator*() const { return *keys_; }
    StylePictureKeys* operator->() const { return keys_; }

private:
    // The name of the style below any proxies.
    static QString plainStyleName() {
        const QStyle* style = QApplication::style();
        while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
        return style->name();
    }

    QString previous_;
    StylePictureKeys* keys_;
};

}  // namespace tenmori::test
