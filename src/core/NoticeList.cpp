/*
 * Keeps an account's notices and the marks of those already read, and stores only the marks in a
 * file of the account. The marks are held twice, as a list that is written to the file and as an
 * id index for lookup, so both must change together. setReadNotice adds a mark and saves the whole
 * list; load appends the file's marks to those held. The file is a count, then an id and a date
 * for each mark, both written as a length and its bytes.
 */
#include "core/NoticeList.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "core/AccountFile.h"
#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/FileWalk.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/SafeSave.h"

namespace tenmori {
namespace {

// Reads four bytes, high byte first: 00 00 01 02 gives 258. A short read returns false and leaves
// the value unchanged.
bool readNumber(FILE* in, int32_t* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, in) != 4) return false;
    *value = static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                                  uint32_t{bytes[3]});
    return true;
}

// A counted text of at most `maxBytes` bytes; false for a length the file
// cannot hold.
bool readText(FILE* in, size_t maxBytes, std::string* text) {
    int32_t length = 0;
    // The length is checked before it sizes a read, so a negative or oversized one ends here.
    if (!readNumber(in, &length) || length < 0 || static_cast<size_t>(length) > maxBytes) {
        return false;
    }
    // A file that ends inside the text yields fewer bytes and so false.
    return readBytesNoCheck(text, static_cast<size_t>(length), in) == static_cast<size_t>(length);
}

// The inverse of readNumber; the shifts fix the byte order whatever the machine's own.
void writeNumber(FILE* out, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    std::fwrite(bytes, 1, 4, out);
}

void writeText(FILE* out, std::string_view text, size_t maxBytes) {
    // Never longer than a load accepts, so that the file stays loadable.
    text = cutUtf8(text, maxBytes);
    // The length is taken after the cut, so it matches the bytes that follow.
    writeNumber(out, static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

NoticeList::NoticeList(const char* userId) : userId_(detail::cutUserId(userId)) {}

int NoticeList::addNoticeData(const NoticeData* notice) {
    return notices_.addLogged(notice, false, TM_LIST_SITE("addNoticeData", nullptr, false));
}

int NoticeList::addReadNoticeData(const ReadNoticeData* mark) {
    if (mark == nullptr) return kErrBadArgument;
    try {
        // The index first, so that a failure leaves list and index alike.
        const bool inserted = readIds_.insert(mark->getNoticeId()).second;
        int result = readMarks_.addLogged(mark, false, TM_LIST_SITE("addReadNoticeData", nullptr, false));
        // Undone only when this call inserted the id: for a duplicate, the index entry still
        // belongs to an earlier mark.
        if (result != kOk && inserted) readIds_.erase(mark->getNoticeId());
        return result;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "addReadNoticeData", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

void NoticeList::clearReadNoticeData() {
    readMarks_.clearItems();
    // Left filled, the index would make isReadNotice report marks the list no longer holds.
    readIds_.clear();
}

bool NoticeList::isReadNotice(const char* noticeId) const {
    if (noticeId == nullptr) return false;
    return readIds_.count(noticeId) != 0;
}

int NoticeList::setReadNotice(const char* noticeId) {
    if (noticeId == nullptr || *noticeId == '\0') return kErrBadArgument;
    // A known id returns without a save, so no second mark is added and the first read date stays.
    if (isReadNotice(noticeId)) return kOk;
    ReadNoticeData mark;
    mark.setNoticeId(noticeId);
    mark.setReadDate(getCurrentDatetimestr().c_str());
    int result = addReadNoticeData(&mark);
    if (result != kOk) return result;
    return save();
}

int NoticeList::getFilepath(std::string* buffer, int location, bool create) const {
    return detail::getAccountFilePath(buffer, userId_, kFileName, location, create, __FILE__, "getFilepath");
}

namespace {

// Reads the marks of an open read-notice file, each handed to `add` (whose
// failure ends the reading with its code). 0; 1092 for a damaged file.
template <class Add>
int readMarks(FILE* in, Add add) {
    int32_t count = 0;
    // An empty file lacks even the count and is treated as damaged, unlike a file whose count is
    // 0.
    if (!readNumber(in, &count)) return kErrFileRead;
    for (int32_t i = 0; i < count; ++i) {
        std::string id;
        std::string date;
        if (!readText(in, NoticeList::kMaxTextBytes, &id) || !readText(in, NoticeList::kMaxTextBytes, &date))
            return kErrFileRead;
        // The code of `add` is passed on as it is, so load can tell lack of memory from a damaged
        // file.
        const int result = add(id, date);
        if (result != kOk) return result;
    }
    return kOk;
}

}  // namespace

int NoticeList::load() {
    FilePtr in;
    std::string path;
    int result = detail::openAccountFileForLoad(&in, &path, userId_, kFileName, __FILE__, "load");
    // Success without an open file also ends here, with nothing loaded.
    if (result != kOk || !in) return result;
    bool damaged = false;
    result = readMarks(in.get(), [&](const std::string& id, const std::string& date) {
        ReadNoticeData mark;
        mark.setNoticeId(id.c_str());
        mark.setReadDate(date.c_str());
        return addReadNoticeData(&mark);
    });
    // Marks added before the damage was met stay in the list.
    damaged = result == kErrFileRead;
    if (damaged) {
        detail::reportFileFailure(nullptr, kErrFileRead, "load", __LINE__, path.c_str(), 0, false);
    }
    return result;
}

int NoticeList::save() const {
    // A damaged file is kept aside before the save replaces it.
    std::string path;
    int result = detail::locateAccountFile(&path, userId_, kFileName, __FILE__, "save");
    if (result != kOk) return result;
    if (FilePtr in = openFile(path.c_str(), "rb")) {
        // A trial read that stores nothing: the callback accepts each mark, so only the file can
        // fail it. With a count of 3 but two marks present, the third read fails and the file is
        // kept aside.
        if (readMarks(in.get(), [](const std::string&, const std::string&) { return kOk; }) == kErrFileRead) {
            // Closed before the file is set aside, as an open handle can block a rename on some
            // systems.
            in.reset();
            result = keepDamagedFile(path, __FILE__, "save");
            // When the damaged file cannot be kept, the save stops rather than replace it.
            if (result != kOk) return result;
        }
    }
    return detail::saveAccountFile(
        userId_, kFileName,
        [this](FILE* out) {
            // The count must equal the number of marks written below, since readMarks relies on it
            // alone to know where to stop.
            writeNumber(out, static_cast<uint32_t>(readMarks_.getCount()));
            for (const auto& mark : readMarks_) {
                // Id before date, the order in which readMarks takes them.
                writeText(out, mark->getNoticeId(), kMaxTextBytes);
                writeText(out, mark->getReadDate(), kMaxTextBytes);
            }
            return kOk;
        },
        __FILE__, "save");
}

}  // namespace tenmori
