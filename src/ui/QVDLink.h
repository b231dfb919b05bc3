#pragma once

#include <QColor>
#include <QLabel>

#include "core/RecordText.h"
#include "ui/QVDEvent.h"

namespace tenmori {

// A hyperlink-like label: underlined and clickable while its link is
// enabled, with text colours for the enabled and disabled states and an
// attached file identifier.
class QVDLink : public QLabel {
    Q_OBJECT
public:
    explicit QVDLink(QWidget* parent = nullptr);
    ~QVDLink() override;

    // The clicked event: the handler gets the user info.
    void setClickedEvent(QObject* target, EventHandler handler, QVariant userInfo = {});
    void releaseClickedEvent() { clicked_.release(); }
    void releaseEvent() { releaseClickedEvent(); }

    // Enabling underlines the text and sets the enabled colour (when one is
    // set); disabling removes the underline and sets the disabled colour.
    void setLinkEnabled(bool enabled);
    bool getLinkEnabled() const { return linkEnabled_; }

    void setUnderline();
    void unsetUnderline();

    // A non-empty identifier is stored; null or "" empties it. The getter
    // gives "" when none is stored.
    void setFileId(const char* fileId);
    const char* getFileId() const { return fileId_.get(); }

    QColor linkEnabledColor() const { return enabledColor_; }
    void setLinkEnabledColor(const QColor& color) { enabledColor_ = color; }
    QColor linkDisabledColor() const { return disabledColor_; }
    void setLinkDisabledColor(const QColor& color) { disabledColor_ = color; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // While the link is enabled, a font given later (a screen's layout font)
    // is underlined again.
    void changeEvent(QEvent* event) override;

private:
    void setTextColor(const QColor& color);
    void setUnderlined(bool underlined);

    ControlEvent clicked_;
    bool linkEnabled_ = true;
    Text fileId_;
    QColor enabledColor_;
    QColor disabledColor_;
    bool settingUnderline_ = false;
};

}  // namespace tenmori
