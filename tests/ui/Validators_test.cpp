#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <functional>
#include <string>

#include "platform/ui/Clock.h"
#include "ui/Validators.h"

using namespace tenmori;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

struct TextCase {
    QString text;
    int expected;
};

TEST(Validators, EmptinessAndTrimmingOfSpacesAndLineBreaks) {
    EXPECT_TRUE(isEmpty(u("")));
    EXPECT_TRUE(isEmpty(u("   ")));
    EXPECT_TRUE(isEmpty(u("\n\r\n")));
    EXPECT_TRUE(isEmpty(u(" \t\u3000\n")));
    EXPECT_FALSE(isEmpty(u("a")));
    EXPECT_FALSE(isEmpty(u(" a ")));
    EXPECT_EQ(trimmedSpaces(u(" \u3000a b\n")), u("a b"));
    EXPECT_TRUE(chkMultiByteChar(u("abc!~\t")));
    EXPECT_FALSE(chkMultiByteChar(u("abcア")));
    EXPECT_FALSE(chkMultiByteChar(u("é")));
}

TEST(Validators, EmailRulesInTheirOrder) {
    const QString local64 = QString(64, QLatin1Char('a'));
    const TextCase cases[] = {
        {u("a@ex.jp"), 0},
        {u("first.last+tag@mail.example.co.jp"), 0},
        {u("x@my-host-name.example.com"), 0},  // hyphens inside a label
        {u("a..b@ex.jp"), 0},                  // two dots in a row in the local part
        {u("a.@ex.jp"), 0},                    // a local part may end with a dot
        {u("!#$%&'*+-/=?^_`{|}~@ex.jp"), 0},
        {u("UPPER@EX.JP"), 0},
        {u("a@localhost"), 4},    // one label
        {u("a@192.168.0.1"), 4},  // digits and dots only
        {u("a@-ex.jp"), 4},       // label begins with a hyphen
        {u("a@ex-.jp"), 4},       // label ends with a hyphen
        {u("a@ex..jp"), 4},       // empty label
        {u("a@.ex.jp"), 4},       // empty first label
        {u("a@ex.jp."), 4},       // ends with a dot
        {u("a@ex--x.jp"), 4},     // hyphens come one at a time
        {u("a,b@ex.jp"), 2},      // a comma anywhere
        {u("a@ex,jp"), 2},
        {u("\"a\"@ex.jp"), 2},  // a double quote
        {u("a@e_x.jp"), 2},     // an underscore in the domain
        {u("a@ex!.jp"), 2},
        {u("a@ex.jp/"), 2},
        {u(".a@ex.jp"), 4},   // local part begins with a dot
        {u("アa@ex.jp"), 4},  // not ASCII
        {u("a@例え.jp"), 4},
        {u("a@b@ex.jp"), 4},                                                // two "@"
        {u("a.ex.jp"), 4},                                                  // no "@"
        {u("a@"), 4},                                                       // empty domain
        {u("@ex.jp"), 4},                                                   // empty local part
        {u("a b@ex.jp"), 4},                                                // a space
        {u("a@ex.jp\n"), 4},                                                // a line break after the address
        {local64 + u("@") + QString(188, QLatin1Char('b')) + u(".jp"), 0},  // 256 code units
        {local64 + u("@") + QString(189, QLatin1Char('b')) + u(".jp"), 1},  // 257
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidEmail(c.text), c.expected);
    }
}

TEST(Validators, HostileEmailInputsAnswerAtOnce) {
    // Inputs that pass the first rules and then fail the address pattern at
    // the very end, after long runs of labels, hyphens and dots.
    const QString longLabel = QString(240, QLatin1Char('a'));
    QString manyLabels;
    while (manyLabels.size() < 240) {
        manyLabels += u("a-b.");
    }
    manyLabels += u("c");
    QString dotted;
    while (dotted.size() < 240) {
        dotted += u("a.");
    }
    const QString inputs[] = {
        u("a@") + longLabel + u(".j p"),
        u("a@") + longLabel + u(".jp "),
        u("a@") + manyLabels + u(" "),
        u("a@") + manyLabels + u("#"),
        dotted + u("@ex.jp "),
        u("a@") + QString(120, QLatin1Char('1')) + u(".") + QString(120, QLatin1Char('2')),
        QString(250, QLatin1Char('.')) + u("@ex.jp"),
    };
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 20; ++round) {
        for (const QString& input : inputs) {
            EXPECT_NE(isValidEmail(input), 0) << input.toStdString();
        }
    }
    // Linear matching does all of them in well under a millisecond each,
    // even under the sanitizers; backtracking would take years.
    EXPECT_LT(timer.elapsed(), 2000);
}

