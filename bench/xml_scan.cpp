// Scanning a folder listing reply into a FileList: our literal scanner
// against pugixml parsing the same body and filling the same records.
// Prints the time of each, their ratio for 10,000 and 100,000 files, and how
// the scanner's time per byte changes with the body size.

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Common.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "scan/FileListScanners.h"
#include "scan/XmlScan.h"

namespace {

using namespace tenmori;

// The value goes in as it stands, with no escaping, so callers must pass text that is already
// valid XML, such as `&amp;` for an ampersand. An empty value still gives a full pair,
// `<thumb_url></thumb_url>`.
void element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += '>';
}

// Builds the whole reply in memory from the two counts alone, so equal counts give byte-identical
// bodies and the readers can be compared on the same input.
std::string makeListing(int folders, int files) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response>";
    body += "<parent_view_only>0</parent_view_only>";
    body += "<folders count=\"" + std::to_string(folders) + "\">";
    for (int i = 0; i < folders; ++i) {
        std::string id = "d";
        // Starting at 100000000 keeps the number at nine digits, so ids have one length whatever
        // the index: folder 7 becomes d100000007.
        id += std::to_string(100000000 + i);
        body += "<folder>";
        element(body, "file_id", id);
        element(body, "file_path", "//マイフォルダ/プロジェクト/フォルダ" + std::to_string(i));
        element(body, "file_id_path", "/root/p01/" + id);
        element(body, "file_type", "1");
        element(body, "parent_file_type", "1");
        element(body, "storage_sub_folder", "0");
        element(body, "storage_folder", "1");
        element(body, "folder_name", "フォルダ" + std::to_string(i));
        element(body, "save_time", "2024/05/06 07:08:09");
        element(body, "thumb_url", "");
        element(body, "share_status", "0");
        element(body, "view_only", "0");
        element(body, "auto_delete", "0");
        element(body, "auto_delete_propriety", "1");
        body += "</folder>";
    }
    body += "</folders><files count=\"" + std::to_string(files) + "\">";
    for (int i = 0; i < files; ++i) {
        std::string id = "f";
        id += std::to_string(100000000 + i);
        // True for files 0, 10, 20 and so on, so 10,000 files include 1,000 with the two extra
        // elements written further down.
        const bool autoDelete = i % 10 == 0;
        body += "<file>";
        element(body, "file_id", id);
        // The escaped ampersand gives a reader an entity to decode in this path and in the name
        // below, next to multi-byte UTF-8 text.
        element(body, "file_path", "//マイフォルダ/プロジェクト/報告書 &amp; 資料 " + std::to_string(i) + ".docx");
        element(body, "file_id_path", "/root/p01/" + id);
        element(body, "file_type", "1");
        element(body, "parent_file_type", "1");
        element(body, "storage_sub_folder", "0");
        element(body, "storage_folder", "1");
        element(body, "file_name", "報告書 &amp; 資料 " + std::to_string(i) + ".docx");
        element(body, "save_time", "2024/05/06 07:08:09");
        element(body, "modified_time", "2024/05/01 12:00:00");
        // Sizes differ from file to file: file 3 gets 1000 + 3 * 37 = 1111. At 100,000 files the
        // largest is 3,700,963, well within an int.
        element(body, "file_size", std::to_string(1000 + i * 37));
        element(body, "extension", "docx");
        element(body, "thumb_url", "https://storage.example.jp/thumb/" + id);
        element(body, "preview_url", "https://storage.example.jp/preview/" + id);
        element(body, "share_status", "0");
        element(body, "attachment", "0");
        element(body, "exclusion", "0");
        element(body, "view_only", "0");
        element(body, "auto_delete", autoDelete ? "1" : "0");
        // The placement limit is left out, as the service does for files.
        element(body, "office_support_file", "1");
        element(body, "preview_support_file", "1");
        element(body, "auto_delete_propriety", "1");
        if (autoDelete) {
            element(body, "auto_delete_date", "2030/01/01 00:00:00");
            element(body, "auto_delete_state", "1");
        }
        body += "</file>";
    }
    return body + "</files></response>";
}

// --- the same records filled from a pugixml document -----------------------

using Setter = void (*)(FileData&, const char*);

// Works on a copy because `stripDateTime` edits its string in place, while the text passed in
// belongs to the pugixml document.
std::string stripped(const char* value) {
    std::string s = value;
    stripDateTime(&s);
    return s;
}
// Returns an owned string, so that `c_str()` ends at the cut. The temporary lives until the setter
// call it is passed to has finished.
std::string cut(const char* value) { return std::string(cutUtf8(value, 4096)); }

