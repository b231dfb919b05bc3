/*
 * Builds a complete multipart/form-data request body in one string. Added parts are held as views
 * only; build searches them for a boundary that does not clash, estimates the size, then writes
 * the parts in the order they were added, and contentType reports the boundary build stored. The
 * boundary choice and the quoting are free functions because the streaming body uses them too,
 * which keeps the framing of both alike.
 */
#include "protocol/MultipartBody.h"

#include <cstdio>

namespace tenmori {

std::string chooseMultipartBoundary(const std::function<bool(std::string_view)>& anyPartHolds) {
    std::string boundary(kMultipartBoundary);
    // The variants replace the last four characters by a hexadecimal counter.
    for (unsigned variant = 1; anyPartHolds(boundary) && variant <= 0xFFFF; ++variant) {
        char suffix[8];
        // Four digits hold the whole counter range, so the length never changes: variant 1 turns
        // the ending "beJB" into "0001", variant 255 into "00FF".
        std::snprintf(suffix, sizeof suffix, "%04X", variant);
        boundary.replace(boundary.size() - 4, 4, suffix);
    }
    return boundary;
}

void appendMultipartQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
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
                out.push_back(c);
        }
    }
    out.push_back('"');
}

void MultipartBody::addText(std::string_view name, std::string_view value) {
    parts_.push_back(Part{name, {}, value, false});
}

void MultipartBody::addFile(std::string_view name, std::string_view fileName, std::string_view content) {
    parts_.push_back(Part{name, fileName, content, true});
}

bool MultipartBody::anyPartHolds(std::string_view text) const {
    for (const Part& part : parts_) {
        // Names are searched as given, before quoting. Quoting cannot create a match, because its
        // escapes begin with '%', which no boundary contains.
        for (std::string_view piece : {part.name, part.fileName, part.content}) {
            if (piece.find(text) != std::string_view::npos) return true;
        }
    }
    return false;
}

std::string MultipartBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

void MultipartBody::build(std::string* body) {
    boundary_ = chooseMultipartBoundary([this](std::string_view text) { return anyPartHolds(text); });

    // Room for every piece (an escaped name takes at most three bytes a byte).
    size_t size = boundary_.size() + 6;
    for (const Part& part : parts_) {
        size += 160 + boundary_.size() + 3 * (part.name.size() + part.fileName.size()) + part.content.size();
    }
    // No part may view into *body, because its old content is dropped here before the parts are
    // copied.
    body->clear();
    // This only saves reallocations: the string still grows if the estimate is low.
    body->reserve(size);
    for (const Part& part : parts_) {
        *body += "--";
        *body += boundary_;
        *body += "\r\nContent-Disposition: form-data; name=";
        appendMultipartQuoted(*body, part.name);
        // The flag decides, not the name, so a file part with an empty file name still gets
        // filename="".
        if (part.file) {
            *body += "; filename=";
            appendMultipartQuoted(*body, part.fileName);
            *body +=
                "\r\nContent-Type: application/octet-stream\r\n"
                "Content-Transfer-Encoding: binary\r\n"
                "Content-Length: ";
            *body += std::to_string(part.content.size());
        }
        *body += "\r\n\r\n";
        body->append(part.content);
        *body += "\r\n";
    }
    *body += "--";
    *body += boundary_;
    *body += "--\r\n";
}

}  // namespace tenmori
