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

constexpr int kErrCannotOpen = 1107;  // no right to read the file, or it is missing

constexpr std::string_view kCrLf = "\r\n";

bool holdsBoundary(std::string_view text) { return text.find(kMultipartBoundary) != std::string_view::npos; }

}  // namespace

MultipartStreamBody::~MultipartStreamBody() {
    for (Segment& segment : segments_) {
        if (segment.fd >= 0) ::close(segment.fd);
        wipeString(segment.text);
    }
}

std::string MultipartStreamBody::escapeFileName(std::string_view fileName) {
    std::string out;
    out.reserve(fileName.size());
    for (char c : fileName) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void MultipartStreamBody::appendText(std::string_view bytes) {
    if (segments_.empty() || segments_.back().fd >= 0 || !segments_.back().view.empty()) {
        segments_.emplace_back();
    }
    Segment& segment = segments_.back();
    // Grown by hand, so that no reallocation leaves an unwiped copy behind.
    if (segment.text.capacity() < segment.text.size() + bytes.size()) {
        std::string grown;
        grown.reserve(std::max(segment.text.capacity() * 2, segment.text.size() + bytes.size() + 256));
        grown = segment.text;
        wipeString(segment.text);
        segment.text.swap(grown);
    }
    segment.text.append(bytes);
    segment.length = segment.text.size();
    size_ += bytes.size();
}

int MultipartStreamBody::addText(std::string_view name, std::string_view value) {
    if (finished_ || holdsBoundary(name) || holdsBoundary(value)) return kErrBadArgument;
    try {
        appendText("--");
        appendText(kMultipartBoundary);
        appendText(kCrLf);
        appendText("Content-Disposition: form-data; name=\"");
        appendText(name);
        appendText("\"\r\n\r\n");
        appendText(value);
        appendText(kCrLf);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int MultipartStreamBody::addFilePart(std::string_view name, std::string_view fileName, uint64_t length,
                                     Segment content) {
    if (finished_ || holdsBoundary(name)) return kErrBadArgument;
    try {
        appendText("--");
        appendText(kMultipartBoundary);
        appendText(kCrLf);
        appendText("Content-Disposition: form-data; name=\"");
        appendText(name);
        appendText("\"; filename=\"");
        appendText(escapeFileName(fileName));
        appendText(
            "\"\r\nContent-Type: application/octet-stream\r\n"
            "Content-Transfer-Encoding: binary\r\n"
            "Content-Length: ");
        appendText(std::to_string(length));
        appendText("\r\n\r\n");
        if (length > 0) {
            content.length = length;
            segments_.push_back(std::move(content));
            size_ += length;
        } else if (content.fd >= 0) {
            ::close(content.fd);
        }
        appendText(kCrLf);
    } catch (const std::bad_alloc&) {
        if (content.fd >= 0) ::close(content.fd);
        return kErrNoMemory;
    }
    return kOk;
}

int MultipartStreamBody::addBytes(std::string_view name, std::string_view fileName, std::string_view bytes) {
    Segment content;
    content.view = bytes;
    return addFilePart(name, fileName, bytes.size(), std::move(content));
}

int MultipartStreamBody::addFile(std::string_view name, const char* path) {
    if (path == nullptr || *path == '\0' || finished_ || holdsBoundary(name)) return kErrBadArgument;
    try {
        const std::string_view whole(path);
        const size_t slash = whole.rfind('/');
        const std::string_view fileName = slash == std::string_view::npos ? whole : whole.substr(slash + 1);

        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrCannotOpen), nullptr, "errno", errno);
            return kErrCannotOpen;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int err = errno;
            ::close(fd);
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrCannotOpen), nullptr, "errno", err);
            return kErrCannotOpen;
        }
        Segment content;
        content.fd = fd;
        return addFilePart(name, fileName, static_cast<uint64_t>(status.st_size), std::move(content));
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int MultipartStreamBody::finish() {
    if (finished_) return kOk;
    try {
        appendText("--");
        appendText(kMultipartBoundary);
        appendText("--\r\n");
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    finished_ = true;
    return kOk;
}

bool MultipartStreamBody::rewind() {
    if (failure_ != kOk) return false;
    segment_ = 0;
    offset_ = 0;
    return true;
}

bool MultipartStreamBody::readFile(Segment& segment, uint64_t offset, char* destination, size_t length, size_t* count) {
    while (true) {
        const ssize_t n = ::pread(segment.fd, destination, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            *count = static_cast<size_t>(n);
            return true;
        }
        // A file that ends before its measured length, or fails, cannot
        // complete the body the request announced.
        failure_ = kErrFileRead;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrFileRead), nullptr, "errno", n < 0 ? errno : 0);
        return false;
    }
}

bool MultipartStreamBody::read(char* destination, size_t maxBytes, size_t* count) {
    *count = 0;
    if (failure_ != kOk) return false;
    while (segment_ < segments_.size() && offset_ == segments_[segment_].length) {
        ++segment_;
        offset_ = 0;
    }
    if (segment_ == segments_.size() || maxBytes == 0) return true;
    Segment& segment = segments_[segment_];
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
