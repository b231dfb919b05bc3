/*
 * Gives the file windows their common building blocks: record copies that a worker can own, label
 * and background helpers, and a blocking call into the GUI thread. The look helpers work on a copy
 * of the widget's palette and set it back, so the other colours stay as they were. Labels belong
 * to the parent widget passed in.
 */
#include "browser/dialogs/DialogCommon.h"

#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>

#include "browser/BrowserImages.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"

namespace tenmori::dialogs {

std::unique_ptr<FileData> copyRecord(const FileData* source) {
    auto copy = std::make_unique<FileData>();
    // Null still yields a record, so callers can dereference the result without a test.
    if (source != nullptr) copy->copy(source);
    return copy;
}

std::unique_ptr<LoginData> copyLogin(const LoginData* source) {
    auto copy = std::make_unique<LoginData>();
    if (source != nullptr) copy->copy(source);
    return copy;
}

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    // Without this a child widget would not paint its Window colour, since Qt leaves that off by
    // default.
    widget->setAutoFillBackground(true);
}

void setPatternBackground(QWidget* widget, const char* imageName) {
    const QPixmap pattern = browserImageNamed(imageName);
    if (widget == nullptr || pattern.isNull()) return;
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Window, QBrush(pattern));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    label->setPalette(colours);
}

QLabel* makeLabel(QWidget* parent, const QRectF& frame, const QString& text, double points, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), points, bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    setWidgetFrame(label, frame);
    return label;
}

QLabel* makeBackLabel(QWidget* parent, const QRectF& frame, const QColor& fill) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // QColor::name() gives "#rrggbb", so 0xf4, 0xf4, 0xf4 is written as "#f4f4f4" and an alpha
    // value in the fill is lost.
    label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border: 1px solid #c8c8c8; color: #505050; }").arg(fill.name()));
    setWidgetFrame(label, frame);
    return label;
}

void runOnGuiAndWait(QObject* context, const std::function<void()>& work) {
    // The blocking connection returns only after the work has run, which is why `work` can be
    // captured by reference. The work runs in the thread `context` lives in; a call from that same
    // thread would wait for itself forever.
    QMetaObject::invokeMethod(
        context, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace tenmori::dialogs
