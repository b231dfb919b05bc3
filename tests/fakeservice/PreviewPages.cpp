// The preview pages the service makes of a stored file: pictures, one per
// page of the document, and small PDFs of a number of pages to store.
#include <cstdio>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

namespace tenmori::fake {
namespace {

bool isPicture(const std::string& bytes) {
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 || bytes.rfind("\xff\xd8\xff", 0) == 0;
}

// The page objects of a PDF ("/Type /Page", not "/Type /Pages"); 0 when
// its objects are compressed or it is no PDF.
size_t pdfPages(const std::string& bytes) {
    if (bytes.rfind("%PDF-", 0) != 0) return 0;
    size_t pages = 0;
    for (const char* key : {"/Type /Page", "/Type/Page"}) {
        const std::string type(key);
        for (size_t at = bytes.find(type); at != std::string::npos; at = bytes.find(type, at + 1)) {
            const size_t after = at + type.size();
            if (after >= bytes.size() || bytes[after] != 's') ++pages;
        }
    }
    return pages;
}

}  // namespace

size_t previewPageCount(const std::string& content) {
    const size_t pages = pdfPages(content);
    return pages > 0 ? pages : 1;
}

std::string previewPageOf(const std::string& content, size_t page) {
    // A picture is shown as it is; every other page is drawn.
    return isPicture(content) ? content : previewPagePng(page);
}

std::string pdfOfPages(int pages) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += (i == 0 ? "" : " ") + std::to_string(3 + i) + " 0 R";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

}  // namespace tenmori::fake
