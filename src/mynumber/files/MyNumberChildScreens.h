#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

namespace tenmori {

class FileData;
class FileList;
class TagList;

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
    // Where browsing stands between the two pickers: a folder and where it
    // lies (1 the online storage or a sync folder, 2 the security area, 0
    // none). The search picker gives back a double-clicked folder; the folder
    // tree lists the folder it is handed at once.
    virtual void setPZARP231_FileData(const FileData& folder) = 0;
    virtual const FileData& pZARP231_FileData() const = 0;
    virtual void setIZARP231_RootFlg(int flag) = 0;
    virtual int iZARP231_RootFlg() const = 0;
};

// The search picker (0231): the search form is kept while the user chooses
// tags (72) and comes back with the chosen tags.
class MyNumberSearchPicker {
public:
    virtual ~MyNumberSearchPicker() = default;
    // The tag field's text, several tags joined by ",".
    virtual void setSelectTag(const QString& tags) = 0;
    // The search form as it was when the picker went to the tags (empty:
    // the form as it opens).
    virtual void setSearchParam(const QVariantMap& param) = 0;
    virtual QVariantMap searchParam() const = 0;
    // The tags of the tag field when the picker went to the tags.
    virtual QStringList tagNames() const = 0;
};

// The tag choice (0232): the search's tags ticked as it opens; Add hands
// the ticked tags back.
class MyNumberTagPicker {
public:
    virtual ~MyNumberTagPicker() = default;
    virtual void setSelectTagList(const QStringList& tags) = 0;
    // Whether the user added tags (Back hands nothing back).
    virtual bool isAdded() const = 0;
    // The ticked tags into `tags`; 0 or the result code of the copy.
    virtual int loadTagList(TagList* tags) const = 0;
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