// The address rule written the straightforward way, with repetitions of
// whole labels: fine for short texts, slow for long hostile ones.
int referenceEmail(const QString& text) {
    static const QString label = u("[a-zA-Z0-9]+(?:-[a-zA-Z0-9]+)*");
    static const QString domain = u("(?:") + label + u(")+(?:[.](?:") + label + u(")+)+");
    static const QString localClass = u("[a-zA-Z0-9!#$%&'*+\\-\\/\\=?^_`{|}~]");
    static const QString local = localClass + u("+(?:[.]|") + localClass + u(")*");
    static const QRegularExpression address(u("\\A") + local + u("[@]") + domain + u("\\z"));
    static const QRegularExpression numeric(u("\\A") + local + u("[@][0-9.]+\\z"));
    if (text.size() > 256) return 1;
    if (text.contains('"') || text.contains(',')) return 2;
    if (!chkMultiByteChar(text)) return 4;
    const QStringList parts = text.split('@');
    if (parts.size() != 2 || parts[1].isEmpty()) return 4;
    for (QChar c : parts[1]) {
        if (u("!#$%&'()*+,/:;<=>?[\\]^_{|}~\"`").contains(c)) return 2;
    }
    if (!parts[1].contains('.') || parts[1].endsWith('.')) return 4;
    for (const QString& l : parts[1].split('.')) {
        if (l.isEmpty() || l.startsWith('-') || l.endsWith('-')) return 4;
    }
    if (!address.match(text).hasMatch()) return 4;
    if (numeric.match(text).hasMatch()) return 4;
    return 0;
}

TEST(Validators, EmailPatternAcceptsExactlyWhatTheLabelRepetitionAccepts) {
    // Every text of up to six characters over an alphabet that exercises
    // labels, hyphens, dots, digits and the local part.
    const QString alphabet = u("a1-.@+");
    int compared = 0;
    QString text;
    std::function<void(int)> walk = [&](int depth) {
        if (depth > 0) {
            ASSERT_EQ(isValidEmail(text), referenceEmail(text)) << text.toStdString();
            ++compared;
        }
        if (depth == 6) return;
        for (QChar c : alphabet) {
            text.append(c);
            walk(depth + 1);
            text.chop(1);
        }
    };
    walk(0);
    EXPECT_GT(compared, 50000);
}

TEST(Validators, StringsKanaMessagesAndNumbers) {
    const TextCase strings[] = {
        {u("abcde"), 0}, {u("abcdef"), 1}, {u("a,b"), 2}, {u("a\"b"), 2}, {u("日本語です"), 0}, {u("😀😀😀"), 1},
    };
    for (const TextCase& c : strings) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidString(c.text, 5), c.expected);
    }
    const TextCase kana[] = {
        {u("カタカナ"), 0},
        {u(""), 0},
        {u("ア"), 0},  // U+30A2, the first letter
        {u("ン"), 0},  // U+30F3, the last
        {u("ァ"), 2},  // U+30A1, just below
        {u("ヴ"), 2},  // U+30F4, just above
        {u("ー"), 2},  // the long-vowel mark
        {u("ひらがな"), 2},
        {u("漢字"), 2},
        {u("ｶﾀｶﾅ"), 2},  // half-width
        {u("カタ カナ"), 2},
        {QString(50, QChar(0x30A2)), 0},
        {QString(51, QChar(0x30A2)), 1},
    };
    for (const TextCase& c : kana) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidFullKanaString(c.text, 50), c.expected);
    }
    EXPECT_EQ(isValidMessage(QString(100, QLatin1Char('x')), 100), 0);
    EXPECT_EQ(isValidMessage(QString(101, QLatin1Char('x')), 100), 1);
    const TextCase numbers[] = {
        {u("123"), 0},    {u("0"), 0},  {u(""), 6},      {u("12a"), 6},
        {u("１２３"), 6}, {u("-1"), 6}, {u("123\n"), 6}, {u(" 1"), 6},
    };
    for (const TextCase& c : numbers) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isHalfWidthNumeric(c.text), c.expected);
    }
}

