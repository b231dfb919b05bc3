#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

namespace tenmori {

// A one-line text cut to `width` pixels of the font: the part that fits and
// "…" at a character boundary (never inside a character, a surrogate pair or
// a character with its combining marks); the text itself when it fits.
QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width,
                      Qt::TextElideMode mode = Qt::ElideMiddle);

// A service path ("//マイフォルダ/書類") as the client shows it: without the
// two leading slashes that begin every path of the service.
QString shownServicePath(const QString& path);

// A label for texts that may be longer than its place (paths, names): a
// one-line text that does not fit is drawn cut with "…" (elidedToWidth) as
// often as the label changes its size or font, and while it is cut its tool
// tip is the whole text, unless the label has a tool tip of its own. text()
// is the whole text. Texts of several lines are drawn as a QLabel draws them.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);
    ElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode = Qt::ElideMiddle);

    Qt::TextElideMode elideMode() const { return mode_; }
    void setElideMode(Qt::TextElideMode mode);
    // The text as drawn now.
    QString shownText() const;
    bool isCut() const { return shownText() != text(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

}  // namespace tenmori
