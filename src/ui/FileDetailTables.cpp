/*
 * Turns the fields of a stored file into the texts, colour flag and badge positions of the detail
 * windows. Each function reads the item afresh and keeps no state. Where a conversion reports a
 * failure for the kind, save time or size, the text is empty; sizeTextOf also hands the code to
 * its caller.
 */
#include "ui/FileDetailTables.h"

#include <algorithm>
#include <string>

#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {

namespace {

QString utf8TextOf(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

// Kind texts are short; the buffer only has to hold the longest.
constexpr size_t kKindTextBytes = 64;

}  // namespace

QString kindTextOf(const FileData& item) {
    std::string name = item.getFileName() != nullptr ? item.getFileName() : "";
    // Changes ASCII letters alone, byte by byte and whatever the locale; the bytes of multi-byte
    // UTF-8 characters lie outside A to Z and pass unchanged.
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
    const QString date = utf8TextOf(item.getAutoDeleteDate());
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
    // A missing date outranks a running deletion: with state '1' and no date the text is "-" and
    // not red.
    result.red = !date.isEmpty() && running;
    return result;
}

BadgeFlags badgesOf(const FileData& item) {
    return {item.getShareStatus() == '1', item.isAttachment(), item.isAutoDelete(), item.isViewOnly()};
}

std::array<int, kBadgeCount> badgeSlotsOf(const BadgeFlags& shown) {
    std::array<int, kBadgeCount> places{};
    // The first shown badge starts as many slots before the end as there are shown badges. With
    // the first and third shown, next starts at 4 - 2 = 2 and the result is {2, -1, 3, -1}.
    int next = static_cast<int>(kBadgeCount - static_cast<size_t>(std::count(shown.begin(), shown.end(), true)));
    for (size_t i = 0; i < kBadgeCount; ++i) places[i] = shown[i] ? next++ : -1;
    return places;
}

}  // namespace tenmori
