/*
 * Fills a combo box with the numbers of a year, month or day list, behind an entry for no choice.
 * The type has to be set before initialize(), which uses it up.
 */
#include "ui/QVDComboBox.h"

#include <QStringList>
#include <utility>

namespace tenmori {

namespace {

constexpr int kFirstYear = 1900;

QStringList numbered(int first, int last, int width) {
    QStringList entries;
    for (int value = first; value <= last; ++value) {
        // Padded with zeros to the width: 3 with width 2 gives "03", while width 0 adds no
        // padding.
        entries.append(QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
    }
    return entries;
}

}  // namespace

QVDComboBox::QVDComboBox(QWidget* parent) : QComboBox(parent), today_([] { return QDate::currentDate(); }) {}

QString QVDComboBox::notSetEntry() { return QString(QChar(0x2212)); }

void QVDComboBox::setCurrentDate(std::function<QDate()> today) {
    // An empty function is ignored, so today_ stays callable for the year list.
    if (today) {
        today_ = std::move(today);
    }
}

void QVDComboBox::initialize() {
    if (!initializeType_) {
        return;
    }
    QStringList entries;
    switch (*initializeType_) {
        case Year:
            entries = numbered(kFirstYear, today_().year(), 0);
            break;
        case Month:
            entries = numbered(1, 12, 2);
            break;
        case Day:
            entries = numbered(1, 31, 2);
            break;
        default:
            return;
    }
    entries.prepend(notSetEntry());
    addItems(entries);
    initializeType_.reset();
    setCurrentIndex(0);
}

}  // namespace tenmori
