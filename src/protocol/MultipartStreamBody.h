#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/HttpMessage.h"
#include "protocol/MultipartBody.h"

namespace tenmori {

// A multipart/form-data body read while it is sent, for bodies with local
// files: a file is opened and sized when it is added and read from disk
// while the body goes out, so it is never held in memory whole. Text parts
// are copied; memory bytes are borrowed (they must outlive the body).
//
// The framing, the quoting of names and file names and the choice of the
// boundary are those of `MultipartBody`: the fixed boundary unless a part
// (a file's content included) holds it.
//
// The copied texts are wiped when the body goes (they may hold personal data).
class MultipartStreamBody : public BodySource {
public:
    MultipartStreamBody() = default;
    ~MultipartStreamBody() override;
    MultipartStreamBody(const MultipartStreamBody&) = delete;
    MultipartStreamBody& operator=(const MultipartStreamBody&) = delete;

    // A text part. 0 or 9004.
    int addText(std::string_view name, std::string_view value);
    // A file part whose content is `bytes`. 0 or 9004.
    int addBytes(std::string_view name, std::string_view fileName, std::string_view bytes);
    // A file part whose content is the local file `path`, named `fileName`
    // (borrowed until the body was sent), else after the part of the path
    // behind its last "/". The file is opened and sized now; exactly that
    // many bytes are sent. 0; 9005 for an empty path; 1107 when the file
    // cannot be opened or is not a regular file; 9004.
    int addFile(std::string_view name, const char* path, std::string_view fileName = {});
    // Chooses the boundary and lays the body out; nothing can be added
    // after it. 0; 1092 when a file cannot be read; 9004.
    int finish();

    // "multipart/form-data; boundary=" and the boundary (after `finish`).
    std::string contentType() const;

    // The number of bytes of the finished body.
    uint64_t size() const override { return size_; }
    bool rewind() override;
    bool read(char* destination, size_t maxBytes, size_t* count) override;
    // 1092 once a file could not be read to its measured length (it shrank
    // or failed while the body was sent); 0 otherwise.
    int failure() const override { return failure_; }

private:
    struct Part {
        std::string name;
        std::string fileName;
        bool file = false;
        std::string value;       // a text part's value
        std::string_view bytes;  // borrowed content
        int fd = -1;             // a local file's content
        uint64_t length = 0;     // of a file's content
    };
    // A piece of the laid-out body.
    struct Segment {
        std::string text;       // owned bytes (framing, values)
        std::string_view view;  // borrowed bytes
        int fd = -1;            // a local file, read from offset 0
        uint64_t length = 0;
    };

    bool anyPartHolds(std::string_view text);
    bool fileHolds(const Part& part, std::string_view text);
    void appendText(std::string_view bytes);
    bool readFile(const Segment& segment, uint64_t offset, char* destination, size_t length, size_t* count);
    void fail(int err);

    std::vector<Part> parts_;
    std::vector<Segment> segments_;
    std::string boundary_{kMultipartBoundary};
    uint64_t size_ = 0;
    bool finished_ = false;
    // Read position.
    size_t segment_ = 0;
    uint64_t offset_ = 0;
    int failure_ = 0;
};

}  // namespace tenmori
