/*
 * Builds FileData records for tests: an Item holds plain values with defaults, a test changes the
 * ones it cares about, and make() turns them into a new FileData.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "core/FileData.h"

namespace tenmori::test {

// A 32-character id made from a short tag ("a" -> "a0000...").
inline std::string idOf(const std::string& tag) {
    std::string id(32, '0');
    // Both lengths are capped at 32, so a longer tag is cut and the result stays 32 characters.
    // Tags differing only in trailing zeros collide: "a" and "a0" give the same id.
    id.replace(0, std::min<std::size_t>(tag.size(), id.size()), tag, 0, id.size());
    return id;
}

// A stored folder or file as listings give it.
struct Item {
    std::string id;
    std::string name;
    std::string path;    // display path
    std::string idPath;  // id path
    bool folder = true;
    char fileType = '9';
    char parentFileType = '9';
    int64_t size = 0;
    std::string saveTime = "20240131235958";
    std::string thumbUrl;
    std::string accountId = "acct-1";

    // Leaves id, name and both paths empty; set them on the returned Item before make() if the
    // test reads them.
    static Item of(bool folder, char fileType = '9', char parentFileType = '9', int64_t size = 0) {
        Item item;
        item.folder = folder;
        item.fileType = fileType;
        item.parentFileType = parentFileType;
        item.size = size;
        return item;
    }

    std::unique_ptr<FileData> make() const {
        auto data = std::make_unique<FileData>();
        data->setFileId(id.c_str());
        data->setFileName(name.c_str());
        data->setFilePath(path.c_str());
        data->setFileIdPath(idPath.c_str());
        // The one folder flag drives both fields, so they can't disagree.
        data->setFolderFlg(folder ? '1' : '2');
        data->setFileKind(folder ? '1' : '2');
        data->setFileType(fileType);
        data->setParentFileType(parentFileType);
        data->setFileSize(size);
        data->setSaveTime(saveTime.c_str());
        data->setThumbUrl(thumbUrl.c_str());
        data->setAccountId(accountId.c_str());
        return data;
    }
};

}  // namespace tenmori::test
