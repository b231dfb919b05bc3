/*
 * Reads restore point lists and the file lists of a restore, for the storage and the security area
 * alike. Each pair of public parsers calls one shared reader with its own name, and the file
 * parsers also pass their own field table. For files, each entry is given its place under the
 * chosen destination if there is one, then a status, and is appended; counts and sizes are
 * gathered along the way and stored in the list once all entries are in.
 */
#include "scan/RestoreScanners.h"

#include <span>
#include <string>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/RestorePlaces.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/TextHelpers.h"
#include "scan/ScanSupport.h"
#include "scan/SecurityScanners.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

constexpr Field<RestorePointData> kRestorePointFields[] = {
    date<"target_date", &RestorePointData::setTargetDate>(),
};

constexpr Field<BackupFileData> kRestoreFileFields[] = {
    text<"file_id", &BackupFileData::setFileId>(),
    text<"file_path", &BackupFileData::setFilePath>(),
    text<"file_relative_path", &BackupFileData::setFileRelativePath>(),
    text<"file_name", &BackupFileData::setFileName>(),
    size<"file_size", &BackupFileData::setFileSize>(),
    flag<"folder_flg", &BackupFileData::setFolderFlg>(),
    number<"atime", &BackupFileData::setAtime>(),
    number<"mtime", &BackupFileData::setMtime>(),
    flag<"hidden_flg", &BackupFileData::setHiddenFlg>(),
};

// Unlike the plain table, this one reads the paths as long text, adds the path with the owner's
// nickname and marks all three path rows ifNotEmpty.
constexpr Field<BackupFileData> kSecurityRestoreFileFields[] = {
    text<"file_id", &BackupFileData::setFileId>(),
    longText<"file_path", &BackupFileData::setFilePath>().ifNotEmpty(),
    longText<"file_path_with_nickname", &BackupFileData::setFilePathWithNickname>().ifNotEmpty(),
    longText<"file_relative_path", &BackupFileData::setFileRelativePath>().ifNotEmpty(),
    text<"file_name", &BackupFileData::setFileName>(),
    size<"file_size", &BackupFileData::setFileSize>(),
    flag<"folder_flg", &BackupFileData::setFolderFlg>(),
    number<"atime", &BackupFileData::setAtime>(),
    number<"mtime", &BackupFileData::setMtime>(),
    flag<"hidden_flg", &BackupFileData::setHiddenFlg>(),
};

int readRestorePoints(const char* scanner, RestorePointList* pointList, const char* body) {
    if (pointList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner(scanner, [&] {
        XmlScan scan(body, kValueWidth4097);
        scan.cursor = 0;
        return readItems(scan, scan.readCount("<restore_points count=\""), kRestorePointFields,
                         noPreparation<RestorePointData>,
                         [&](RestorePointData& point) { return pointList->addRestorePointData(&point); });
    });
}

int readRestoreFiles(const char* scanner, BackupFileList* fileList, const char* body, const char* destination,
                     std::span<const Field<BackupFileData>> fields) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner(scanner, [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        // This count has its own tag and is stored as sent; the number of entries read below comes
        // from the count attribute of backup_files instead.
        readBodyValue(scan, tag<"backup_file_count">, &value);
        fileList->setBackupFileCount(toNumber(value));

        // The places of the entries, with the folders of this reply.
        const UniqueFd top =
            destination != nullptr && *destination != '\0' ? openChosenFolder(destination) : UniqueFd();
        // Lives for the whole reply, so the places of later entries can take earlier ones into
        // account.
        RestorePlaces places;
        int64_t folders = 0;
        int64_t files = 0;
        int64_t totalSize = 0;
        scan.cursor = 0;
        const int result = readItems(scan, scan.readCount("<backup_files count=\""), fields,
                                     noPreparation<BackupFileData>, [&](BackupFileData& entry) {
                                         // With a null or empty destination, or a folder that
                                         // could not be opened, no place is worked out, but the
                                         // entry is still added.
                                         if (top) places.placeOf(&entry, top.get());
                                         entry.setStatus('5');
                                         const int added = fileList->addBackupFileData(&entry);
                                         // Counting comes after this check, so an entry that was
                                         // not appended adds to no count or size.
                                         if (added != kOk) return added;
                                         if (entry.getTargetFlg()) fileList->addTargetSize(entry.getFileSize());
                                         // The conditional picks the variable to increment: two
                                         // folders and three files end as 2 and 3.
                                         ++(entry.getFolderFlg() ? folders : files);
                                         // Saturates, so very large sizes stop at the limit rather
                                         // than wrap to a negative total.
                                         totalSize = addSaturating(totalSize, entry.getFileSize());
                                         return kOk;
                                     });
        if (result != kOk) return result;

        // Reached only when every entry was appended; after a failure these totals keep their
        // earlier values although some entries are already in the list. They are set, not added
        // up, so they describe the latest reply.
        fileList->setFolderCount(folders);
        fileList->setFileCount(files);
        fileList->setTotalSize(totalSize);
        std::string sizeText;
        getSizeText(&sizeText, totalSize);
        fileList->setTotalSizeText(sizeText.c_str());
        return kOk;
    });
}

}  // namespace

int parseRestorePointListXml(RestorePointList* pointList, const char* body) {
    return readRestorePoints("parseRestorePointListXml", pointList, body);
}

int parseSecuritybackupRestorePointListXml(RestorePointList* pointList, const char* body) {
    return readRestorePoints("parseSecuritybackupRestorePointListXml", pointList, body);
}

int parseRestoreFileListXml(BackupFileList* fileList, const char* body, const char* destination) {
    return readRestoreFiles("parseRestoreFileListXml", fileList, body, destination, kRestoreFileFields);
}

int parseSecuritybackupRestoreFileListXml(BackupFileList* fileList, const char* body, const char* destination) {
    return readRestoreFiles("parseSecuritybackupRestoreFileListXml", fileList, body, destination,
                            kSecurityRestoreFileFields);
}

}  // namespace tenmori