// Maps an element name to the function that stores its text. The table is built on the first call
// and then shared; its keys view string literals, which last as long as the program. The lambdas
// capture nothing, so they convert to plain function pointers. Empty text is still a valid string:
// `v[0]` is then the terminator, which makes a flag false and hands a character setter a zero
// character.
const std::unordered_map<std::string_view, Setter>& setters() {
    static const std::unordered_map<std::string_view, Setter> table = {
        {"file_id", [](FileData& f, const char* v) { f.setFileId(cut(v).c_str()); }},
        {"file_path",
         [](FileData& f, const char* v) {
             // Empty text makes no call, so the path stays as the new record had it.
             if (*v) f.setFilePath(v);
         }},
        {"file_id_path",
         [](FileData& f, const char* v) {
             if (*v) f.setFileIdPath(v);
         }},
        {"file_type", [](FileData& f, const char* v) { f.setFileType(v[0]); }},
        {"parent_file_type", [](FileData& f, const char* v) { f.setParentFileType(v[0]); }},
        {"storage_sub_folder", [](FileData& f, const char* v) { f.setStorageSubFolder(v[0]); }},
        {"storage_folder", [](FileData& f, const char* v) { f.setStorageFolder(v[0]); }},
        {"folder_name", [](FileData& f, const char* v) { f.setFileName(cut(v).c_str()); }},
        {"file_name", [](FileData& f, const char* v) { f.setFileName(cut(v).c_str()); }},
        {"save_time", [](FileData& f, const char* v) { f.setSaveTime(stripped(v).c_str()); }},
        {"modified_time", [](FileData& f, const char* v) { f.setModifiedTime(stripped(v).c_str()); }},
        {"file_size", [](FileData& f, const char* v) { f.setFileSize(toSize(v)); }},
        {"extension", [](FileData& f, const char* v) { f.setExtension(cut(v).c_str()); }},
        {"thumb_url", [](FileData& f, const char* v) { f.setThumbUrl(cut(v).c_str()); }},
        {"preview_url", [](FileData& f, const char* v) { f.setPreviewUrl(cut(v).c_str()); }},
        {"share_status", [](FileData& f, const char* v) { f.setShareStatus(v[0]); }},
        {"attachment", [](FileData& f, const char* v) { f.setAttachment(v[0] == '1'); }},
        {"exclusion", [](FileData& f, const char* v) { f.setExclusion(v[0] == '1'); }},
        {"view_only", [](FileData& f, const char* v) { f.setViewOnly(v[0] == '1'); }},
        {"auto_delete", [](FileData& f, const char* v) { f.setAutoDelete(v[0] == '1'); }},
        {"file_placement_limit", [](FileData& f, const char* v) { f.setFilePlacementLimit(v[0] == '1'); }},
        {"office_support_file", [](FileData& f, const char* v) { f.setOfficeSupportFile(v[0] == '1'); }},
        {"preview_support_file", [](FileData& f, const char* v) { f.setPreviewSupportFile(v[0] == '1'); }},
        {"auto_delete_propriety", [](FileData& f, const char* v) { f.setAutoDeletePropriety(v[0] == '1'); }},
        {"auto_delete_date",
         [](FileData& f, const char* v) {
             // An empty date is skipped before any stripping, which leaves the record's date
             // untouched.
             if (*v) f.setAutoDeleteDate(stripped(v).c_str());
         }},
        {"auto_delete_state", [](FileData& f, const char* v) { f.setAutoDeleteState(v[0]); }},
        {"sync_configuration", [](FileData& f, const char* v) { f.setSyncConfiguration(v[0]); }},
    };
    return table;
}

