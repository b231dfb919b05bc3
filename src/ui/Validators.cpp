#include "ui/Validators.h"

#include <QDate>
#include <QRegularExpression>

#include "platform/ui/Clock.h"

namespace tenmori {

namespace {

constexpr int kEmailMaxLength = 256;
constexpr int kFolderNameMaxLength = 255;
constexpr int kMyNumberLength = 12;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The characters of an address's local part besides the dot.
#define TM_LOCAL_CLASS "a-zA-Z0-9!#$%&'*+\\-/=?^_`{|}~"

// The whole address: a local part of class characters and dots that begins
// with a class character, "@", and a domain of two or more labels, each made
// of letters and digits with single hyphens inside. Written flat, without a
// repetition inside another, so that matching takes linear time whatever the
// input: a hyphen or a dot must be followed by a letter or a digit, and the
// domain must hold a dot.
const QRegularExpression& addressPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[" TM_LOCAL_CLASS "][" TM_LOCAL_CLASS
                       ".]*@(?=[^@]*[.])[A-Za-z0-9](?:[A-Za-z0-9]|[-.](?=[A-Za-z0-9]))*\\z"));
    return pattern;
}

// An address whose domain is only digits and dots (an IPv4 address).
const QRegularExpression& numericDomainPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[" TM_LOCAL_CLASS "][" TM_LOCAL_CLASS ".]*@[0-9.]+\\z"));
    return pattern;
}

#undef TM_LOCAL_CLASS

// The punctuation no domain may hold.
bool isDomainPunctuation(QChar c) {
    static const QString set = QStringLiteral("!#$%&'()*+,/:;<=>?[\\]^_{|}~\"`");
    return set.contains(c);
}

// White space that the trimming rule removes at the ends: the space
// separators and the tab, but not the ideographic space.
bool isTrimmedSpace(QChar c) {
    return c == QLatin1Char('\t') || (c.category() == QChar::Separator_Space && c.unicode() != 0x3000);
}

bool isRemovedControl(QChar c) {
    const char16_t u = c.unicode();
    return (u <= 0x1F && u != 0x0A && u != 0x0D) || u == 0x7F;
}

}  // namespace

bool isEmpty(const QString& text) { return text.trimmed().isEmpty(); }

QString trimmedSpaces(const QString& text) { return text.trimmed(); }

bool chkMultiByteChar(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

int isValidEmail(const QString& text) {
    if (text.size() > kEmailMaxLength) {
        return kInputLength;
    }
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(','))) {
        return kInputCharacter;
    }
    if (!chkMultiByteChar(text)) {
        return kInputFormat;
    }
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2) {
        return kInputFormat;
    }
    const QString& domain = parts.at(1);
    if (domain.isEmpty()) {
        return kInputFormat;
    }
    for (QChar c : domain) {
        if (isDomainPunctuation(c)) {
            return kInputCharacter;
        }
    }
    if (!domain.contains(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.'))) {
        return kInputFormat;
    }
    for (const QString& label : domain.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-'))) {
            return kInputFormat;
        }
    }
    if (!addressPattern().match(text).hasMatch()) {
        return kInputFormat;
    }
    if (numericDomainPattern().match(text).hasMatch()) {
        return kInputFormat;
    }
    return kInputValid;
}

int isValidString(const QString& text, int maxLength) {
    if (text.size() > maxLength) {
        return kInputLength;
    }
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(','))) {
        return kInputCharacter;
    }
    return kInputValid;
}

int isValidFullKanaString(const QString& text, int maxLength) {
    if (text.size() > maxLength) {
        return kInputLength;
    }
    for (QChar c : text) {
        if (c.unicode() < 0x30A2 || c.unicode() > 0x30F3) {
            return kInputCharacter;
        }
    }
    return kInputValid;
}

int isValidDateString(const QString& text) {
    QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) {
        date = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
    }
    if (!date.isValid() || date > Clock::current().now().date()) {
        return kInputDate;
    }
    return kInputValid;
}

int isValidFolderName(const QString& text, int maxLength) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : text) {
        if (forbidden.contains(c)) {
            return kInputCharacter;
        }
    }
    if (text.startsWith(QLatin1Char('.'))) {
        return kInputLeadingDot;
    }
    // An empty name is no name: out of range like a long one.
    if (text.isEmpty() || text.size() > maxLength) {
        return kInputLength;
    }
    return isValidString(text, kFolderNameMaxLength);
}

int isValidMessage(const QString& text, int maxLength) { return text.size() > maxLength ? kInputLength : kInputValid; }

int isHalfWidthNumeric(const QString& text) {
    if (text.isEmpty()) {
        return kInputNotNumeric;
    }
    for (QChar c : text) {
        if (!isAsciiDigit(c)) {
            return kInputNotNumeric;
        }
    }
    return kInputValid;
}

int isValidMyNumber(const QString& text) {
    if (text.size() != kMyNumberLength) {
        return kInputLength;
    }
    for (QChar c : text) {
        if (!isAsciiDigit(c)) {
            return kInputCharacter;
        }
    }
    // P(n): the n-th of the first eleven digits counted from the right;
    // weights n + 1 for n = 1..6, n - 5 for n = 7..11.
    int sum = 0;
    for (int n = 1; n <= 11; ++n) {
        const int digit = text.at(11 - n).unicode() - '0';
        const int weight = n <= 6 ? n + 1 : n - 5;
        sum += digit * weight;
    }
    const int remainder = sum % 11;
    const int check = remainder <= 1 ? 0 : 11 - remainder;
    return text.at(11).unicode() - '0' == check ? kInputValid : kInputFormat;
}

int isValidPassword(const QString& text, int minLength, int maxLength) {
    if (text.size() < minLength || text.size() > maxLength) {
        return kInputLength;
    }
    if (!chkMultiByteChar(text) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\''))) {
        return kInputCharacter;
    }
    return kInputValid;
}

QString stringTrimmingStringsQvdRule(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        if (!isRemovedControl(c)) {
            cleaned.append(c);
        }
    }
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    while (begin < end && isTrimmedSpace(cleaned.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmedSpace(cleaned.at(end - 1))) {
        --end;
    }
    return cleaned.mid(begin, end - begin);
}

int lengthTrimmingStringsQvdRule(const QString& text) {
    return static_cast<int>(stringTrimmingStringsQvdRule(text).size());
}

}  // namespace tenmori
