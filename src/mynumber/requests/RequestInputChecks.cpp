/*
 * Helpers for the request input forms: they move dates between three combo boxes and their text
 * parts, tidy and check typed text, and show the resulting message. The checks only return a
 * TextCheck; nothing is displayed until the caller passes it to refuse.
 */
#include "mynumber/requests/RequestInputChecks.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/QVDCommon.h"

namespace tenmori::request_input {

namespace {

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Strips blanks and tabs at both ends but stops at a line break, so "\n a " keeps its first two
// characters. Text of blanks alone becomes empty.
QString trimmedBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

// The order is year, month, day. Days always run from 01 to 31, whatever the month, so a choice
// such as 02/31 is possible here.
void fillDateCombos(const DateCombos& combos, const std::vector<int>& years) {
    combos[0]->clear();
    for (const int year : years) combos[0]->addItem(QString::number(year));
    combos[1]->clear();
    for (int month = 1; month <= 12; ++month) combos[1]->addItem(twoDigits(month));
    combos[2]->clear();
    for (int day = 1; day <= 31; ++day) combos[2]->addItem(twoDigits(day));
}

// The parts must be spelled as the entries are: "03" finds March, "3" finds nothing. findText then
// gives -1, which leaves that box without a selection.
void selectDate(const DateCombos& combos, const request_period::DateParts& parts) {
    const std::string* texts[] = {&parts.year, &parts.month, &parts.day};
    for (size_t i = 0; i < combos.size(); ++i) {
        combos[i]->setCurrentIndex(combos[i]->findText(QString::fromStdString(*texts[i])));
    }
}

// A box without a selection yields an empty part.
request_period::DateParts partsOf(const DateCombos& combos) {
    auto text = [](const QComboBox* box) {
        return box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
    };
    return {text(combos[0]), text(combos[1]), text(combos[2])};
}

void trimBlanks(QPlainTextEdit* view) {
    const QString text = view->toPlainText();
    const QString trimmed = trimmedBlanks(text);
    // Written back only on a real change, since setPlainText resets the cursor and the undo
    // history.
    if (trimmed != text) view->setPlainText(trimmed);
}

// Empty text returns at once with just `empty` set, leaving the caller to decide whether that is
// an error. Length comes before forbidden characters, so one message at most results. With
// maxLength 10, ten UTF-16 units pass and eleven don't; blanks at the ends count.
TextCheck checkText(const QString& text, const char* label, int maxLength, bool noQuoteOrComma) {
    TextCheck check;
    check.empty = text.trimmed().isEmpty();
    if (check.empty) return check;
    if (text.size() > maxLength) {
        check.code = kMsgTooLong;
        check.message = substituteMessage(getErrorMessage(kMsgTooLong), {label, std::to_string(maxLength).c_str()});
    } else if (noQuoteOrComma && (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')))) {
        check.code = kMsgForbidden;
        check.message = substituteMessage(getErrorMessage(kMsgForbidden), {label, kForbiddenNames});
    }
    return check;
}

TextCheck emptyText(const char* label) {
    TextCheck check;
    check.empty = true;
    check.code = kErrEnterProperly;
    check.message = substituteMessage(getErrorMessage(kErrEnterProperly), {label});
    return check;
}

// Always returns false, so a check can show its message, set the focus and fail in one return
// statement.
bool refuse(const TextCheck& check, QWidget* field) {
    QVDCommon::displayErrorMessage(QString::fromStdString(check.message));
    if (field != nullptr) field->setFocus();
    return false;
}

bool askLeave() { return QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kAskLeaveRequest))); }

}  // namespace tenmori::request_input
