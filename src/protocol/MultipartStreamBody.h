#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/HttpMessage.h"

namespace tenmori {

// The fixed boundary of the service's multipart bodies and the request's
// content type that names it.
inline constexpr std::string_view kMultipartBoundary = "----------GiQa_Rk_sEy_egnTbeJB";
inline constexpr const char* kMultipartContentType = "multipart/form-data; boundary=----------GiQa_Rk_sEy_egnTbeJB";

// A multipart/form-data body built part by part and read while it is sent.
// Text parts and file parts whose bytes are in memory are kept as written
// (memory bytes are borrowed, not copied); a local file is opened and sized
// when it is added and read from disk while the body is sent, so no file is
// ever held in memory whole.
//
// Framing, with CR LF line ends:
//   text part  "--" boundary, `Content-Disposition: form-data; name="<name>"`,
//              an empty line, the value
//   file part  "--" boundary, `Content-Disposition: form-data; name="<name>";
//              filename="<file name>"`, "Content-Type: application/octet-stream",
//              "Content-Transfer-Encoding: binary", "Content-Length: <n>",
//              an empty line, the n bytes
//   each part ends with CR LF; the close delimiter "--" boundary "--" CR LF
//   ends the body.
//
// A name or value that holds the boundary is refused (9005): it would end
// its part early and let the text add parts of its own. In a file name the
// characters `"`, CR and LF are sent as %22, %0D and %0A.
//
// The text bytes are wiped when the body goes (they may hold personal data).
class MultipartStreamBody : public BodySource {
public:
    MultipartStreamBody() = default;
    ~MultipartStreamBody() override;
    MultipartStreamBody(const MultipartStreamBody&) = delete;
    MultipartStreamBody& operator=(const MultipartStreamBody&) = delete;

    // A text part. 0, 9005 (the boundary inside), 9004.
    int addText(std::string_view name, std::string_view value);
    // A file part whose content is `bytes` (borrowed: they must outlive the
    // body). 0, 9005, 9004.
    int addBytes(std::string_view name, std::string_view fileName, std::string_view bytes);
    // A file part whose content is the local file `path`, named after the
    // part of the path behind its last "/". The file is opened and sized
    // now; exactly that many bytes are sent. 0; 9005 for an empty path or a
    // name holding the boundary; 1107 when the file cannot be opened or is
    // not a regular file; 9004.
    int addFile(std::string_view name, const char* path);
    // Ends the body with the close delimiter; nothing can be added after it.
    int finish();

    // The number of bytes of the body so far (all of it once finished).
    uint64_t size() const override { return size_; }
    bool rewind() override;
    bool read(char* destination, size_t maxBytes, size_t* count) override;
    // 1092 once a file could not be read to its measured length (it shrank
    // or failed while the body was sent); 0 otherwise.
    int failure() const override { return failure_; }

    // The file name as it stands in a part's header.
    static std::string escapeFileName(std::string_view fileName);

private:
    struct Segment {
        std::string text;       // owned bytes (headers, values)
        std::string_view view;  // borrowed bytes
        int fd = -1;            // a local file, read from offset 0
        uint64_t length = 0;
    };

    // Appends owned bytes, joined to an owned segment before it.
    void appendText(std::string_view bytes);
    int addFilePart(std::string_view name, std::string_view fileName, uint64_t length, Segment content);
    bool readFile(Segment& segment, uint64_t offset, char* destination, size_t length, size_t* count);

    std::vector<Segment> segments_;
    uint64_t size_ = 0;
    bool finished_ = false;
    // Read position.
    size_t segment_ = 0;
    uint64_t offset_ = 0;
    int failure_ = 0;
};

}  // namespace tenmori
