#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>

namespace tenmori {

// The status cell of a backup or restore list row: an icon (19 x 16 at the
// left) and a coloured word for the run state, with an optional second line
// naming why a run stopped. The text stays centred vertically, one line or
// two.
class QVDStatusLabel : public QWidget {
    Q_OBJECT
public:
    // A status view of the given size, showing nothing yet.
    explicit QVDStatusLabel(const QSize& size, QWidget* parent = nullptr);
    ~QVDStatusLabel() override;

    // Shows a run state (1 running … 9 not run; any other: no icon, no
    // text) with the reason of a stop: the character the run histories
    // store ('1' interrupted … '9' unexpected; '8', 0 and others: none).
    void setStatus(int state, int errorStatus);
    void setStatus(int state) { setStatus(state, 0); }
    void setFont(const QFont& font);

    // What is shown: the text exactly (a reason follows "\r\n"), its colour
    // and the icon's image name ("" for none).
    const QString& text() const { return text_; }
    QColor textColor() const;
    const QString& iconName() const { return iconName_; }

    QLabel* iconView() const { return m_ivIcon; }
    QLabel* textField() const { return m_txtText; }

    // The state word and colour, the icon name and the reason line of the
    // tables (empty texts for none).
    static QString stateText(int state);
    static QColor stateColor(int state);
    static QString stateImageName(int state);
    static QString reasonLine(int errorStatus);

private:
    QLabel* m_ivIcon;
    QLabel* m_txtText;
    QString text_;
    QString iconName_;
};

}  // namespace tenmori
