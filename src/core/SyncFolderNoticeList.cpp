/*
 * Keeps the ids of updated folders twice, in a vector for their order and in a hash set for quick
 * lookup, and both have to change together. A lookup or a removal first merges the file's ids into
 * memory, while a save first adds the ids of the listed folders and then writes the vector out.
 * Loading only adds, so an id that has left the file stays held in an object that loaded it
 * earlier.
 */
#include "core/SyncFolderNoticeList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/AccountFile.h"
#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

SyncFolderNoticeList::SyncFolderNoticeList(const char* userId) : userId_(detail::cutUserId(userId)) {}

int SyncFolderNoticeList::addSyncFolderData(const SyncFolderData* folder) {
    return folders_.addLogged(folder, false, TM_LIST_SITE("addSyncFolderData", nullptr, false));
}

int SyncFolderNoticeList::copy(const SyncFolderNoticeList* source) {
    if (source == nullptr) return kErrBadArgument;
    // Clearing below would empty the source as well if both were the same object.
    if (source == this) return kOk;
    folders_.clearItems();
    // The source's ids are not taken over; the copied folders bring their own ids into the set at
    // the next save.
    ids_.clear();
    idIndex_.clear();
    for (const auto& folder : source->folders_) {
        int result = addSyncFolderData(folder.get());
        if (result != kOk) return result;
    }
    return kOk;
}

int SyncFolderNoticeList::addSyncFolderUpdateNoticeId(const char* id) {
    if (id == nullptr) return kErrBadArgument;
    try {
        // insert() doubles as the duplicate test, so an id already held keeps its place in the
        // vector.
        if (!idIndex_.insert(id).second) return kOk;
        try {
            ids_.emplace_back(id);
        } catch (const std::bad_alloc&) {
            // An id in the set but not in the vector would be taken for a duplicate on the next
            // add and never reach the file.
            idIndex_.erase(id);
            throw;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "addSyncFolderUpdateNoticeId", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

bool SyncFolderNoticeList::hasSyncFolderUpdateNoticeId(const char* id) {
    if (id == nullptr) return false;
    // The result is ignored: when the file cannot be read, the ids in memory decide.
    loadSyncFolderUpdateNotice();
    return idIndex_.count(id) != 0;
}

int SyncFolderNoticeList::removeSyncFolderUpdateNoticeId(const char* id) {
    if (id == nullptr) return kErrBadArgument;
    if (!hasSyncFolderUpdateNoticeId(id)) return kOk;
    ids_.erase(std::find(ids_.begin(), ids_.end(), id));
    idIndex_.erase(id);
    saveSyncFolderUpdateNotice();  // a failure leaves the id in the file only
    return kOk;
}

int SyncFolderNoticeList::getFilepath(std::string* buffer, int location, bool create) const {
    return detail::getAccountFilePath(buffer, userId_, kFileName, location, create, __FILE__, "getFilepath");
}

int SyncFolderNoticeList::loadSyncFolderUpdateNotice() {
    FilePtr in;
    std::string path;
    int result = detail::openAccountFileForLoad(&in, &path, userId_, kFileName, __FILE__, "loadSyncFolderUpdateNotice");
    // A file that does not exist comes back as kOk without a stream and ends the load here.
    if (result != kOk || !in) return result;
    // Lines are read in pieces of at most kMaxIdBytes; a line that does not
    // end within one piece is too long to be an id and is skipped whole.
    char piece[kMaxIdBytes + 2];
    bool skipping = false;
    // fgets takes up to 4097 bytes here, so an id of 4096 bytes and its line feed just fit in one
    // piece.
    while (std::fgets(piece, sizeof piece, in.get()) != nullptr) {
        size_t length = std::strlen(piece);
        const bool ended = length > 0 && piece[length - 1] == '\n';
        if (ended) piece[--length] = '\0';
        // A line of 5000 bytes comes as 4097 bytes without a line feed, which starts the skipping,
        // then as 903 bytes with one, which are dropped too and end it.
        if (skipping || (!ended && length > kMaxIdBytes)) {
            skipping = !ended;
            continue;
        }
        if (length > 0) addSyncFolderUpdateNoticeId(piece);
    }
    return kOk;
}

// The file is replaced by what memory holds, so ids that stand only in the file must be loaded
// first to survive.
int SyncFolderNoticeList::saveSyncFolderUpdateNotice() {
    for (const auto& folder : folders_) addSyncFolderUpdateNoticeId(folder->getFileId());
    return detail::saveAccountFile(
        userId_, kFileName,
        [this](FILE* out) {
            for (const std::string& id : ids_) {
                std::fwrite(id.data(), 1, id.size(), out);
                std::fputc('\n', out);
            }
            return kOk;
        },
        __FILE__, "saveSyncFolderUpdateNotice");
}

}  // namespace tenmori