// Gives 0 when the body was parsed and each record was accepted, else 1. After a refused record
// the list keeps what was added before it, so a caller should not use the list on failure.
int fillWithPugixml(const std::string& body, FileList* list) {
    pugi::xml_document doc;
    // `load_buffer` parses a private copy, so the const body is unchanged and can be used again by
    // the next run.
    if (!doc.load_buffer(body.data(), body.size())) return 1;
    const pugi::xml_node response = doc.child("response");
    // pugixml gives an empty string, not null, for a missing element, so the first character can
    // be read without a null check. Missing or empty text leaves the list's own setting alone.
    const char* viewOnly = response.child_value("parent_view_only");
    if (*viewOnly) list->setParentViewOnly(viewOnly[0] == '1');
    const auto& table = setters();
    for (const char* section : {"folders", "files"}) {
        // The second letter tells the sections apart: the 'o' of "folders" gives '1', the 'i' of
        // "files" gives '2'.
        const char kind = section[1] == 'o' ? '1' : '2';
        // A missing section yields a null node whose child range is empty, so the loop simply does
        // not run.
        for (pugi::xml_node item : response.child(section).children()) {
            // A new record for each item keeps a value from one item out of the next when an
            // element is absent.
            FileData file;
            file.setFileKind(kind);
            for (pugi::xml_node child : item.children()) {
                auto it = table.find(child.name());
                // Names without a setter are passed over, so an unknown element does not end the
                // fill.
                if (it != table.end()) it->second(file, child.child_value());
            }
            file.setFolderFlg(kind);
            if (list->addFileData(&file) != 0) return 1;
        }
    }
    return 0;
}

// Measures building the tree without filling records. The result depends on the parsed tree, which
// ties the parse to a value that is used.
size_t parseOnly(const std::string& body) {
    pugi::xml_document doc;
    doc.load_buffer(body.data(), body.size());
    return doc.child("response").child("files").first_child() ? 1 : 0;
}

// Seconds one run of `work` takes.
double timed(const std::function<void()>& work) {
    // A steady clock never runs backwards, so a change of the system time during a run cannot
    // distort the difference.
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

int main() {
    double perByte[2] = {0, 0};
    double pugiPerByte[2] = {0, 0};
    // The smaller size must stay first: the closing line divides index 1 by index 0.
    const int sizes[2] = {10000, 100000};
    for (int s = 0; s < 2; ++s) {
        const int files = sizes[s];
        // Built once for each size and outside the timed work, so generating the text does not
        // count.
        const std::string body = makeListing(100, files);
        // Gives 15 runs for 10,000 files and 5 for 100,000, which keeps the total time down for
        // the large body.
        const int runs = files > 50000 ? 5 : 15;

        int64_t scannedCount = 0;
        int64_t pugiCount = 0;
        // Runs alternate so that both meet the same state of the heap; the
        // best run of each counts.
        double scanner = 1e30, pugi = 1e30, pugiParse = 1e30;
        // The minimums start at 1e30 seconds, far above a real run, so the first run replaces
        // them.
        for (int run = 0; run < runs; ++run) {
            // The list is created and destroyed inside the lambda, so its allocation and release
            // count for the scanner just as they do for pugixml below.
            scanner = std::min(scanner, timed([&] {
                                   FileList list;
                                   if (parseFileListXml(&list, body.c_str()) != 0) std::abort();
                                   scannedCount = list.getCount();
                               }));
            pugi = std::min(pugi, timed([&] {
                                FileList list;
                                if (fillWithPugixml(body, &list) != 0) std::abort();
                                pugiCount = list.getCount();
                            }));
            pugiParse = std::min(pugiParse, timed([&] { parseOnly(body); }));
        }
        // Both readers must find the files plus the 100 folders, 10,100 records in the first
        // round. Otherwise the times would compare different work, and the program ends with 1.
        if (scannedCount != pugiCount || scannedCount != files + 100) {
            std::fprintf(stderr, "record counts differ: %lld / %lld\n", static_cast<long long>(scannedCount),
                         static_cast<long long>(pugiCount));
            return 1;
        }
        perByte[s] = scanner / static_cast<double>(body.size());
        pugiPerByte[s] = pugi / static_cast<double>(body.size());
        // Seconds become milliseconds and bytes become decimal megabytes. With 10 ms for the
        // scanner and 30 ms for pugixml the ratio prints as 3.00, so values above 1 favour the
        // scanner.
        std::printf(
            "%6d files, %6.1f MB: scanner %8.2f ms, pugixml parse+fill %8.2f ms (parse alone "
            "%8.2f ms); ratio pugixml/scanner %.2f (parse alone %.2f)\n",
            files, body.size() / 1e6, scanner * 1e3, pugi * 1e3, pugiParse * 1e3, pugi / scanner, pugiParse / scanner);
    }
    // Dividing by the body size first takes out the tenfold growth in files. A result of 2.00
    // would mean that a byte costs twice as much in the large body.
    std::printf(
        "time per byte, 100,000 vs 10,000 files: scanner %.2f, pugixml parse+fill %.2f "
        "(1.00 is linear; both build the same records)\n",
        perByte[1] / perByte[0], pugiPerByte[1] / pugiPerByte[0]);
    return 0;
}
