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

namespace {

QString textOf(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

// Kind texts are short; the buffer only has to hold the longest.
constexpr size_t kKindTextBytes = 64;

}  // namespace

std::unique_ptr<FileData> copyRecord(const FileData* source) {
    auto copy = std::make_unique<FileData>();
    if (source != nullptr) copy->copy(source);
    return copy;
}

std::unique_ptr<LoginData> copyLogin(const LoginData* source) {
    auto copy = std::make_unique<LoginData>();
    if (source != nullptr) copy->copy(source);
    return copy;
}

QString kindTextOf(const FileData& item) {
    std::string name = item.getFileName() != nullptr ? item.getFileName() : "";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string kind;
    if (getFileTypeText(&kind, kKindTextBytes, name.c_str()) != kOk) return QString();
    return QString::fromStdString(kind);
}

QString saveTimeTextOf(const FileData& item) {
    std::string text;
    if (item.getSaveTime() == nullptr || convDatetimeToDatetimestr(&text, item.getSaveTime()) != kOk) return QString();
    return QString::fromStdString(text);
}

QString sizeTextOf(int64_t bytes, int* code) {
    std::string text;
    const int result = getSizeText(&text, bytes);
    if (code != nullptr) *code = result;
    return result == kOk ? QString::fromStdString(text) : QString();
}

DeletionDate deletionDateOf(const FileData& item) {
    const QString date = textOf(item.getAutoDeleteDate());
    const bool running = item.getAutoDeleteState() == '1';
    DeletionDate result;
    if (date.isEmpty()) {
        result.text = QStringLiteral("-");
    } else if (running) {
        result.text = QStringLiteral("削除処理中");
    } else {
        std::string text;
        const std::string digits = date.left(8).toStdString();
        convDatetimeToDatestr(&text, digits.c_str());
        result.text = QString::fromStdString(text);
    }
    result.red = !date.isEmpty() && running;
    return result;
}

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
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
    label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border: 1px solid #c8c8c8; color: #505050; }").arg(fill.name()));
    setWidgetFrame(label, frame);
    return label;
}

void runOnGuiAndWait(QObject* context, const std::function<void()>& work) {
    QMetaObject::invokeMethod(
        context, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace tenmori::dialogs
