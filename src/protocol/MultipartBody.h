#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tenmori {

// Files move in chunks of 2 MiB: one upload request per chunk, one download
// request per byte range.
inline constexpr int64_t kTransferChunkBytes = 2 * 1024 * 1024;

// The boundary of every multipart body.
inline constexpr std::string_view kMultipartBoundary = "----------GiQa_Rk_sEy_egnTbeJB";

// The boundary for a body whose parts are searched by `anyPartHolds`: the
// fixed one, or else the first variant of the same length (its last four
// characters a hexadecimal counter) that no part holds.
std::string chooseMultipartBoundary(const std::function<bool(std::string_view)>& anyPartHolds);
// Appends `text` in quotation marks, with '"', CR and LF written as "%22",
// "%0D" and "%0A".
void appendMultipartQuoted(std::string& out, std::string_view text);

// A multipart/form-data request body: text parts and file parts in the order
// they are added, then the close delimiter.
//
//   text part: "--" boundary CRLF
//              "Content-Disposition: form-data; name=\"<name>\"" CRLF CRLF <value> CRLF
//   file part: "--" boundary CRLF
//              "Content-Disposition: form-data; name=\"<name>\"; filename=\"<file name>\"" CRLF
//              "Content-Type: application/octet-stream" CRLF
//              "Content-Transfer-Encoding: binary" CRLF
//              "Content-Length: <bytes>" CRLF CRLF <content> CRLF
//   close:     "--" boundary "--" CRLF
//
// Names and file names are raw UTF-8 with '"', CR and LF written as "%22",
// "%0D" and "%0A", so no name can end its quotes or its header line. The
// boundary is the fixed one unless a part holds it; then a variant of the
// same length that no part holds is used, so that no content can end its part early.
class MultipartBody {
public:
    // The pieces are borrowed until `build` has run.
    void addText(std::string_view name, std::string_view value);
    void addFile(std::string_view name, std::string_view fileName, std::string_view content);

    // Writes the body into *body (replacing its content) and chooses the
    // boundary. May throw std::bad_alloc.
    void build(std::string* body);
    // "multipart/form-data; boundary=" and the boundary of the last build.
    std::string contentType() const;
    const std::string& boundary() const { return boundary_; }

private:
    struct Part {
        std::string_view name;
        std::string_view fileName;
        std::string_view content;
        bool file;
    };
    bool anyPartHolds(std::string_view text) const;

    std::vector<Part> parts_;
    std::string boundary_{kMultipartBoundary};
};

}  // namespace tenmori
