#pragma once

#include <QString>
#include <cstdint>

namespace tenmori {

class FileList;

// What the input screens hand the pickers and viewers they open from the
// MyNumber screen table and read back from them. Each of those screens
// implements its interface; an opener reaches it with a dynamic_cast, so a
// screen that is not built yet (or a recording window) simply gets nothing.

// The storage pickers (folder tree 0230, search 0231).
class MyNumberFilePicker {
public:
    virtual ~MyNumberFilePicker() = default;
    // 0: one file for an image slot; 1: related files and folders.
    virtual void setRequestType(int requestType) = 0;
    // The related files the person has already (the picker's limit counts them).
    virtual void setRelationCnt(int64_t count) = 0;
    virtual int getRequestType() const = 0;
    // What the user chose (Regist).
    virtual const FileList& getSelectFileList() const = 0;
};

// The paged preview (0290): a stored file of the MyNumber store ("my") or of
// the online storage (empty server). The viewers close with 5 when the
// session ended; the openers look at no other id.
class MyNumberPagedPreview {
public:
    virtual ~MyNumberPagedPreview() = default;
    // `fileServer`: "my" for the MyNumber store, "" for the online storage.
    virtual void setFileId(const QString& fileId, const QString& fileName, const QString& fileServer) = 0;
};

// The file detail (0300) of a storage file.
class MyNumberFileDetail {
public:
    virtual ~MyNumberFileDetail() = default;
    virtual void setShowFileId(const QString& fileId) = 0;
    virtual void setShowFileName(const QString& fileName) = 0;
    // Whether the file lies in the manual-backup area of the security space.
    virtual void setSecuritySpace(bool securitySpace) = 0;
};

}  // namespace tenmori
