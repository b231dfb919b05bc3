/*
 * Does the work of a run's record that goes beyond plain setters: two bounded id arrays, a size
 * with its display text, state and reason words, MD5 ids and the start as a time. Both id adders
 * go through addId, also when copy() carries ids over from another record. The texts and ids are
 * built from the stored fields on each call and not kept, so the fields they use must be set
 * first.
 */
#include "core/HistoryData.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/Log.h"
#include "core/Md5.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

// Null marks a status without a word; both callers test for it before they touch the buffer.
const char* stateWord(char status) {
    switch (status) {
        case '0':
            return "実行中";
        case '1':
            return "完了";
        case '2':
            return "未完了";
        case '3':
            return "未実行";
        case '4':
            return "待機中";
        default:
            return nullptr;
    }
}

// Gives an empty string, not null, for a code without a word (0 or '8', say), because
// getStatusText builds a std::string straight from the result.
const char* reasonWord(char reason) {
    switch (reason) {
        case '1':
            return "中断";
        case '2':
            return "容量不足";
        case '3':
            return "禁止文字検出";
        case '4':
            return "アクセス不可";
        case '5':
            return "通信エラー";
        case '6':
            return "メモリ不足";
        case '7':
            return "設定内容不正";
        case '9':
            return "不慮の事態";
        default:
            return "";
    }
}

// The decimal value of `length` characters from `offset`, as atoi reads them
// (leading digits only); 0 when the text is shorter.
int piece(const std::string& text, size_t offset, size_t length) {
    // substr throws for an offset past the end, so a short text has to stop here.
    if (offset >= text.size()) return 0;
    return std::atoi(text.substr(offset, length).c_str());
}

}  // namespace

// The limit is tested before the append: with a limit of 255, the 256th id is refused. The caller
// passes its own name and line so that the log points at the adder, not at this helper.
int HistoryData::addId(std::vector<std::string>* ids, const char* id, int limit, const char* operation, int line) {
    if (id == nullptr || static_cast<int>(ids->size()) >= limit) return kErrBadArgument;
    try {
        ids->emplace_back(id);
    } catch (const std::bad_alloc&) {
        // ENOMEM is passed as a constant because bad_alloc itself carries no errno.
        writeErrorLogWithInteger(__FILE__, operation, line, getErrorMessage(kErrNoMemory), nullptr, "errno", ENOMEM);
        return kErrNoMemory;
    }
    return kOk;
}

int HistoryData::addParentFolderId(const char* id) {
    return addId(&parentFolderIds_, id, kMaxParentFolderIds, "addParentFolderId", __LINE__);
}

int HistoryData::addDeleteFileId(const char* id) {
    return addId(&deleteFileIds_, id, kMaxDeleteFileIds, "addDeleteFileId", __LINE__);
}

const char* HistoryData::getParentFolderId(int index) const {
    if (index < 0 || index >= getParentFolderIdCount()) return nullptr;
    // Points into the stored string, so a later add, which may move the vector's strings, can end
    // its validity.
    return parentFolderIds_[static_cast<size_t>(index)].c_str();
}

const char* HistoryData::getDeleteFileId(int index) const {
    if (index < 0 || index >= getDeleteFileIdCount()) return nullptr;
    return deleteFileIds_[static_cast<size_t>(index)].c_str();
}

void HistoryData::setFileSize(int64_t size) {
    fileSize_ = size;
    std::string text;
    // When no text can be made, the former one stays beside the new size.
    if (getSizeText(&text, size) == kOk) fileSizeText_.set(text);
}

int HistoryData::copy(const HistoryData* source) {
    if (source == nullptr) return kErrBadArgument;
    // Beyond saving work, this keeps the id loops below from appending to the very vectors they
    // iterate over.
    if (source == this) return kOk;
    autobackupId_.copyFrom(source->autobackupId_);
    clientAutobackupId_.copyFrom(source->clientAutobackupId_);
    clientRestoreId_.copyFrom(source->clientRestoreId_);
    clientDeleteId_.copyFrom(source->clientDeleteId_);
    startAt_.copyFrom(source->startAt_);
    endAt_.copyFrom(source->endAt_);
    fromFolder_.copyFrom(source->fromFolder_);
    fromFileId_.copyFrom(source->fromFileId_);
    folderFlg_ = source->folderFlg_;
    toFolder_.copyFrom(source->toFolder_);
    toFolderId_.copyFrom(source->toFolderId_);
    flag_ = source->flag_;
    // Refused ids do not stop the copy: with 250 held and 10 in the source, the first 5 go in and
    // the rest are left out.
    for (const std::string& id : source->parentFolderIds_) addParentFolderId(id.c_str());
    for (const std::string& id : source->deleteFileIds_) addDeleteFileId(id.c_str());
    fileCount_ = source->fileCount_;
    setFileSize(source->fileSize_);
    fileSizeText_.copyFrom(source->fileSizeText_);  // the source's text wins
    status_ = source->status_;
    errorStatus_ = source->errorStatus_;
    executionType_ = source->executionType_;
    targetDate_.copyFrom(source->targetDate_);
    downloadNotExistFile_ = source->downloadNotExistFile_;
    return kOk;
}

int HistoryData::getStatusText(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    const char* state = stateWord(status_);
    // A new record has status 0, which has no word, so kOk alone does not tell that something was
    // written.
    if (state == nullptr) return kOk;
    const std::string reason = reasonWord(errorStatus_);
    buffer->assign(state);
    if (!reason.empty()) buffer->append("(").append(reason).append(")");
    return kOk;
}

int HistoryData::getStatusName(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    const char* state = stateWord(status_);
    if (state != nullptr) buffer->assign(state);
    return kOk;
}

int HistoryData::makeClientRestoreId(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    // The prefix, the field order and the bars are all part of the hashed text; changing one gives
    // a different id for the same run.
    std::string text = "ClientRestoreId|";
    text.append(startAt_.get()).append("|").append(fromFileId_.get()).append("|");
    text.append(toFolder_.get());
    *buffer = mallocMd5String(text.c_str());
    return kOk;
}

// Depends on the start alone, so two records with the same start get the same id.
int HistoryData::makeClientDeleteId(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    *buffer = mallocMd5String((std::string("ClientDeleteId|") + startAt_.get()).c_str());
    return kOk;
}

std::time_t HistoryData::getStartAtTime() const {
    const std::string& start = startAt_.str();
    if (start.empty()) return 0;
    std::tm local{};
    // struct tm counts years from 1900 and months from 0: "20240305143000" gives year 124, month
    // 2, day 5 and 14:30:00.
    local.tm_year = piece(start, 0, 4) - 1900;
    local.tm_mon = piece(start, 4, 2) - 1;
    local.tm_mday = piece(start, 6, 2);
    local.tm_hour = piece(start, 8, 2);
    local.tm_min = piece(start, 10, 2);
    local.tm_sec = piece(start, 12, 2);
    // A negative value has mktime work out daylight saving itself; the 0 left by the initializer
    // would declare standard time and could shift a summer start by an hour.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace tenmori
