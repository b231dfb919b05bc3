/*
 * Fills FileData records from a folder listing or from the detail of one item, using constant
 * tables that pair each reply element with a setter. The listing scanner runs one shared step
 * twice, for the folders and then for the files, and hands each finished record to the caller's
 * list. The detail scanner writes into the caller's own record, appends the tags, and sets the
 * file kind last from the folder flag it has just read. Null arguments are refused before a scan
 * starts, and a failed append ends the call with its code.
 */
#include "scan/SecurityScanners.h"

#include <string>

#include "core/Common.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// Tested on the record while it is being filled, so the auto_delete row has to stand above the
// rows that use this condition. Placed below them, the test would see the flag from before this
// reply.
bool autoDeleteSet(const FileData& f) { return f.isAutoDelete(); }

// The element folder_name goes to setFileName, so folders and files keep their name in the same
// field. The nickname and login_id rows supply the owner naming in parseSecuritybackupFileListXml,
// which needs both read before the append step.
constexpr Field<FileData> kFolderFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    longText<"file_path_with_nickname", &FileData::setFilePathWithNickname>().ifNotEmpty(),
    character<"file_type", &FileData::setFileType>(),
    character<"parent_file_type", &FileData::setParentFileType>(),
    character<"storage_sub_folder", &FileData::setStorageSubFolder>(),
    character<"storage_folder", &FileData::setStorageFolder>(),
    text<"folder_name", &FileData::setFileName>(),
    date<"save_time", &FileData::setSaveTime>(),
    text<"thumb_url", &FileData::setThumbUrl>(),
    text<"nickname", &FileData::setNickname>(),
    text<"login_id", &FileData::setLoginId>(),
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
};

// Has no nickname or login_id row, which fits the owner naming being limited to folders.
constexpr Field<FileData> kFileFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    longText<"file_path_with_nickname", &FileData::setFilePathWithNickname>().ifNotEmpty(),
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
    flag<"auto_delete", &FileData::setAutoDelete>(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet),
};

// Used on a record the caller already holds, hence the many ifNotEmpty rows: an empty value leaves
// what the record had. If the reply gives no auto_delete, the two conditional rows at the end
// therefore go by the flag the caller's record came with.
constexpr Field<FileData> kDetailFields[] = {
    text<"account_id", &FileData::setAccountId>(),
    text<"file_id", &FileData::setFileId>(),
    longText<"file_path", &FileData::setFilePath>().ifNotEmpty(),
    longText<"file_id_path", &FileData::setFileIdPath>().ifNotEmpty(),
    longText<"file_path_with_nickname", &FileData::setFilePathWithNickname>().ifNotEmpty(),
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
    flag<"auto_delete", &FileData::setAutoDelete>().ifNotEmpty(),
    flag<"office_support_file", &FileData::setOfficeSupportFile>().ifNotEmpty(),
    flag<"preview_support_file", &FileData::setPreviewSupportFile>().ifNotEmpty(),
    flag<"auto_delete_propriety", &FileData::setAutoDeletePropriety>().ifNotEmpty(),
    date<"auto_delete_date", &FileData::setAutoDeleteDate>().onlyWhen(autoDeleteSet).ifNotEmpty(),
    character<"auto_delete_state", &FileData::setAutoDeleteState>().onlyWhen(autoDeleteSet).ifNotEmpty(),
};

constexpr Field<TagData> kTagFields[] = {
    text<"tag_name", &TagData::setTagName>(),
};

}  // namespace

int parseSecuritybackupFileListXml(FileList* fileList, const char* body, bool ownerNames) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSecuritybackupFileListXml", [&] {
        XmlScan scan(body, kValueWidth12289);
        // Both the count and the start of the items come from the same opening text. With <folders
        // count="3"> three records are read; a count of 0 or a missing list gives 0, so the other
        // section is still read.
        const auto section = [&](std::string_view open, std::span<const Field<FileData>> fields, char kind) {
            return readSection(
                scan, open, scan.readCount(open), fields, [kind](FileData& item) { item.setFileKind(kind); },
                [&](FileData& item) {
                    // The folder flag gets the same digit as the file kind, '1' for a folder and
                    // '2' for a file. It is set after the table has been read, just before the
                    // append.
                    item.setFolderFlg(kind);
                    // Both parts must be present, otherwise the folder keeps the name from
                    // folder_name. Nickname "sales" with login id "s01" becomes "sales(s01)".
                    if (kind == '1' && ownerNames && *item.getNickname() != '\0' && *item.getLoginId() != '\0') {
                        const std::string owner = std::string(item.getNickname()) + "(" + item.getLoginId() + ")";
                        // The joined name is held to the longest value this scan reads, the width
                        // less one, so 12,288 bytes. The cut text is copied into a string because
                        // the setter takes a terminated pointer.
                        item.setFileName(std::string(cutUtf8(owner, kValueWidth12289 - 1)).c_str());
                    }
                    return fileList->addFileData(&item);
                });
        };
        // Folders go first so that they precede the files in the list. If one cannot be appended,
        // the files are not read at all.
        const int result = section("<folders count=\"", kFolderFields, '1');
        if (result != kOk) return result;
        return section("<files count=\"", kFileFields, '2');
    });
}

int parseSecuritybackupFileDetailXml(FileData* fileData, const char* body) {
    if (fileData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSecuritybackupFileDetailXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        readFields(scan, std::span<const Field<FileData>>(kDetailFields), Lookup::Body, *fileData);
        // The tag items are read on from the cursor, so it is put back to the start of the body.
        // The tags count only decides how many are read.
        scan.cursor = 0;
        const int result =
            readItems(scan, scan.readCount("<tags count=\""), std::span<const Field<TagData>>(kTagFields),
                      noPreparation<TagData>, [&](TagData& tagData) { return fileData->addTagData(&tagData); });
        if (result != kOk) return result;
        // A flag other than '1' or '2' leaves the kind the caller's record had. As this comes
        // after the tags, a failed tag add returns with the fields already written but the kind
        // not yet updated.
        const char folderFlag = fileData->getFolderFlg();
        if (folderFlag == '1' || folderFlag == '2') fileData->setFileKind(folderFlag);
        return kOk;
    });
}

}  // namespace tenmori
