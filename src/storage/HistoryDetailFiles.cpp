/*
 * Reads, writes and patches the binary lists of files that belong to one backup or restore run,
 * and the merged backup lists of an account. A list is a count followed by entries; the restore
 * layout is shorter and starts with a marker. Reading goes from openList through readHeader and
 * readEntry to a page, a count or a visitor. Saving goes through writeEntries, which notes where
 * each status byte lies; applyPositions hands these offsets to the entries, and RunListUpdater
 * later overwrites status and error reason there. An entry therefore needs a save or an append
 * before it can be updated.
 */
#include "storage/HistoryDetailFiles.h"
#include "core/ResultCodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/FileWalk.h"
#include "core/LargeBlocks.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/SafeSave.h"
#include "core/TextHelpers.h"
#include "storage/HistoryFiles.h"
#include "storage/RecordCodec.h"
#include "storage/SettingsFile.h"

namespace tenmori {
namespace {

constexpr char kBackupDetailFile[] = "QVDBackupHistoryFileList.dat";
constexpr char kRestoreDetailFile[] = "QVDRestoreHistoryFileList.dat";
constexpr char kMergedListPrefix[] = "QVDBackupHistoryFileMergedList";
constexpr char kBackupHistoryListFile[] = "QVDBackupHistoryList.dat";
// Stands where an unmarked list has its count. Read as a count it would be 757935425, so
// readHeader can tell the two forms apart by these four bytes.
constexpr char kRestoreMarker[4] = {'-', '-', '-', 'A'};
// The most bytes a filter text is read for. A '0' ends it sooner; a terminator does not, so a
// caller's text needs a '0' or seven readable bytes.
constexpr size_t kFilterBytes = 7;

enum class Layout { Backup, Restore };

// The status offsets a save notes, one for each entry: a large table for a
// long list, in memory advised for huge pages as the list's own.
using Positions = std::vector<int64_t, LargeBufferAllocator<int64_t>>;

// A status or error-reason filter, decided once for all 256 byte values.
class Filter {
public:
    Filter() { accepts_.fill(true); }
    // A filter names the accepted values one byte each and ends at '0': "130" accepts '1' and '3'.
    // A '0' in first place means no filtering.
    Filter(const char* bytes, bool isStatus) {
        accepts_.fill(false);
        if (bytes[0] == '0') {
            accepts_.fill(true);
            return;
        }
        for (size_t i = 0; i < kFilterBytes && bytes[i] != '0'; ++i) {
            accepts_[static_cast<unsigned char>(bytes[i])] = true;
        }
        if (isStatus && accepts_['5']) accepts_[0] = true;  // not run covers no status
    }
    // The cast keeps values from 0x80 up inside the table where char is signed; they would be
    // negative indexes otherwise.
    bool accepts(char value) const { return accepts_[static_cast<unsigned char>(value)]; }
    // Lets readPage reserve memory and countEntries use the stored count, as no entry can be
    // filtered out then.
    bool acceptsAll() const {
        for (bool a : accepts_) {
            if (!a) return false;
        }
        return true;
    }

private:
    std::array<bool, 256> accepts_{};
};

// One entry as it lies in the reader's buffer: the texts point into it.
struct EntryView {
    std::string_view fileId;
    std::string_view filePath;
    std::string_view fileName;
    int64_t size = 0;
    bool folder = false;
    uint32_t atime = 0;
    uint32_t mtime = 0;
    bool hidden = false;
    std::string_view relativePath;
    std::string_view backupRelativePath;
    bool target = false;
    char status = 0;
    char errorReason = 0;
};

// For example, a stored -1 comes back as 4294967295. writeEntry does the reverse when it cuts a
// time to 32 bits.
bool getUint32(FieldCursor& in, uint32_t* value) {
    int32_t raw = 0;
    if (!in.getInt32(&raw)) return false;
    // The file keeps the low 32 bits of a time: read them back unsigned so
    // that times after 2038 stay positive.
    *value = static_cast<uint32_t>(raw);
    return true;
}

// The most bytes an entry takes: every text at the limit.
constexpr size_t maxEntryBytes(Layout layout) {
    // Four bytes of length come before the bytes of a text.
    constexpr size_t text = 4 + kHistoryStringBytes;
    // A restore entry has one text, the target flag, the status and the error reason. A backup
    // entry has five texts and 21 fixed bytes: 8 for the size, 4 for each of two times and five
    // single bytes.
    return layout == Layout::Restore ? text + 1 + 1 + 1 : 5 * text + 8 + 1 + 4 + 4 + 1 + 1 + 1 + 1;
}

// Reads the next entry where it lies in the reader's buffer, its texts
// valid until the next read; false for a damaged file.
bool readEntry(RecordReader& reader, Layout layout, EntryView* e) {
    constexpr size_t limit = kHistoryStringBytes;
    // Asking for the largest possible entry puts a whole entry in one contiguous piece, which the
    // views in EntryView need. Near the end of the file the piece may be shorter, and a field that
    // does not fit makes the read fail.
    const std::string_view bytes = reader.peek(maxEntryBytes(layout));
    FieldCursor in(bytes);
    const bool read = layout == Layout::Restore
                          ? in.getStringLimited(&e->relativePath, limit) && in.getFlag(&e->target) &&
                                in.getChar(&e->status) && in.getChar(&e->errorReason)
                          : in.getStringLimited(&e->fileId, limit) && in.getStringLimited(&e->filePath, limit) &&
                                in.getStringLimited(&e->fileName, limit) && in.getInt64(&e->size) &&
                                in.getFlag(&e->folder) && getUint32(in, &e->atime) && getUint32(in, &e->mtime) &&
                                in.getFlag(&e->hidden) && in.getStringLimited(&e->relativePath, limit) &&
                                in.getStringLimited(&e->backupRelativePath, limit) && in.getFlag(&e->target) &&
                                in.getChar(&e->status) && in.getChar(&e->errorReason);
    // The reader moves on by the bytes the cursor really took, not by the size asked for, so the
    // next entry starts right behind this one.
    if (read) reader.consume(in.used(bytes));
    return read;
}

// Appends the entry to the list, its texts packed once in the list's
// memory; `fields` is a record the reader fills again for each entry.
void appendEntry(BackupFileList* list, const EntryView& e, Layout layout, BackupFileData* fields) {
    BackupFileData::Texts texts{};
    texts[BackupFileData::kFileRelativePath] = e.relativePath;
    // A restore entry carries none of these values. Its texts stay empty views, and the other
    // fields keep what `fields` was created with.
    if (layout == Layout::Backup) {
        texts[BackupFileData::kFileId] = e.fileId;
        texts[BackupFileData::kFilePath] = e.filePath;
        texts[BackupFileData::kFileName] = e.fileName;
        texts[BackupFileData::kBackupRelativePath] = e.backupRelativePath;
        fields->setFileSize(e.size);
        fields->setFolderFlg(e.folder);
        fields->setAtime(e.atime);
        fields->setMtime(e.mtime);
        fields->setHiddenFlg(e.hidden);
    }
    fields->setTargetFlg(e.target);
    fields->setStatus(e.status);
    fields->setErrorReason(e.errorReason);
    list->appendEntry(*fields, texts);
}

// Writes one entry; *statusPosition gets the file offset of its status byte.
void writeEntry(RecordWriter& out, Layout layout, const BackupFileData& e, int64_t* statusPosition) {
    // The order of the fields is the file format and must match readEntry exactly, as nothing in
    // the file names a field.
    if (layout == Layout::Backup) {
        out.putString(e.getFileId());
        out.putString(e.getFilePath());
        out.putString(e.getFileName());
        out.putInt64(e.getFileSize());
        out.putFlag(e.getFolderFlg());
        // Keeps the low 32 bits of the time: 4294967297 is written as 1.
        out.putInt32(static_cast<int32_t>(static_cast<uint32_t>(e.getAtime())));
        out.putInt32(static_cast<int32_t>(static_cast<uint32_t>(e.getMtime())));
        out.putFlag(e.getHiddenFlg());
    }
    out.putString(e.getFileRelativePath());
    if (layout == Layout::Backup) out.putString(e.getBackupRelativePath());
    out.putFlag(e.getTargetFlg());
    *statusPosition = out.position();
    // The error reason must directly follow the status, because RunListUpdater::update overwrites
    // the two as one pair.
    out.putChar(e.getStatus());
    out.putChar(e.getErrorReason());
}

// The marker of a restore list (when there is one) and the count.
bool readHeader(RecordReader& in, Layout layout, int32_t* count, bool* hasMarker = nullptr) {
    if (hasMarker != nullptr) *hasMarker = false;
    if (layout == Layout::Backup) return in.getInt32(count);
    unsigned char first[4];
    if (!in.getBytes(first, sizeof first)) return false;
    // Without the marker these four bytes are themselves the count, high byte first: 0, 0, 1, 2
    // gives 258.
    if (std::memcmp(first, kRestoreMarker, sizeof first) == 0) {
        if (hasMarker != nullptr) *hasMarker = true;
        return in.getInt32(count);
    }
    *count = static_cast<int32_t>((uint32_t{first[0]} << 24) | (uint32_t{first[1]} << 16) | (uint32_t{first[2]} << 8) |
                                  uint32_t{first[3]});
    return true;
}

// Selects a part of a list. Both numbers refer to entries that pass the filters, not to stored
// ones. The defaults select everything: no filter, no maximum and a start before the first entry.
struct Page {
    Filter status;
    Filter error;
    int64_t maxCount = -1;
    int64_t startIndex = -1;
};

// The fewest bytes an entry takes in the file: its texts empty.
constexpr int64_t minEntryBytes(Layout layout) {
    // Gives 7 bytes for a restore entry and 41 for a backup entry, of which 20 are the lengths of
    // five empty texts. It must follow the format in writeEntry, or readPage would bound its
    // reservation wrongly.
    return layout == Layout::Restore ? 4 + 1 + 1 + 1 : 5 * 4 + 8 + 1 + 4 + 4 + 1 + 1 + 1 + 1;
}

// Appends one page of passing entries to `list` as they are read; false for
// a damaged file. The caller takes back what was appended when it fails.
bool readPage(FILE* file, Layout layout, const Page& page, BackupFileList* list) {
    RecordReader in(file);
    int32_t count = 0;
    if (!readHeader(in, layout, &count)) return false;
    // Room for the whole page at once when the list starts empty; never
    // more than the file can hold, whatever its count says. A list that
    // already holds entries grows as it always does, so that pages appended
    // one by one never copy it again and again.
    if (list->getCount() == 0 && count > 0) {
        // The count comes from the file and may be far too high. With 410 bytes left a backup list
        // can hold 10 entries at most, so no more than 10 are reserved even when the count says a
        // million.
        int64_t room = std::min<int64_t>(count, in.remaining() / minEntryBytes(layout));
        if (page.maxCount > 0) room = std::min(room, page.maxCount);
        // With a filter set, the number of passing entries is not known beforehand and nothing is
        // reserved.
        if (page.status.acceptsAll() && page.error.acceptsAll()) list->reserveItems(static_cast<size_t>(room));
    }
    EntryView entry;
    BackupFileData fields;
    int64_t passed = 0;
    int64_t taken = 0;
    // A negative count gives an empty page and not a damaged file.
    for (int32_t i = 0; i < count; ++i) {
        if (!readEntry(in, layout, &entry)) return false;
        if (!page.status.accepts(entry.status) || !page.error.accepts(entry.errorReason)) {
            continue;
        }
        // The counter moves on for each passing entry, skipped or not. With a startIndex of 2, the
        // entries counted 0 and 1 are skipped and the third is the first one taken; a negative
        // start skips none.
        if (passed++ < page.startIndex) continue;
        appendEntry(list, entry, layout, &fields);
        // Counted after the append, so a maximum of 0 still yields one entry before the check
        // below stops the loop.
        ++taken;
        // Any maximum but -1 counts, 0 and other negatives included: reading
        // stops once the page holds that many entries or more.
        if (page.maxCount != -1 && taken >= page.maxCount) break;
    }
    return true;
}

// Counts the passing entries; false for a damaged file.
bool countEntries(FILE* file, Layout layout, const Filter& status, const Filter& error, uint64_t* count) {
    RecordReader in(file);
    int32_t stored = 0;
    if (!readHeader(in, layout, &stored)) return false;
    const bool all = status.acceptsAll() && error.acceptsAll();
    uint64_t passing = 0;
    EntryView entry;
    // Walks through all entries even when both filters accept everything, because listIsWhole
    // relies on this to find damage further in. Bytes behind the last counted entry are not looked
    // at.
    for (int32_t i = 0; i < stored; ++i) {
        if (!readEntry(in, layout, &entry)) return false;
        if (status.accepts(entry.status) && error.accepts(entry.errorReason)) ++passing;
    }
    *count = all ? static_cast<uint64_t>(stored > 0 ? stored : 0) : passing;
    return true;
}

// Where a run's list is: locates it and opens it for reading.
struct OpenedList {
    int code = kOk;
    std::string path;  // the path located (written to), whether or not it exists
    std::string loadable;
    FilePtr file;
};

// Has three outcomes that callers must tell apart: an error code, kOk without a file when the list
// does not exist, and kOk with an open file. Callers treat the missing list as an empty one.
OpenedList openList(const char* accountId, const char* runId, const char* fileName, const char* function) {
    OpenedList opened;
    bool exists = false;
    const std::string account = cutAccountId(accountId);
    opened.code = locateStorageFile(&opened.path, &exists, account.c_str(), runId, fileName, __FILE__, function);
    if (opened.code != kOk || !exists) return opened;
    // The file to read may differ from the located path, for instance after an interrupted save.
    // `path` stays the place to write to, `loadable` is what was opened and what the log names.
    opened.loadable = getLoadablePath(opened.path);
    opened.file = openFile(opened.loadable.c_str(), "rb");
    if (!opened.file) {
        detail::reportFileFailure(nullptr, kErrLogOpen, function, __LINE__, opened.loadable.c_str(), errno, true);
        opened.code = kErrLogOpen;
    }
    return opened;
}

// Reads a page from an opened list into `list`. 0 also for a damaged file
// (then *damaged is set and nothing is appended).
int readInto(OpenedList& opened, Layout layout, const Page& page, BackupFileList* list, const char* function,
             bool* damaged) {
    // Remembers the length on entry so that a failure removes what this call appended and nothing
    // else: a list of 100 entries that grew to 137 before the damage goes back to 100.
    const int64_t before = list->getCount();
    auto takeBack = [&] {
        while (list->getCount() > before) list->removeAt(list->getCount() - 1);
    };
    try {
        if (!readPage(opened.file.get(), layout, page, list)) {
            takeBack();
            logDamagedFile(__FILE__, function, __LINE__, opened.loadable);
            *damaged = true;
            return kOk;
        }
    } catch (const std::bad_alloc&) {
        takeBack();
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

// Appends a page of a run's list to `list`.
int readRunList(Layout layout, BackupFileList* list, const char* accountId, const char* runId, const Page& page,
                const char* function) {
    // A missing or damaged list gives kOk with nothing appended; the damage shows in the log and
    // not in the result.
    if (list == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    const char* fileName = layout == Layout::Backup ? kBackupDetailFile : kRestoreDetailFile;
    OpenedList opened = openList(accountId, runId, fileName, function);
    if (opened.code != kOk || !opened.file) return opened.code;
    bool damaged = false;
    return readInto(opened, layout, page, list, function, &damaged);
}

// True when the list at `path` can be read whole (or is not there).
bool listIsWhole(const std::string& path, Layout layout) {
    // Costs a full read of the file, as the count alone does not show whether the entries behind
    // it are complete.
    FilePtr in = openFile(path.c_str(), "rb");
    if (!in) return true;  // nothing readable to keep
    uint64_t ignored = 0;
    return countEntries(in.get(), layout, Filter(), Filter(), &ignored);
}

// Called before a save replaces the file, so that a damaged list is handed to keepDamagedFile and
// not simply overwritten. When that fails, the callers give up the save and the old file stays
// where it is.
int keepAsideIfDamaged(const std::string& path, Layout layout, const char* function) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || listIsWhole(path, layout)) return kOk;
    return keepDamagedFile(path, __FILE__, function);
}

// Streams a whole list (marker for restore lists, count, entries) and
// notes the status offset of each entry, in the order of the entries.
using EntryAt = std::function<const BackupFileData&(int64_t)>;

// Asks entryAt for the indexes 0 to count-1 once each and in order, so positions[i] belongs to
// entry i. The put calls are not checked one by one; the flush at the end decides for all of them.
int writeEntries(FILE* out, Layout layout, int64_t count, const EntryAt& entryAt, Positions* positions) {
    RecordWriter writer(out);
    if (positions != nullptr) {
        // Clearing keeps one offset per entry if the same vector is filled a second time.
        positions->clear();
        positions->reserve(static_cast<size_t>(count));
    }
    if (layout == Layout::Restore) writer.putBytes(kRestoreMarker, sizeof kRestoreMarker);
    writer.putInt32(static_cast<int32_t>(count));
    for (int64_t index = 0; index < count; ++index) {
        int64_t position = -1;
        writeEntry(writer, layout, entryAt(index), &position);
        if (positions != nullptr) positions->push_back(position);
    }
    return writer.flush() ? kOk : kErrShortWrite;
}

int writeList(FILE* out, Layout layout, const BackupFileList& list, Positions* positions) {
    return writeEntries(
        out, layout, list.getCount(),
        [&list](int64_t index) -> const BackupFileData& { return *list.getBackupFileData(index); }, positions);
}

// Hands the entries of a backup list to `visit` as they are read (none: the
// stored count only); false once the file turns out damaged, the entries
// read before it handed over all the same.
bool visitEntries(FILE* file, int64_t* count, const BackupListVisitor& visit) {
    // Sets the count before the first visit. When the file turns out damaged later, the callers
    // set it back to 0, but the visits already made cannot be undone.
    RecordReader in(file);
    int32_t records = 0;
    if (!readHeader(in, Layout::Backup, &records)) return false;
    *count = records > 0 ? records : 0;
    // Without a visitor just the header is read, so damage among the entries goes unnoticed here.
    if (!visit) return true;
    EntryView entry;
    // One view is filled again for each entry, and its path points into the reader's buffer. A
    // visitor that wants to keep the path has to copy it before it returns.
    BackupListEntryView view;
    for (int32_t i = 0; i < records; ++i) {
        if (!readEntry(in, Layout::Backup, &entry)) return false;
        view.filePath = entry.filePath;
        view.size = entry.size;
        view.mtime = entry.mtime;
        view.folder = entry.folder;
        view.status = entry.status;
        view.errorReason = entry.errorReason;
        visit(view);
    }
    return true;
}

// The entries without a known position take theirs from `positions`
// (one for each entry, in order).
void applyPositions(BackupFileList* list, const Positions& positions) {
    // The index advances for entries that already have a position too: if just the third entry
    // lacks one, it gets positions[2]. The vector must be at least as long as the list.
    size_t index = 0;
    for (const auto& entry : *list) {
        if (entry->getDetailFilePos() == -1) entry->setDetailFilePos(positions[index]);
        ++index;
    }
}

int saveRunList(Layout layout, BackupFileList* list, const char* accountId, const char* runId, const char* function) {
    if (list == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    const char* fileName = layout == Layout::Backup ? kBackupDetailFile : kRestoreDetailFile;
    std::string path;
    bool exists = false;
    int code = locateStorageFile(&path, &exists, cutAccountId(accountId).c_str(), runId, fileName, __FILE__, function);
    if (code != kOk) return code;
    try {
        // Has to run before safeSave, which puts the new list at the same path.
        code = keepAsideIfDamaged(path, layout, function);
        if (code != kOk) return code;
        Positions positions;
        SafeSaveOptions options;
        options.form = SafeSaveForm::Moving;
        options.renameFailureCode = kErrRename;
        options.sourcePath = __FILE__;
        options.functionName = function;
        code = safeSave(
            path, [&](FILE* out) { return writeList(out, layout, *list, &positions); }, options);
        // Positions only for a file that is in place: a failed save leaves
        // the entries without any, so no update can write into a file whose
        // layout they do not describe.
        if (code == kOk) applyPositions(list, positions);
        return code;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

// Opens, patches and closes the file for a single entry. For many updates in a row a
// RunListUpdater kept open saves the repeated opening. The caller's entry must already have its
// new status, as the values are taken from the list.
int updateRunList(Layout layout, const BackupFileList* list, const char* accountId, const char* runId, int64_t index,
                  const char* function) {
    if (list == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    RunListUpdater updater(function);
    int code = updater.open(layout == Layout::Backup ? RunListKind::Backup : RunListKind::Restore, accountId, runId);
    // A run without a list file counts as success, with nothing updated. This comes before the
    // index check, so a bad index is not reported in that case.
    if (code != kOk || !updater.isOpen()) return code;
    const BackupFileData* entry = list->getBackupFileData(index);
    if (entry == nullptr) return kErrBadArgument;
    // An entry that was not saved still has position -1, which update refuses with
    // kErrBadArgument.
    code = updater.update(entry->getDetailFilePos(), entry->getStatus(), entry->getErrorReason());
    if (code != kOk) return code;
    return updater.close();
}

bool validFilters(const char* statusFilter, const char* errorFilter) {
    return statusFilter != nullptr && errorFilter != nullptr;
}

// Reads the restore list at `source` (a list without the marker, or the
// ".old" of an interrupted save), adds the caller's entries and writes it
// all again with the marker. The caller's entries get their positions.
int rewriteWithAppended(const std::string& source, BackupFileList* list, const char* accountId, const char* runId) {
    constexpr const char* function = "addRestoreHistoryDetailList";
    BackupFileList combined;
    OpenedList opened;
    opened.loadable = source;
    opened.file = openFile(source.c_str(), "rb");
    if (!opened.file) {
        detail::reportFileFailure(nullptr, kErrLogOpen, function, __LINE__, source.c_str(), errno, true);
        return kErrLogOpen;
    }
    bool damaged = false;  // a damaged list is kept aside by the save below
    // When the source is damaged, readInto returns kOk and leaves `combined` empty, so the new
    // list starts with the caller's entries.
    int code = readInto(opened, Layout::Restore, Page(), &combined, function, &damaged);
    // Closed before the save, which may move or replace this very file.
    opened.file.reset();
    if (code != kOk) return code;
    // The caller's entries follow the old ones: with 40 read from the file, entry 2 of `list` is
    // entry 42 of `combined`. The loop at the end carries the offsets back by this shift.
    const int64_t before = combined.getCount();
    for (const auto& entry : *list) {
        code = combined.addBackupFileData(entry.get());
        if (code != kOk) return code;
    }
    // Writes to the regular place of the run's list, whichever file `source` was.
    code = saveRunList(Layout::Restore, &combined, accountId, runId, function);
    if (code != kOk) return code;
    for (int64_t i = 0; i < list->getCount(); ++i) {
        BackupFileData* mine = list->getBackupFileData(i);
        if (mine->getDetailFilePos() == -1) {
            mine->setDetailFilePos(combined.getBackupFileData(before + i)->getDetailFilePos());
        }
    }
    return kOk;
}

}  // namespace

// The count is set to 0 before the file is opened, so a missing or damaged list and a failed open
// all leave 0. A damaged list still returns kOk.
int getBackupHistoryDetailCount(uint64_t* count, const char* accountId, const char* runId, const char* statusFilter,
                                const char* errorFilter) {
    if (count == nullptr || !present(accountId) || !present(runId) || !validFilters(statusFilter, errorFilter)) {
        return kErrBadArgument;
    }
    *count = 0;
    OpenedList opened = openList(accountId, runId, kBackupDetailFile, "getBackupHistoryDetailCount");
    if (opened.code != kOk || !opened.file) return opened.code;
    uint64_t passing = 0;
    if (!countEntries(opened.file.get(), Layout::Backup, Filter(statusFilter, true), Filter(errorFilter, false),
                      &passing)) {
        logDamagedFile(__FILE__, "getBackupHistoryDetailCount", __LINE__, opened.loadable);
        return kOk;
    }
    *count = passing;
    return kOk;
}

int getBackupHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId, const char* statusFilter,
                               const char* errorFilter, int64_t maxCount, int64_t startIndex) {
    if (!validFilters(statusFilter, errorFilter)) return kErrBadArgument;
    // The second argument marks the status filter, in which '5' also lets through entries with a
    // zero status byte. The error filter has no such rule.
    Page page{Filter(statusFilter, true), Filter(errorFilter, false), maxCount, startIndex};
    return readRunList(Layout::Backup, list, accountId, runId, page, "getBackupHistoryDetailList");
}

int saveBackupHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId) {
    return saveRunList(Layout::Backup, list, accountId, runId, "saveBackupHistoryDetailList");
}

int updateBackupHistoryDetailList(const BackupFileList* list, const char* accountId, const char* runId, int64_t index) {
    return updateRunList(Layout::Backup, list, accountId, runId, index, "updateBackupHistoryDetailList");
}

int getRestoreHistoryDetailCount(uint64_t* count, const char* accountId, const char* runId) {
    if (count == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    *count = 0;
    OpenedList opened = openList(accountId, runId, kRestoreDetailFile, "getRestoreHistoryDetailCount");
    if (opened.code != kOk || !opened.file) return opened.code;
    // The header alone is read, so this is quick for a long list. Damage among the entries does
    // not show here, and getRestoreHistoryDetailList may then append nothing although the count
    // was above 0.
    RecordReader in(opened.file.get());
    int32_t stored = 0;
    if (!readHeader(in, Layout::Restore, &stored)) {
        logDamagedFile(__FILE__, "getRestoreHistoryDetailCount", __LINE__, opened.loadable);
        return kOk;
    }
    *count = stored > 0 ? static_cast<uint64_t>(stored) : 0;
    return kOk;
}

int getRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId, int64_t maxCount,
                                int64_t startIndex) {
    Page page;
    page.maxCount = maxCount;
    page.startIndex = startIndex;
    return readRunList(Layout::Restore, list, accountId, runId, page, "getRestoreHistoryDetailList");
}

// Streams the paths without building a list. The view is valid during the call alone. Unlike
// getRestoreHistoryDetailList, damage is returned as kErrMergedListDamaged, after the entries
// before it were visited.
int visitRestoreHistoryDetailList(const char* accountId, const char* runId,
                                  const std::function<bool(std::string_view relativePath)>& visit) {
    constexpr const char* function = "visitRestoreHistoryDetailList";
    if (!visit || !present(accountId) || !present(runId)) return kErrBadArgument;
    OpenedList opened = openList(accountId, runId, kRestoreDetailFile, function);
    if (opened.code != kOk || !opened.file) return opened.code;
    bool whole = true;
    try {
        RecordReader in(opened.file.get());
        int32_t count = 0;
        whole = readHeader(in, Layout::Restore, &count);
        EntryView entry;
        for (int32_t i = 0; whole && i < count; ++i) {
            whole = readEntry(in, Layout::Restore, &entry);
            // A visitor that returns false ends the walk early with kOk, as `whole` is still true.
            if (whole && !visit(entry.relativePath)) break;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    if (!whole) {
        logDamagedFile(__FILE__, function, __LINE__, opened.loadable);
        return kErrMergedListDamaged;
    }
    return kOk;
}

int saveRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId) {
    return saveRunList(Layout::Restore, list, accountId, runId, "saveRestoreHistoryDetailList");
}

int updateRestoreHistoryDetailList(const BackupFileList* list, const char* accountId, const char* runId,
                                   int64_t index) {
    return updateRunList(Layout::Restore, list, accountId, runId, index, "updateRestoreHistoryDetailList");
}

// Drops an earlier file first, so a failed open leaves the updater closed. A missing list returns
// kOk with isOpen() false, and update and close then do nothing and report success.
int RunListUpdater::open(RunListKind kind, const char* accountId, const char* runId) {
    file_.reset();
    path_.clear();
    if (!present(accountId) || !present(runId)) return kErrBadArgument;
    const char* fileName = kind == RunListKind::Backup ? kBackupDetailFile : kRestoreDetailFile;
    bool exists = false;
    const int code =
        locateStorageFile(&path_, &exists, cutAccountId(accountId).c_str(), runId, fileName, __FILE__, function_);
    if (code != kOk || !exists) return code;
    // Opens the located path itself and not what getLoadablePath would choose, because the
    // entries' offsets describe the file in that place. The mode "rb+" keeps the content and does
    // not create a file.
    file_ = openFile(path_.c_str(), "rb+");
    if (!file_) {
        detail::reportFileFailure(nullptr, kErrLogOpen, function_, __LINE__, path_.c_str(), errno, true);
        return kErrLogOpen;
    }
    struct stat st {};
    // A size of 0 after a failed fstat is no dead end: update asks again whenever a position lies
    // beyond the known size.
    size_ = ::fstat(::fileno(file_.get()), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return kOk;
}

// Overwrites the status and the error reason of one entry, at the offset noted by a save or an
// append. The bytes around them stay as they are, so the offsets of all other entries remain
// right.
int RunListUpdater::update(int64_t position, char status, char errorReason) {
    if (!file_) return kOk;
    const int fd = ::fileno(file_.get());
    // Two bytes inside the file: never grow it with a stray position. The
    // file may have grown since it was opened.
    if (position >= 0 && position + 2 > size_) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) size_ = static_cast<int64_t>(st.st_size);
    }
    // With a size of 100, position 98 is the last one accepted, as its two bytes fill 98 and 99.
    if (position < 0 || position + 2 > size_) return kErrBadArgument;
    const char bytes[2] = {status, errorReason};
    // pwrite goes past the stream's buffer and leaves its file offset alone, so no seek or flush
    // is needed. Writing just one of the two bytes counts as a failure.
    if (::pwrite(fd, bytes, sizeof bytes, static_cast<off_t>(position)) != static_cast<ssize_t>(sizeof bytes)) {
        detail::reportFileFailure(nullptr, kErrShortWrite, function_, __LINE__, path_.c_str(), errno, true);
        return kErrShortWrite;
    }
    return kOk;
}

int RunListUpdater::close() {
    if (!file_) return kOk;
    // Released so that the result of fclose can be returned, which the smart pointer's own closing
    // would drop. A second close finds no file and returns kOk.
    FILE* raw = file_.release();
    return std::fclose(raw) == 0 ? kOk : kErrShortWrite;
}

// Appends in place when the file has the marker and is the one to load. Otherwise it is written
// whole: by saveRunList when there is no file or no readable header, by rewriteWithAppended when
// the marker is missing or another file has to be loaded.
int addRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId) {
    constexpr const char* function = "addRestoreHistoryDetailList";
    if (list == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    std::string path;
    bool exists = false;
    int code = locateStorageFile(&path, &exists, cutAccountId(accountId).c_str(), runId, kRestoreDetailFile, __FILE__,
                                 function);
    if (code != kOk) return code;
    if (!exists) return saveRunList(Layout::Restore, list, accountId, runId, function);
    const std::string loadable = getLoadablePath(path);
    try {
        // A different loadable path means that the list's content lies elsewhere, so appending at
        // `path` would not extend it.
        if (loadable != path) return rewriteWithAppended(loadable, list, accountId, runId);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    FilePtr file = openFile(path.c_str(), "rb+");
    if (!file) {
        detail::reportFileFailure(nullptr, kErrLogOpen, function, __LINE__, path.c_str(), errno, true);
        return kErrLogOpen;
    }
    int32_t stored = 0;
    bool hasMarker = false;
    bool header = false;
    {
        // The reader is gone before the stream is used for writing.
        RecordReader in(file.get());
        header = readHeader(in, Layout::Restore, &stored, &hasMarker);
    }
    try {
        if (!header) {
            // Too short for a marker and a count: the save keeps it aside
            // and begins the list anew.
            file.reset();
            return saveRunList(Layout::Restore, list, accountId, runId, function);
        }
        if (!hasMarker) {
            // An older list without the marker: written again whole, with it.
            file.reset();
            return rewriteWithAppended(path, list, accountId, runId);
        }
        if (stored < 0) stored = 0;
        struct stat st {};
        // The seek is also required by the C standard, which does not allow a write to follow a
        // read on the same stream without repositioning.
        if (::fstat(::fileno(file.get()), &st) != 0 || ::fseeko(file.get(), 0, SEEK_END) != 0) {
            return kErrShortWrite;
        }
        Positions positions;
        // Reserved up front so that noting an offset needs no memory in the middle of the append.
        positions.reserve(static_cast<size_t>(list->getCount()));
        // Starting at the file size makes the offsets absolute. In a file of 1000 bytes, a first
        // new entry with an empty path has its length at 1000, the target flag at 1004 and the
        // status at 1005.
        RecordWriter writer(file.get(), static_cast<int64_t>(st.st_size));
        for (const auto& entry : *list) {
            int64_t position = -1;
            writeEntry(writer, Layout::Restore, *entry, &position);
            positions.push_back(position);
        }
        // The entries first, the count behind them: an interrupted append
        // leaves the earlier list as it was.
        const int64_t newCount = static_cast<int64_t>(stored) + list->getCount();
        // High byte first, as readHeader expects: 258 becomes 0, 0, 1, 2.
        const unsigned char countBytes[4] = {
            static_cast<unsigned char>(newCount >> 24), static_cast<unsigned char>(newCount >> 16),
            static_cast<unsigned char>(newCount >> 8), static_cast<unsigned char>(newCount)};
        // The chain stops at the first failure, so the count is not touched until fsync has
        // reported the entries as written. Offset 4 lies right behind the marker, which stays as
        // it is.
        if (!writer.flush() || std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0 ||
            ::fseeko(file.get(), 4, SEEK_SET) != 0 || std::fwrite(countBytes, 1, 4, file.get()) != 4 ||
            std::fflush(file.get()) != 0) {
            // Saved because ftruncate and the logging may change errno before the real cause is
            // reported.
            const int error = errno;
            // No half-appended entries behind the count for a later append.
            if (::ftruncate(::fileno(file.get()), st.st_size) != 0) {
                detail::reportFileFailure(nullptr, kErrShortWrite, function, __LINE__, path.c_str(), errno, true);
            }
            errno = error;
            detail::reportFileFailure(nullptr, kErrShortWrite, function, __LINE__, path.c_str(), errno, true);
            return kErrShortWrite;
        }
        if (std::fclose(file.release()) != 0) return kErrShortWrite;
        // Assigned after the file was closed without error, so a failed append leaves the entries
        // without offsets to a place that was cut off again.
        applyPositions(list, positions);
        return kOk;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

// Differs from the run lists in two ways: the file belongs to the account and not to a run, and
// damage is returned as kErrMergedListDamaged instead of kOk. In both cases nothing of a damaged
// file stays in the list.
int getBackupHistoryMergedList_New(BackupFileList* list, const char* nameSuffix, const char* statusFilter,
                                   std::string* path, const char* accountId, const char* errorFilter, int64_t maxCount,
                                   int64_t startIndex) {
    constexpr const char* function = "getBackupHistoryMergedList_New";
    if (list == nullptr || !present(nameSuffix) || path == nullptr || !present(accountId) ||
        !validFilters(statusFilter, errorFilter)) {
        return kErrBadArgument;
    }
    const std::string fileName = std::string(kMergedListPrefix) + nameSuffix;
    OpenedList opened = openList(accountId, nullptr, fileName.c_str(), function);
    // The caller saves the merged list under the path chosen here, also when
    // the file there could not be read.
    if (!opened.path.empty()) *path = opened.path;
    if (opened.code != kOk) return opened.code;
    // No merged list yet: the result is kOk, nothing is appended and *path already says where to
    // save one.
    if (!opened.file) return kOk;
    Page page{Filter(statusFilter, true), Filter(errorFilter, false), maxCount, startIndex};
    bool damaged = false;
    int code = readInto(opened, Layout::Backup, page, list, function, &damaged);
    if (code != kOk) return code;
    return damaged ? kErrMergedListDamaged : kOk;
}

void removeBackupHistoryMergedLists(const char* accountId, const std::function<bool(const std::string& name)>& chosen) {
    if (!present(accountId)) return;
    std::string listPath;
    if (getBackupHistoryFilepath(&listPath, accountId, nullptr, kBackupHistoryListFile, kLocationDataFolder, false) !=
        kOk) {
        return;
    }
    // The list file's path serves just to find its folder: "/a/b/QVDBackupHistoryList.dat" gives
    // "/a/b".
    const std::string folder = listPath.substr(0, listPath.rfind('/'));
    // A real folder, not a link to one: nothing is removed through a link.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // The names are collected first and removed after the folder is closed, because POSIX leaves
    // open what readdir returns for entries that are removed during the listing.
    std::vector<std::string> chosenPaths;
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
        if (listing == nullptr) return;
        while (const dirent* item = ::readdir(listing.get())) {
            const std::string name = item->d_name;
            // Tests for the prefix at the start of the name. Without a `chosen` function all files
            // with this prefix are picked.
            if (name.rfind(kMergedListPrefix, 0) != 0 || (chosen && !chosen(name))) continue;
            chosenPaths.push_back(folder + "/" + name);
        }
    }
    for (const std::string& path : chosenPaths) {
        // A file that cannot be removed is logged and the loop goes on, so one failure does not
        // keep the others.
        if (rm(path.c_str()) == kOk) continue;
        std::string text;
        formatErrorMessage(&text, kErrBackupHistoryDelete, path.c_str());
        writeErrorLog(TM_LOG_HERE, text.c_str());
    }
}

namespace {

// The merged-list save; the status offsets of the entries go to *positions
// when given.
int saveMergedList(int64_t count, const EntryAt& entryAt, const char* mergedPath, const char* accountId,
                   const char* clientAutobackupId, bool readWhole, Positions* positions) {
    constexpr const char* function = "saveBackupHistorySeikikaDetailList";
    if (count < 0 || !entryAt || !present(mergedPath) || !present(accountId) || !present(clientAutobackupId)) {
        return kErrBadArgument;
    }
    const std::string path = mergedPath;
    // Same folder and thus same file system, which rename needs to replace the target in one step.
    const std::string tmp = path + "tmp";
    try {
        // readWhole is the caller's word that it has just read the file to its end without damage,
        // and it saves reading the whole list a second time.
        int code = readWhole ? kOk : keepAsideIfDamaged(path, Layout::Backup, function);
        if (code != kOk) return code;
        // Clears a leftover of an interrupted save, so the open below creates a new file. That
        // nothing was there is the normal case and no error.
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
            detail::reportFileFailure(nullptr, kErrFileDelete, function, __LINE__, tmp.c_str(), 0, false);
            return kErrFileDelete;
        }
        FilePtr out = openFile(tmp.c_str(), "wb");
        if (!out) {
            detail::reportFileFailure(nullptr, kErrLogOpen, function, __LINE__, tmp.c_str(), 0, false);
            return kErrLogOpen;
        }
        code = writeEntries(out.get(), Layout::Backup, count, entryAt, positions);
        // The data is synced before the rename; otherwise a crash could leave the target name on a
        // file whose content did not reach the disk.
        bool written = code == kOk && std::fflush(out.get()) == 0 && ::fsync(::fileno(out.get())) == 0;
        // fclose stands first so that it runs even when the writing has failed, and its own result
        // still counts.
        written = std::fclose(out.release()) == 0 && written;
        if (!written) {
            ::unlink(tmp.c_str());
            detail::reportFileFailure(nullptr, kErrShortWrite, function, __LINE__, tmp.c_str(), 0, false);
            return kErrShortWrite;
        }
        if (std::rename(tmp.c_str(), path.c_str()) != 0) {
            writeErrorLogWithTwoStringsAndInteger(__FILE__, function, __LINE__, getErrorMessage(kErrFileDelete),
                                                  nullptr, "oldFilepath", tmp.c_str(), "newFilepath", path.c_str(),
                                                  "errno", errno);
            ::unlink(tmp.c_str());
            return kErrFileDelete;
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace

// With an empty visitor this just gives the stored count. After kErrMergedListDamaged the count is
// 0, although the visitor may have seen entries, so the caller has to discard what it gathered.
int visitBackupHistoryDetailList(const char* accountId, const char* runId, int64_t* count,
                                 const BackupListVisitor& visit) {
    constexpr const char* function = "visitBackupHistoryDetailList";
    if (count == nullptr || !present(accountId) || !present(runId)) return kErrBadArgument;
    *count = 0;
    OpenedList opened = openList(accountId, runId, kBackupDetailFile, function);
    if (opened.code != kOk || !opened.file) return opened.code;
    try {
        if (!visitEntries(opened.file.get(), count, visit)) {
            logDamagedFile(__FILE__, function, __LINE__, opened.loadable);
            *count = 0;
            return kErrMergedListDamaged;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

int visitBackupHistoryMergedList(const char* nameSuffix, std::string* path, const char* accountId, int64_t* count,
                                 const BackupListVisitor& visit) {
    constexpr const char* function = "visitBackupHistoryMergedList";
    if (!present(nameSuffix) || path == nullptr || count == nullptr || !present(accountId)) return kErrBadArgument;
    *count = 0;
    const std::string fileName = std::string(kMergedListPrefix) + nameSuffix;
    OpenedList opened = openList(accountId, nullptr, fileName.c_str(), function);
    // Set before the error check, so the caller knows where to save a merged list even when
    // opening this one failed.
    if (!opened.path.empty()) *path = opened.path;
    if (opened.code != kOk || !opened.file) return opened.code;
    try {
        if (!visitEntries(opened.file.get(), count, visit)) {
            logDamagedFile(__FILE__, function, __LINE__, opened.loadable);
            *count = 0;
            return kErrMergedListDamaged;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, function, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

// The form for a list in memory: it has the existing file checked for damage and gives the entries
// their offsets once the new file is in place.
int saveBackupHistorySeikikaDetailList(BackupFileList* list, const char* mergedPath, const char* accountId,
                                       const char* clientAutobackupId) {
    if (list == nullptr) return kErrBadArgument;
    Positions positions;
    const int code = saveMergedList(
        list->getCount(), [list](int64_t index) -> const BackupFileData& { return *list->getBackupFileData(index); },
        mergedPath, accountId, clientAutobackupId, false, &positions);
    if (code == kOk) applyPositions(list, positions);
    return code;
}

// The form for entries produced one at a time. No offsets are noted, as the entries come as const
// references and could not take them. Each reference has to stay valid until the next call of
// entryAt.
int saveBackupHistorySeikikaDetailList(int64_t count, const std::function<const BackupFileData&(int64_t)>& entryAt,
                                       const char* mergedPath, const char* accountId, const char* clientAutobackupId,
                                       bool readWhole) {
    return saveMergedList(count, entryAt, mergedPath, accountId, clientAutobackupId, readWhole, nullptr);
}

}  // namespace tenmori
