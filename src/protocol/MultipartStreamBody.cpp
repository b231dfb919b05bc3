/*
 * Sends a multipart body piece by piece instead of building it whole. Parts are collected first;
 * finish then picks the boundary and turns them into a list of segments, each of them owned text,
 * borrowed memory or an open file, and adds up the total size. After that, read walks the segments
 * with a position that rewind sets back to the start. The first file error is kept in failure_ and
 * stops both reading and rewinding.
 */
#include "protocol/MultipartStreamBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

constexpr size_t kScanBytes = 1024 * 1024;

// pread that retries after a signal; -1 with errno on failure.
ssize_t readAt(int fd, char* destination, size_t length, uint64_t offset) {
    while (true) {
        const ssize_t n = ::pread(fd, destination, length, static_cast<off_t>(offset));
        // A short count is passed on as it is, so callers advance by what was read and not by what
        // they asked for.
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

// The parts own the descriptors. File segments hold copies of the same numbers, so closing through
// the segments as well would close them twice.
MultipartStreamBody::~MultipartStreamBody() {
    for (Part& part : parts_) {
        if (part.fd >= 0) ::close(part.fd);
        wipeString(part.value);
    }
    for (Segment& segment : segments_) wipeString(segment.text);
}

int MultipartStreamBody::addText(std::string_view name, std::string_view value) {
    // The segments and the size are fixed once finish has succeeded, so a later part would never
    // be sent.
    if (finished_) return kErrBadArgument;
    try {
        Part part;
        part.name = name;
        part.value = value;
        parts_.push_back(std::move(part));
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int MultipartStreamBody::addBytes(std::string_view name, std::string_view fileName, std::string_view bytes) {
    if (finished_) return kErrBadArgument;
    try {
        Part part;
        part.name = name;
        part.fileName = fileName;
        part.file = true;
        part.bytes = bytes;
        // The length is taken now while the bytes stay with the caller, so they must neither move
        // nor change until the body is sent.
        part.length = bytes.size();
        parts_.push_back(std::move(part));
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int MultipartStreamBody::addFile(std::string_view name, const char* path, std::string_view fileName) {
    if (path == nullptr || *path == '\0' || finished_) return kErrBadArgument;
    int fd = -1;
    try {
        // O_CLOEXEC keeps the descriptor from leaking into a program started while the upload
        // runs.
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            // Saved before close, which may overwrite errno.
            const int err = errno;
            if (fd >= 0) ::close(fd);
            // The path is personal data: only the code and errno are logged.
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoAccessRight), nullptr, "errno", err);
            return kErrNoAccessRight;
        }
        const std::string_view whole(path);
        const size_t slash = whole.rfind('/');
        Part part;
        part.name = name;
        if (!fileName.empty()) {
            part.fileName = fileName;
        } else {
            // "/data/a.txt" is sent as "a.txt"; a path without a slash is sent as it stands.
            part.fileName = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
        }
        part.file = true;
        // The size comes from the open descriptor, so it belongs to the file that will be read
        // even if the path is replaced later.
        part.length = static_cast<uint64_t>(status.st_size);
        part.fd = fd;
        parts_.push_back(std::move(part));
    } catch (const std::bad_alloc&) {
        // A Part does not close its descriptor when it is destroyed, so until push_back succeeds
        // this function has to do it.
        if (fd >= 0) ::close(fd);
        return kErrNoMemory;
    }
    return kOk;
}

// Records the failure for good: nothing resets failure_, so later reads and rewinds are refused.
// An err of 0 means the file ended too early, with no system error.
void MultipartStreamBody::fail(int err) {
    failure_ = kErrFileRead;
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrFileRead), nullptr, "errno", err);
}

// Reads the file in pieces that overlap by the text's length less one, so a
// text across two pieces is found too.
bool MultipartStreamBody::fileHolds(const Part& part, std::string_view text) {
    // The extra room holds the tail kept from the previous piece, which is shorter than the text.
    std::vector<char> piece(kScanBytes + text.size());
    uint64_t offset = 0;
    size_t kept = 0;
    while (offset < part.length && failure_ == kOk) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kScanBytes, part.length - offset));
        const ssize_t n = readAt(part.fd, piece.data() + kept, want, offset);
        if (n <= 0) {
            fail(n < 0 ? errno : 0);
            return false;
        }
        const std::string_view seen(piece.data(), kept + static_cast<size_t>(n));
        if (seen.find(text) != std::string_view::npos) return true;
        // For the text "ABCDE" up to 4 bytes are kept: if a piece ends in "ABC", those bytes stay
        // in front of the next piece, which begins with "DE", and the match is found. The text
        // must not be empty, or the subtraction would wrap around.
        kept = std::min(seen.size(), text.size() - 1);
        // The kept tail can overlap its destination when the piece was short, hence memmove.
        std::memmove(piece.data(), seen.data() + seen.size() - kept, kept);
        offset += static_cast<uint64_t>(n);
    }
    return false;
}

