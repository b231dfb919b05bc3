/*
 * Holds one entry as plain fields with setters and getters, plus its own lists of tags and
 * generations and its own copy of the parent folder's record. The setters do not influence each
 * other: a new path changes neither the name nor the extension. copy() duplicates a record but
 * appends to the lists, so a used record needs clear() first to become an exact duplicate.
 * Pointers from the getters belong to the record, and callers must not delete them.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "core/GenerationData.h"
#include "core/RecordList.h"
#include "core/RecordText.h"
#include "core/TagData.h"

namespace tenmori {

// One file or folder of the online storage or the security area, or one
// entry of a local folder scan.
class FileData {
public:
    FileData();
    ~FileData();
    // Duplicating the lists and the parent can fail, so it is left to copy(), which returns a
    // code; a constructor or an assignment could not.
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    // '1' folder, '2' file.
    void setFileKind(char code) { fileKind_ = code; }
    char getFileKind() const { return fileKind_; }
    void setAccountId(const char* text) { accountId_.set(text); }
    const char* getAccountId() const { return accountId_.get(); }
    void setFileId(const char* text) { fileId_.set(text); }
    const char* getFileId() const { return fileId_.get(); }
    void setFilePath(const char* text) { filePath_.set(text); }
    const char* getFilePath() const { return filePath_.get(); }
    void setFileIdPath(const char* text) { fileIdPath_.set(text); }
    const char* getFileIdPath() const { return fileIdPath_.get(); }
    void setFilePathWithNickname(const char* text) { filePathWithNickname_.set(text); }
    const char* getFilePathWithNickname() const { return filePathWithNickname_.get(); }
    void setFileType(char code) { fileType_ = code; }
    char getFileType() const { return fileType_; }
    void setFolderFlg(char code) { folderFlg_ = code; }
    char getFolderFlg() const { return folderFlg_; }
    void setFileName(const char* text) { fileName_.set(text); }
    const char* getFileName() const { return fileName_.get(); }
    void setSaveTime(const char* text) { saveTime_.set(text); }
    const char* getSaveTime() const { return saveTime_.get(); }
    void setModifiedTime(const char* text) { modifiedTime_.set(text); }
    const char* getModifiedTime() const { return modifiedTime_.get(); }
    void setFileSize(int64_t size) { fileSize_ = size; }
    int64_t getFileSize() const { return fileSize_; }
    void setExtension(const char* text) { extension_.set(text); }
    const char* getExtension() const { return extension_.get(); }
    void setThumbUrl(const char* text) { thumbUrl_.set(text); }
    const char* getThumbUrl() const { return thumbUrl_.get(); }
    void setPreviewUrl(const char* text) { previewUrl_.set(text); }
    const char* getPreviewUrl() const { return previewUrl_.get(); }
    void setShareStatus(char code) { shareStatus_ = code; }
    char getShareStatus() const { return shareStatus_; }
    void setAtime(int64_t seconds) { atime_ = seconds; }
    int64_t getAtime() const { return atime_; }
    void setMtime(int64_t seconds) { mtime_ = seconds; }
    int64_t getMtime() const { return mtime_; }
    void setHiddenFlg(bool flag) { hiddenFlg_ = flag; }
    bool getHiddenFlg() const { return hiddenFlg_; }

    int getTagCount() const { return tags_.getCount(); }
    // Appends a copy; 9005 for null (not logged), 9004 logged.
    int addTagData(const TagData* tag);
    // Gives the record's own item and not a copy, so a change through the pointer changes the
    // record, even when the FileData is const. Do not hold on to it across clear().
    TagData* getTagData(int index) const { return tags_.getItem(index); }

    void setNoAuthority(bool flag) { noAuthority_ = flag; }
    bool isNoAuthority() const { return noAuthority_; }
    void setNickname(const char* text) { nickname_.set(text); }
    const char* getNickname() const { return nickname_.get(); }
    void setLoginId(const char* text) { loginId_.set(text); }
    const char* getLoginId() const { return loginId_.get(); }
    void setParentFileType(char code) { parentFileType_ = code; }
    char getParentFileType() const { return parentFileType_; }
    void setStorageSubFolder(char code) { storageSubFolder_ = code; }
    char getStorageSubFolder() const { return storageSubFolder_; }
    void setViewOnly(bool flag) { viewOnly_ = flag; }
    bool isViewOnly() const { return viewOnly_; }
    void setAutoDelete(bool flag) { autoDelete_ = flag; }
    bool isAutoDelete() const { return autoDelete_; }
    void setFilePlacementLimit(bool flag) { filePlacementLimit_ = flag; }
    bool isFilePlacementLimit() const { return filePlacementLimit_; }
    void setAutoDeletePropriety(bool flag) { autoDeletePropriety_ = flag; }
    bool isAutoDeletePropriety() const { return autoDeletePropriety_; }
    void setExclusion(bool flag) { exclusion_ = flag; }
    bool isExclusion() const { return exclusion_; }
    void setOfficeSupportFile(bool flag) { officeSupportFile_ = flag; }
    bool isOfficeSupportFile() const { return officeSupportFile_; }
    void setPreviewSupportFile(bool flag) { previewSupportFile_ = flag; }
    bool isPreviewSupportFile() const { return previewSupportFile_; }
    void setManualbackupfolder(bool flag) { manualbackupfolder_ = flag; }
    bool isManualbackupfolder() const { return manualbackupfolder_; }
    void setDownloadFilePath(const char* text) { downloadFilePath_.set(text); }
    const char* getDownloadFilePath() const { return downloadFilePath_.get(); }
    void setVirtualManualbackupfolder(bool flag) { virtualManualbackupfolder_ = flag; }
    bool isVirtualManualbackupfolder() const { return virtualManualbackupfolder_; }
    void setVirtualAutobackupfolder(bool flag) { virtualAutobackupfolder_ = flag; }
    bool isVirtualAutobackupfolder() const { return virtualAutobackupfolder_; }

    // Replaces the parent copy by a deep copy of `folder` (none for null).
    void setParentFileData(const FileData* folder);
    // The parent copy, owned by this record; null when none.
    FileData* getParentFileData() const { return parent_.get(); }

    void setSaveFilePath(const char* text) { saveFilePath_.set(text); }
    const char* getSaveFilePath() const { return saveFilePath_.get(); }
    // '5': inside a sync folder.
    void setStorageFolder(char code) { storageFolder_ = code; }
    char getStorageFolder() const { return storageFolder_; }
    void setAutoDeleteDate(const char* text) { autoDeleteDate_.set(text); }
    const char* getAutoDeleteDate() const { return autoDeleteDate_.get(); }
    void setSyncConfiguration(char code) { syncConfiguration_ = code; }
    char getSyncConfiguration() const { return syncConfiguration_; }
    void setCountStartDateSet(bool flag) { countStartDateSet_ = flag; }
    bool isCountStartDateSet() const { return countStartDateSet_; }
    void setCountStartDate(const char* text) { countStartDate_.set(text); }
    const char* getCountStartDate() const { return countStartDate_.get(); }
    void setAutoDeleteDays(int days) { autoDeleteDays_ = days; }
    int getAutoDeleteDays() const { return autoDeleteDays_; }
    void setAutoDeleteState(char code) { autoDeleteState_ = code; }
    char getAutoDeleteState() const { return autoDeleteState_; }
    void setAttachment(bool flag) { attachment_ = flag; }
    bool isAttachment() const { return attachment_; }

    int getGenerationCount() const { return generations_.getCount(); }
    // Appends a copy; 9005 for null (not logged), 9004 logged.
    int addGenerationData(const GenerationData* generation);
    GenerationData* getGenerationData(int index) const { return generations_.getItem(index); }
    // Lets a caller replace the generations: addGenerationData and copy() only append, so without
    // this call the old entries stay in front of the new ones.
    void clearGenerationData() { generations_.clearItems(); }

    // Deep copy of every field. The parent copy is replaced by a copy of the
    // source's; the source's tags and generations are appended to the ones
    // this record already has. A null source does nothing (0); 9004 when a
    // tag or generation cannot be added.
    int copy(const FileData* source);
    // Back to the state of a new record.
    void clear();

    // Whether the item lies in the security area.
    bool isSecuritySpace() const;
    // Whether the item lies in the manual-backup area.
    bool isInManualbackupfolder() const;
    // Extension tests, case-insensitive, exact.
    bool isWordFile() const;
    bool isExcelFile() const;
    bool isPowerPointFile() const;
    bool isOfficeFile() const;

private:
    // Does the work of setParentFileData and returns the code which that setter drops; copy()
    // needs it to report a parent that was not duplicated in full.
    int replaceParent(const FileData* folder);

    // The char codes in this class start as the null character and not as the digit '0', so an
    // unset code equals none of the digits that isSecuritySpace tests.
    char fileKind_ = 0;
    Text accountId_;
    Text fileId_;
    // isSecuritySpace and isInManualbackupfolder search this text for folder marks, so set it
    // before asking them.
    Text filePath_;
    Text fileIdPath_;
    Text filePathWithNickname_;
    // '3' and '8' place the record in the security area for isSecuritySpace, unless the path
    // contains the automatic-backup mark.
    char fileType_ = 0;
    char folderFlg_ = 0;
    Text fileName_;
    Text saveTime_;
    // A text that is independent of mtime_: setting one leaves the other as it was.
    Text modifiedTime_;
    int64_t fileSize_ = 0;
    // Expected without a leading dot, because the Office tests compare the whole text: "docx"
    // matches and ".docx" does not. getFileList does not fill it for the entries it builds.
    Text extension_;
    Text thumbUrl_;
    Text previewUrl_;
    char shareStatus_ = 0;
    int64_t atime_ = 0;
    int64_t mtime_ = 0;
    bool hiddenFlg_ = false;
    RecordList<TagData> tags_;
    // getFileList sets this for an entry it could not read. Such an entry is listed all the same,
    // so the flag is what tells it from an ordinary one.
    bool noAuthority_ = false;
    Text nickname_;
    Text loginId_;
    char parentFileType_ = 0;
    // '4' has the same effect in isSecuritySpace as the file types '3' and '8', with the same
    // exception for the path.
    char storageSubFolder_ = 0;
    bool viewOnly_ = false;
    bool autoDelete_ = false;
    bool filePlacementLimit_ = false;
    bool autoDeletePropriety_ = false;
    bool exclusion_ = false;
    bool officeSupportFile_ = false;
    bool previewSupportFile_ = false;
    // isInManualbackupfolder does not look at this flag; it goes by virtualManualbackupfolder_ and
    // the path.
    bool manualbackupfolder_ = false;
    Text downloadFilePath_;
    // When set, isInManualbackupfolder is true whatever the path says, and isSecuritySpace is true
    // unless the path contains the automatic-backup mark.
    bool virtualManualbackupfolder_ = false;
    bool virtualAutobackupfolder_ = false;
    // A deep copy and not a link to the folder's live record, so later changes to the original do
    // not show here. It can have a parent of its own, so copying one record duplicates the whole
    // chain above it.
    std::unique_ptr<FileData> parent_;
    Text saveFilePath_;
    char storageFolder_ = 0;
    Text autoDeleteDate_;
    char syncConfiguration_ = 0;
    // Not derived from countStartDate_: storing a date does not raise this flag, and lowering the
    // flag does not remove the date.
    bool countStartDateSet_ = false;
    Text countStartDate_;
    int autoDeleteDays_ = 0;
    char autoDeleteState_ = 0;
    bool attachment_ = false;
    // Grows with each copy() into this record: 2 generations here and 3 in the source make 5.
    RecordList<GenerationData> generations_;
};

}  // namespace tenmori
