/*
 * Turns recursive listings and the auto-delete status list into FileData items of a FileList. The
 * two recursive parsers share one reader and differ only in their field table; that reader stores
 * the total size first and then appends the items. The auto-delete parser reads two sections of
 * one body, folders before files, and marks each item itself before the append. The tables hold
 * the mapping from tags to setters, and some of their rows depend on values that earlier rows have
 * already stored in the item.
 */
#include "scan/RecursiveListScanners.h"

#include <string>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// The count attributes of these lists end where their total attribute starts.
constexpr std::string_view kTotalAfterCount = "\" total=";
// Each text ends right before the digits of the count, and kTotalAfterCount begins right after
// them: in `<files count="12" total="40"` the text between the two is 12. The same text also tells
// readSection which section to read.
constexpr std::string_view kFilesOpen = "<files count=\"";
constexpr std::string_view kFoldersOpen = "<folders count=\"";

// Conditions for onlyWhen rows. They look at the item being filled, so the rows that set the
// tested values must come earlier in the table.
bool autoDeleteSet(const FileData& f) { return f.isAutoDelete(); }
// Both values must match: storage folder '5' and folder flag '1', the flag that
// parseAutoDeleteListXml gives to folders. A file in the same storage folder does not qualify.
bool isSyncFolder(const FileData& f) { return f.getStorageFolder() == '5' && f.getFolderFlg() == '1'; }

// Row order matters here. auto_delete comes before the date and state that depend on it, and
// storage_folder and folder_flg come before sync_configuration. Moving a dependent row up would
// test a value that has not been read yet. The two path rows use longText, unlike names and URLs.
constexpr Field<FileData> kAllFileFields[] = {
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>(),
    longText<"file_id_path", &FileData::setFileIdPath>(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"file_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    date<"modified_time", &FileData::setModifiedTime>(),
    size<"file_size", &FileData::setFileSize>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"preview_url", &FileData::setPreviewUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    text<"extension", &FileData::setExtension>(),
    flag<"view_only", &FileData::setViewOnly>(),
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"file_placement_limit", &FileData::setFilePlacementLimit>().beforeNext(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
    character<"folder_flg", &FileData::setFolderFlg>(),
    character<"sync_configuration", &FileData::setSyncConfiguration>().onlyWhen(isSyncFolder),
    flag<"exclusion", &FileData::setExclusion>(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>(),
};

// Differs from the table above by the owner's rows (account id, nickname, login id, path with
// nickname) and by leaving out view_only, file_placement_limit, sync_configuration, exclusion. The
// auto_delete row must again stay ahead of the two rows that depend on it.
constexpr Field<FileData> kSecurityAllFileFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>(),
    longText<"file_id_path", &FileData::setFileIdPath>(),
    longText<"file_path_with_nickname", &FileData::setFilePathWithNickname>(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"file_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    date<"modified_time", &FileData::setModifiedTime>(),
    size<"file_size", &FileData::setFileSize>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"preview_url", &FileData::setPreviewUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    text<"extension", &FileData::setExtension>(),
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
    character<"folder_flg", &FileData::setFolderFlg>(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>(),
    text<"nickname", &FileData::setNickname>(),
    text<"login_id", &FileData::setLoginId>(),
};

// The folder's name arrives as folder_name but goes into the same file name field as in the other
// tables, so users of the list find names in one place. The auto-delete date and state carry no
// condition: this list marks its items as auto-delete only after the fields are read, so a test on
// that mark would come too early.
constexpr Field<FileData> kAutoDeleteFolderFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>(),
    longText<"file_id_path", &FileData::setFileIdPath>(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"folder_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    character<"share_status", &FileData::setShareStatus>(),
    text<"nickname", &FileData::setNickname>(),
    text<"login_id", &FileData::setLoginId>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    flag<"count_start_date_set", &FileData::setCountStartDateSet>(),
    date<"count_start_date", &FileData::setCountStartDate>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>(),
    number<"auto_delete_days", &FileData::setAutoDeleteDays>(),
};

// Adds what only files have in this list: modification time, size, extension, attachment mark and
// preview URL. As in the folder table, the auto-delete rows are unconditional, and there is no row
// for auto_delete or folder_flg because the parser sets both.
constexpr Field<FileData> kAutoDeleteFileFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>(),
    longText<"file_id_path", &FileData::setFileIdPath>(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"file_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    date<"modified_time", &FileData::setModifiedTime>(),
    size<"file_size", &FileData::setFileSize>(),
    text<"extension", &FileData::setExtension>(),
    character<"share_status", &FileData::setShareStatus>(),
    flag<"attachment", &FileData::setAttachment>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"preview_url", &FileData::setPreviewUrl>(),
    text<"nickname", &FileData::setNickname>(),
    text<"login_id", &FileData::setLoginId>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    flag<"count_start_date_set", &FileData::setCountStartDateSet>(),
    date<"count_start_date", &FileData::setCountStartDate>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>(),
    number<"auto_delete_days", &FileData::setAutoDeleteDays>(),
};

// The total size and the items of a recursive listing.
int readRecursiveListing(FileList* fileList, const char* body, std::span<const Field<FileData>> fields) {
    // One scan serves the total and the items.
    XmlScan scan(body, kValueWidth12289);
    std::string value;
    // The total is looked up from the top of the body and stored before any item is read, so it
    // stays set even when an append fails later.
    scan.read(tag<"total_files_size">, FieldKind::Size, 0, &value);
    fileList->setTotalFilesSize(toSize(value));
    // The number of items comes from the section's count attribute, and the item callback's result
    // decides whether reading goes on.
    return readSection(scan, kFilesOpen, scan.readCount(kFilesOpen, kTotalAfterCount), fields, noPreparation<FileData>,
                       [&](FileData& item) { return fileList->addFileData(&item); });
}

}  // namespace

// The null check stands outside runScanner, so a bad argument returns at once without entering the
// scan.
int parseAllFileListXml(FileList* fileList, const char* body) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAllFileListXml", [&] { return readRecursiveListing(fileList, body, kAllFileFields); });
}

// Same path as parseAllFileListXml; only the table and the name given to runScanner differ.
int parseSecuritybackupAllFileListXml(FileList* fileList, const char* body) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSecuritybackupAllFileListXml",
                      [&] { return readRecursiveListing(fileList, body, kSecurityAllFileFields); });
}

// Reads both sections from one scan and returns the first code that is not kOk.
int parseAutoDeleteListXml(FileList* fileList, const char* body) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAutoDeleteListXml", [&] {
        XmlScan scan(body, kValueWidth12289);
        // Shared by the two sections, which differ in the opening text, the table and the folder
        // flag. It uses the enclosing scan by reference, so it must not outlive this call.
        const auto section = [&](std::string_view open, std::span<const Field<FileData>> fields, char folderFlag) {
            return readSection(scan, open, scan.readCount(open, kTotalAfterCount), fields, noPreparation<FileData>,
                               [&](FileData& item) {
                                   // Neither table reads these two values from the reply, so they
                                   // are set here, before the append, for the item to enter the
                                   // list complete.
                                   item.setAutoDelete(true);
                                   item.setFolderFlg(folderFlag);
                                   return fileList->addFileData(&item);
                               });
        };
        // Folders go first, so they stand before the files in the list. If one cannot be appended,
        // the file section is not read at all.
        const int result = section(kFoldersOpen, kAutoDeleteFolderFields, '1');
        if (result != kOk) return result;
        // Files get flag '2' where folders got '1', which lets users of the mixed list tell them
        // apart.
        return section(kFilesOpen, kAutoDeleteFileFields, '2');
    });
}

}  // namespace tenmori