// False means either that no part holds the text or that a file could not be read. A false answer
// also ends the search for a boundary, so finish must check failure_ before it uses the result.
bool MultipartStreamBody::anyPartHolds(std::string_view text) {
    for (const Part& part : parts_) {
        for (std::string_view piece :
             {std::string_view(part.name), std::string_view(part.fileName), std::string_view(part.value), part.bytes}) {
            if (piece.find(text) != std::string_view::npos) return true;
        }
        if (part.fd >= 0 && fileHolds(part, text)) return true;
        if (failure_ != kOk) return false;
    }
    return false;
}

void MultipartStreamBody::appendText(std::string_view bytes) {
    // Text joins the last segment only if that one is text too. A text part followed by a file
    // part therefore gives three segments: the first part with the header of the second, the file,
    // and the final CRLF with the close delimiter.
    if (segments_.empty() || segments_.back().fd >= 0 || !segments_.back().view.empty()) segments_.emplace_back();
    Segment& segment = segments_.back();
    // Grown by hand, so that no reallocation leaves an unwiped copy behind.
    if (segment.text.capacity() < segment.text.size() + bytes.size()) {
        std::string grown;
        // Doubling keeps repeated appends cheap. With 390 bytes in a capacity of 400, adding 100
        // reserves the larger of 800 and 746.
        grown.reserve(std::max(segment.text.capacity() * 2, segment.text.size() + bytes.size() + 256));
        grown = segment.text;
        wipeString(segment.text);
        segment.text.swap(grown);
    }
    segment.text.append(bytes);
    segment.length = segment.text.size();
    size_ += bytes.size();
}

int MultipartStreamBody::finish() {
    // A repeated call after success must not lay the parts out a second time.
    if (finished_) return kOk;
    try {
        // Every candidate boundary is searched for in the files from their start, so this step can
        // read each file completely before anything is sent.
        boundary_ = chooseMultipartBoundary([this](std::string_view text) { return anyPartHolds(text); });
        if (failure_ != kOk) return failure_;
        std::string head;
        for (Part& part : parts_) {
            head = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=";
            appendMultipartQuoted(head, part.name);
            if (part.file) {
                head += "; filename=";
                appendMultipartQuoted(head, part.fileName);
                head +=
                    "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
                    "Content-Length: " +
                    std::to_string(part.length);
            }
            head += "\r\n\r\n";
            appendText(head);
            if (!part.file) {
                appendText(part.value);
                // The segment now has its own copy, so the value need not stay in memory twice.
                wipeString(part.value);
            } else if (part.length > 0) {
                // Empty content gets no segment: with neither a descriptor nor a view it would
                // look like a text segment.
                Segment content;
                content.view = part.bytes;
                content.fd = part.fd;
                content.length = part.length;
                segments_.push_back(std::move(content));
                size_ += part.length;
            }
            appendText("\r\n");
        }
        appendText("--" + boundary_ + "--\r\n");
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    // Set last, so that read refuses a body whose layout was cut short.
    finished_ = true;
    return kOk;
}

std::string MultipartStreamBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

// Allows the same body to be sent again. File reads use explicit offsets, so no descriptor has to
// be repositioned.
bool MultipartStreamBody::rewind() {
    if (failure_ != kOk) return false;
    segment_ = 0;
    offset_ = 0;
    return true;
}

bool MultipartStreamBody::readFile(const Segment& segment, uint64_t offset, char* destination, size_t length,
                                   size_t* count) {
    const ssize_t n = readAt(segment.fd, destination, length, offset);
    if (n > 0) {
        *count = static_cast<size_t>(n);
        return true;
    }
    // A file that ends before its measured length, or fails, cannot
    // complete the body the request announced.
    fail(n < 0 ? errno : 0);
    return false;
}

// True with a count of 0 marks the end of the body, or a maxBytes of 0; false means a failure or a
// body that is not finished.
bool MultipartStreamBody::read(char* destination, size_t maxBytes, size_t* count) {
    *count = 0;
    if (failure_ != kOk || !finished_) return false;
    while (segment_ < segments_.size() && offset_ == segments_[segment_].length) {
        ++segment_;
        offset_ = 0;
    }
    if (segment_ == segments_.size() || maxBytes == 0) return true;
    const Segment& segment = segments_[segment_];
    // One call never crosses a segment: at offset 90 of 100 a request for 64 bytes yields 10, and
    // the next call goes on with the following segment. The limit also keeps bytes appended to a
    // file after it was measured out of the body.
    const size_t length = static_cast<size_t>(std::min<uint64_t>(maxBytes, segment.length - offset_));
    if (segment.fd >= 0) {
        if (!readFile(segment, offset_, destination, length, count)) return false;
    } else {
        const std::string_view bytes = segment.view.empty() ? std::string_view(segment.text) : segment.view;
        std::memcpy(destination, bytes.data() + offset_, length);
        *count = length;
    }
    offset_ += *count;
    return true;
}

}  // namespace tenmori
