/*
 * Turns XML replies about stored files into FileList, FileData and BinaryData objects. Tables of
 * tags and setters describe a listed folder, a listed file and a single file's details; the
 * parsers choose a table, place the scan cursor and let shared helpers fill each record. Some rows
 * depend on values that earlier rows stored in the same record, so the order of a table matters.
 * The preview image takes a path of its own: its text is located and decoded from Base64 without a
 * table.
 */
#include "scan/FileListScanners.h"

#include <string>

#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/GenerationData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// These conditions look at the record while it is being filled. The rows they rely on, auto_delete
// and storage_folder, must therefore stand ahead of the rows that use them.
bool autoDeleteSet(const FileData& f) { return f.isAutoDelete(); }
bool inSyncFolder(const FileData& f) { return f.getStorageFolder() == '5'; }
// Also needs the folder flag, which only the detail table reads from the reply. In a listing the
// flag is set after the fields, so this test would still see it unset there; the listing tables
// use inSyncFolder.
bool isSyncFolder(const FileData& f) { return f.getStorageFolder() == '5' && f.getFolderFlg() == '1'; }

// The folder's name goes through setFileName, so callers find the name of a folder and of a file
// in the same place.
constexpr Field<FileData> kFolderFields[] = {
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"folder_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    flag<"view_only", &FileData::setViewOnly>(),
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"file_placement_limit", &FileData::setFilePlacementLimit>().beforeNext(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
    character<"sync_configuration", &FileData::setSyncConfiguration>().onlyWhen(inSyncFolder),
};

constexpr Field<FileData> kFileFields[] = {
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"file_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    date<"modified_time", &FileData::setModifiedTime>(),
    size<"file_size", &FileData::setFileSize>(),
    text<"extension", &FileData::setExtension>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"preview_url", &FileData::setPreviewUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    flag<"attachment", &FileData::setAttachment>(),
    flag<"exclusion", &FileData::setExclusion>(),
    flag<"view_only", &FileData::setViewOnly>(),
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"file_placement_limit", &FileData::setFilePlacementLimit>().beforeNext(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
    character<"sync_configuration", &FileData::setSyncConfiguration>().onlyWhen(inSyncFolder),
};

// Covers folders and files alike, so many rows carry ifNotEmpty for values that one of the two may
// lack. folder_flg comes from the reply here and must stay ahead of sync_configuration, whose
// condition reads it.
constexpr Field<FileData> kDetailFields[] = {
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>().ifNotEmpty(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>().ifNotEmpty(),
    character<"storage_folder", &FileData::setStorageFolder>().ifNotEmpty(),
    character<"folder_flg", &FileData::setFolderFlg>(),
    text<"file_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    date<"modified_time", &FileData::setModifiedTime>(),
    size<"file_size", &FileData::setFileSize>(),
    text<"extension", &FileData::setExtension>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"preview_url", &FileData::setPreviewUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    flag<"attachment", &FileData::setAttachment>().ifNotEmpty(),
    flag<"exclusion", &FileData::setExclusion>().ifNotEmpty(),
    flag<"view_only", &FileData::setViewOnly>().ifNotEmpty(),
    flag<"auto_delete", &FileData::setAutoDelete>().ifNotEmpty(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>().ifNotEmpty(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>().ifNotEmpty(),
    flag<"file_placement_limit", &FileData::setFilePlacementLimit>().ifNotEmpty().beforeNext(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"sync_configuration", &FileData::setSyncConfiguration>().onlyWhen(isSyncFolder).ifNotEmpty(),
};

constexpr Field<TagData> kTagNameFields[] = {
    text<"tag_name", &TagData::setTagName>(),
};

// file_size is also a tag of the file itself in kDetailFields, which is why parseFileDetailXml
// moves to the generations element before using this table.
constexpr Field<GenerationData> kGenerationFields[] = {
    date<"target_date", &GenerationData::setTargetDate>(),
    text<"generation_number", &GenerationData::setGenerationNumber>(),
    size<"file_size", &GenerationData::setFileSize>(),
};

// Reads one section of a listing: the items announced by `countOpen`, from
// its opening text on, each of kind and folder flag `kind`.
int readListingSection(XmlScan& scan, FileList* fileList, std::string_view countOpen,
                       std::span<const Field<FileData>> fields, char kind) {
    const int count = scan.readCount(countOpen);
    if (count < 1) return kOk;
    // Starting at the section's own opening text keeps items of an earlier section out: the files
    // are read from "<files count=" on, past any folders before it.
    scan.cursor = scan.find(countOpen, 0);
    // The kind is set before the fields are read and the folder flag after them, just ahead of the
    // add, so the list receives the record with both filled in.
    return readItems(
        scan, count, fields, [kind](FileData& item) { item.setFileKind(kind); },
        [&](FileData& item) {
            item.setFolderFlg(kind);
            return fileList->addFileData(&item);
        });
}

}  // namespace

// Adds the folders first with kind '1', then the files with kind '2', all to the same list. A
// failed folder add returns its code and the files aren't read.
int parseFileListXml(FileList* fileList, const char* body) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseFileListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        readBodyValue(scan, tag<"parent_view_only">, &value);
        // A missing or empty value leaves the list's setting as it was. Otherwise the first
        // character decides: "1" is true, "0" is false.
        if (!value.empty()) fileList->setParentViewOnly(value[0] == '1');

        int result = readListingSection(scan, fileList, "<folders count=\"", kFolderFields, '1');
        if (result != kOk) return result;
        return readListingSection(scan, fileList, "<files count=\"", kFileFields, '2');
    });
}

// Fills one record in steps: its plain fields, its tags, its generations and last the kind, which
// depends on a field read in the first step.
int parseFileDetailXml(FileData* fileData, const char* body) {
    if (fileData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseFileDetailXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        readFields(scan, kDetailFields, Lookup::Body, *fileData);

        constexpr std::string_view kTagsOpen = "<tags count=\"";
        // The tags can be read from the start of the body because tag_name isn't among the detail
        // fields.
        scan.cursor = 0;
        int result = readItems(
            scan, scan.readCount(kTagsOpen), kTagNameFields, [](TagData&) {},
            [&](TagData& tagData) { return fileData->addTagData(&tagData); });
        if (result != kOk) return result;

        constexpr std::string_view kGenerationsOpen = "<generations count=\"";
        // Done before the count is checked, so a record used a second time loses its old
        // generations even when the new reply has none.
        if (fileData->getGenerationCount() > 0) fileData->clearGenerationData();
        const int generations = scan.readCount(kGenerationsOpen);
        if (generations > 0) {
            // From the start of the body, the first generation could pick up the file's own
            // file_size.
            scan.cursor = scan.find(kGenerationsOpen, 0);
            result = readItems(
                scan, generations, kGenerationFields, [](GenerationData&) {},
                [&](GenerationData& generation) { return fileData->addGenerationData(&generation); });
            if (result != kOk) return result;
        }

        const char folderFlag = fileData->getFolderFlg();
        // Gives the record the same kinds as a listing: '1' for a folder, '2' for a file. With
        // another flag the kind is left unchanged.
        if (folderFlag == '1' || folderFlag == '2') fileData->setFileKind(folderFlag);
        return kOk;
    });
}

// A reply with no preview tag, or an empty one, is a success that leaves `image` untouched, so kOk
// alone doesn't tell the caller that an image arrived.
int parseFileImageXml(BinaryData* image, const char* body) {
    if (image == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseFileImageXml", [&] {
        // The width used by the other parsers limits a single value, and image text can be far
        // longer.
        XmlScan scan(body, kNoWidthLimit);
        const XmlScan::Found found = scan.findPair(kPreviewTag, 0);
        if (!found || found.length() == 0) return kOk;
        // The Base64 run ends at the closing tag at the latest.
        std::string bytes;
        // The decoder gets a start but no length. It can stop at the closing tag because "<" isn't
        // a Base64 character.
        decodeBase64(body + found.begin, &bytes);
        // The length is passed explicitly since image data may contain zero bytes.
        image->setBinary(bytes.data(), bytes.size());
        image->setSize(bytes.size());
        return kOk;
    });
}

}  // namespace tenmori
