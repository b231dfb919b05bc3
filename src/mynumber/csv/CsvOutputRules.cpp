/*
 * Decides when CSV output may start and produces the texts and names that go with it: password
 * faults, cut-data warnings and the proposed file name. The functions keep no state and depend
 * only on their arguments and the message tables, so they can be called in any order.
 */
#include "mynumber/csv/CsvOutputRules.h"

#include <QLocale>
#include <algorithm>

#include "core/Messages.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "core/RecordFields.h"
#include "core/ResultCodes.h"
#include "ui/Validators.h"

namespace tenmori::csv_output {

bool outputEnabled(int mode, int tatsuzinStatus, bool passwordTyped, bool confirmationTyped, bool agreed,
                   int chosenColumns) {
    switch (mode) {
        case kModeFixedA:
        case kModeFixedB:
            return true;
        case kModeTatsuzin:
            // Until the data check has passed, the button needs no password, so statuses 0 and -1
            // enable it at once. After a passed check all three inputs are required.
            return tatsuzinStatus != kStatusChecked || (passwordTyped && confirmationTyped && agreed);
        case kModeColumns:
            return chosenColumns > 0;
        default:
            return false;
    }
}

const char* outputTypeOf(int mode) {
    switch (mode) {
        case kModeFixedA:
            return "0";
        case kModeFixedB:
            return "1";
        default:
            return "2";
    }
}

int checkInputPassword(const QString& password, const QString& confirmation, std::string* message) {
    int code = kOk;
    std::string text;
    // The comparison comes first, so differing entries report the mismatch even when the length is
    // wrong too. Two empty entries count as equal and go on to the validator.
    if (confirmation != password) {
        code = kErrInputMismatch;
        text = substituteMessage(getErrorMessage(code), {"パスワード"});
    } else {
        const int fault = isValidPassword(password, 8, 20);
        if (fault == 1) {
            code = kErrPasswordLength;
            text = substituteMessage(getErrorMessage(code), {"パスワード", "8", "20"});
        } else if (fault == 2) {
            code = kErrPasswordCharacters;
            text = substituteMessage(getErrorMessage(code), {"パスワード", "\" 'を除く"});
        }
    }
    // On success this overwrites the caller's text with an empty string.
    if (message != nullptr) *message = text;
    return code;
}

std::string warningString(const MyNumberEmployeeTatsuzinDataWarningData& warning) {
    const std::string familyNum = warning.getFamilyNum();
    // Family number "2" gives the prefix "家族情報2の"; "0" gives none, and the item is the employee's
    // own.
    const std::string prefix = textToInt32(familyNum.c_str()) > 0 ? "家族情報" + familyNum + "の" : std::string();
    const std::string itemName = warning.getItemName();
    std::string item;
    const char* limit = "";
    if (itemName == "1") {
        item = prefix + "氏名";
        limit = "17";
    } else if (itemName == "2") {
        item = prefix + "氏名カナ";
        limit = "17";
    } else if (itemName == "3") {
        item = prefix + "住所";
        limit = "41";
    }
    return substituteMessage(getInfoMessage(kInfoCsvCutWarning), {item.c_str(), limit, warning.getControlNumber()});
}

std::string warningsText(const MyNumberEmployeeTatsuzinDataCSVDownloadResponse& response) {
    std::string text;
    // With 35 warnings 20 are listed; a count of zero leaves the text empty.
    const int shown = std::min(response.getCount(), kMaxWarningLines);
    for (int i = 0; i < shown; ++i) {
        if (i > 0) text += '\n';
        text += warningString(*response.getMyNumberEmployeeTatsuzinDataWarningData(i));
    }
    return text;
}

QString csvFileName(int mode, const QDateTime& clicked) {
    // The C locale keeps the digits ASCII whatever the user's locale is. The stamp stops at
    // minutes, so two clicks within one minute propose the same name.
    const QString stamp = QLocale::c().toString(clicked, QStringLiteral("yyyyMMddHHmm"));
    return stamp + (mode == kModeTatsuzin ? QStringLiteral(".csv.tze") : QStringLiteral(".csv"));
}

}  // namespace tenmori::csv_output
