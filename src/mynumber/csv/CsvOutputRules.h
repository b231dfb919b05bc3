#pragma once

#include <QDateTime>
#include <QString>
#include <string>

namespace tenmori {

class MyNumberEmployeeTatsuzinDataCSVDownloadResponse;
class MyNumberEmployeeTatsuzinDataWarningData;

// The rules of the MyNumber CSV output that need no window.
namespace csv_output {

// The entries of the output-mode box.
enum Mode {
    kModeNone = 0,      // nothing chosen yet
    kModeFixedA = 1,    // fixed layout, output type "0"
    kModeFixedB = 2,    // fixed layout, output type "1"
    kModeTatsuzin = 3,  // the encrypted file for the tax package
    kModeColumns = 4,   // the user's columns, output type "2"
};

// The steps of the encrypted output: no data check yet, a passed check
// (password entry), a failed check.
enum TatsuzinStatus { kStatusNoCheck = 0, kStatusChecked = 1, kStatusCheckFailed = -1 };

// Whether the output button is enabled.
bool outputEnabled(int mode, int tatsuzinStatus, bool passwordTyped, bool confirmationTyped, bool agreed,
                   int chosenColumns);

// The output type sent for a plain output mode.
const char* outputTypeOf(int mode);

// The password check, in order: the confirmation equals the password
// (3230), 8 to 20 characters (3296), ASCII without a double quote or an
// apostrophe (3297). 0, or the code with its text filled into *message.
int checkInputPassword(const QString& password, const QString& confirmation, std::string* message);

// The most warnings listed.
inline constexpr int kMaxWarningLines = 20;

// One warning line: information message 1602 with the item (with the family
// member's prefix "家族情報%sの" when the family number is above 0), the
// character limit and the control number.
std::string warningString(const MyNumberEmployeeTatsuzinDataWarningData& warning);
// The first 20 warnings, one a line, no line break after the last.
std::string warningsText(const MyNumberEmployeeTatsuzinDataCSVDownloadResponse& response);

// The name the save dialog proposes: the time of the click as
// "yyyyMMddHHmm", then ".csv", or ".csv.tze" for the tax package.
QString csvFileName(int mode, const QDateTime& clicked);

}  // namespace csv_output
}  // namespace tenmori