TEST(Validators, DatesUpToTodayOnTheClock) {
    RecordingClock clock(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)));
    ScopedClock installed(clock);
    const TextCase cases[] = {
        {u("20240101"), 0},   {u("2024/01/01"), 0}, {u("20240229"), 0},  // today, a leap day
        {u("2024/02/29"), 0}, {u("20240301"), 5},                        // tomorrow
        {u("2024/03/01"), 5}, {u("20230229"), 5},                        // no such day
        {u("2023/02/29"), 5}, {u("20000229"), 0},   {u("19000229"), 5},  // not a leap year
        {u("2024-01-01"), 5}, {u("20241301"), 5},   {u("2024011"), 5},
        {u(""), 5},           {u("abcdefgh"), 5},   {u("29991231"), 5},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidDateString(c.text), c.expected);
    }
}

TEST(Validators, FolderNames) {
    struct Case {
        QString text;
        int max;
        int expected;
    };
    const Case cases[] = {
        {u(".hidden"), 255, 3},
        {u("a/b"), 255, 2},
        {u(".a/b"), 255, 2},  // characters are tested before the dot
        {u("a\\b"), 255, 2},
        {u("a:b"), 255, 2},
        {u("a*b"), 255, 2},
        {u("a?b"), 255, 2},
        {u("a\"b"), 255, 2},
        {u("a<b"), 255, 2},
        {u("a>b"), 255, 2},
        {u("a|b"), 255, 2},
        {u("a,b"), 255, 2},  // from the final string check
        {u("名前"), 255, 0},
        {QString(255, QLatin1Char('n')), 255, 0},
        {QString(256, QLatin1Char('n')), 255, 1},
        {QString(11, QLatin1Char('n')), 10, 1},
        {QString(300, QLatin1Char('n')), 400, 1},  // never more than 255
        {u(""), 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(isValidFolderName(c.text, c.max), c.expected);
    }
}

TEST(Validators, IndividualNumbersAndTheirCheckDigit) {
    const TextCase cases[] = {
        {u("123456789018"), 0},                           // check digit of 12345678901 is 8
        {u("123456789012"), 4},  {u("000000000000"), 0},  // remainder 0 gives 0
        {u("111111111118"), 0},  {u("12345678901"), 1},
        {u("1234567890123"), 1}, {u(""), 1},
        {u("12345678901a"), 2},  {u("１２３４５６７８９０１８"), 2},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidMyNumber(c.text), c.expected);
    }
    // Every last digit but the right one is refused.
    for (int last = 0; last <= 9; ++last) {
        EXPECT_EQ(isValidMyNumber(u("12345678901") + QString::number(last)), last == 8 ? 0 : 4) << last;
    }
}

TEST(Validators, PasswordsLengthAndCharacters) {
    const TextCase cases[] = {
        {u("abcdefgh"), 0},
        {QString(32, QLatin1Char('p')), 0},
        {QString(33, QLatin1Char('p')), 1},
        {u("abcdefg"), 1},
        {u("abc"), 1},
        {u("abcdefgア"), 2},
        {u("abcd'efgh"), 2},
        {u("abcd\"efgh"), 2},
        {u("a!#$%&()=~|"), 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidPassword(c.text, 8, 32), c.expected);
    }
}

TEST(Validators, TrimmingRuleRemovesControlsAndKeepsTheIdeographicSpace) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {u("a\tb"), u("ab")},    // a tab is a control character
        {u("a\nb"), u("a\nb")},  // a line feed stays
        {u("a\rb"), u("a\rb")},
        {u("  ab  "), u("ab")},
        {u("\u3000ab\u3000"), u("\u3000ab\u3000")},
        {u(" \u3000ab \u3000 "), u("\u3000ab \u3000")},
        {u("\u00a0ab\u2003"), u("ab")},  // other space separators go
        {u("\nab\n"), u("\nab\n")},      // line breaks at the ends stay
        {u("a\x01\x1f\x7f"
           "b"),
         u("ab")},
        {u("\x0b\x0c"
           "a"),
         u("a")},
        {u("\t a \t"), u("a")},
        {u(""), u("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(stringTrimmingStringsQvdRule(c.in), c.out);
        EXPECT_EQ(lengthTrimmingStringsQvdRule(c.in), c.out.size());
    }
}

}  // namespace
