#include "browser/engine/UploadTargets.h"

#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileAttribute.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

using Entries = std::vector<std::unique_ptr<BackupFileData>>;

// Where an entry's own name begins in its path.
size_t nameOffsetOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::unique_ptr<BackupFileData> makeEntry(std::string_view path, size_t nameOffset, bool folder, int64_t size,
                                          int64_t accessTime, int64_t modificationTime) {
    auto entry = std::make_unique<BackupFileData>();
    entry->setScannedPath(path, nameOffset, 0);
    entry->setFolderFlg(folder);
    entry->setFileSize(size);
    entry->setAtime(accessTime);
    entry->setMtime(modificationTime);
    return entry;
}

// An entry that is not to be sent: a folder's (or a file's) place among the
// folders (or files), and the path of the entry holding its name.
struct Twin {
    bool folder = false;
    size_t place = 0;
    std::string heldBy;
};

// The names going into each folder of the service, by the folder's path
// below the upload's target ("" for the target): for each clash key, the
// entry listed first with it, which is sent. Chosen folders of one name go
// into one folder of the service, so their contents meet here as the
// entries of one local folder do.
class ServiceFolderNames {
public:
    // The entry listed before `entry` (named `name`, going into `folder`)
    // that takes its place on the service: one whose name differs from its
    // name only in its normal form, or one of the very same name unless both
    // are folders (which are one folder there). Null when there is none, and
    // `entry` then holds its name's key if it is new.
    const BackupFileData* holderOf(std::string_view folder, std::string_view name, const BackupFileData* entry) {
        auto found = folders_.find(folder);
        if (found == folders_.end()) found = folders_.emplace(std::string(folder), Holders()).first;
        const auto [held, added] = found->second.try_emplace(nameClashKey(name), entry);
        if (added) return nullptr;
        const std::string_view heldPath = held->second->getFilePath();
        const bool oneFolder = held->second->getFolderFlg() && entry->getFolderFlg();
        return oneFolder && heldPath.substr(nameOffsetOf(heldPath)) == name ? nullptr : held->second;
    }

private:
    using Holders = std::unordered_map<std::string, const BackupFileData*>;
    std::unordered_map<std::string, Holders, TextHash, std::equal_to<>> folders_;
};

}  // namespace

int searchUploadTargetFile(BackupFileList* fileList, const std::vector<std::string>& pathList,
                           const std::atomic<bool>* cancel, UploadNameTwins* twins) {
    if (fileList == nullptr) return kErrBadArgument;
    try {
        Entries folders;
        Entries files;
        std::vector<Twin> found;
        ServiceFolderNames names;
        // An entry taken into the list, going into the service folder
        // `folder`: an entry whose place an entry listed before it there
        // takes is not sent.
        // Whether it is one.
        const auto take = [&](Entries& into, std::unique_ptr<BackupFileData> entry, std::string_view folder) {
            const BackupFileData* added = entry.get();
            into.push_back(std::move(entry));
            const std::string_view path = added->getFilePath();
            const BackupFileData* holder = names.holderOf(folder, path.substr(nameOffsetOf(path)), added);
            if (holder == nullptr) return false;
            found.push_back(Twin{added->getFolderFlg(), into.size() - 1, std::string(holder->getFilePath())});
            return true;
        };

        for (const std::string& path : pathList) {
            if (cancel != nullptr && cancel->load()) break;
            FileAttribute attribute;
            int rc = getFileAttribute(&attribute, path.c_str());
            if (rc != kOk) return rc;
            const size_t nameOffset = nameOffsetOf(path);
            // The chosen items all go into the target; nothing below a twin
            // is collected.
            if (take(attribute.folder ? folders : files,
                     makeEntry(path, nameOffset, attribute.folder, attribute.size, attribute.accessTime,
                               attribute.modificationTime),
                     std::string_view()) ||
                !attribute.folder) {
                continue;
            }
            // Hidden entries below a chosen folder are left out.
            ScanRules rules;
            rules.cancel = cancel;
            ErrorInfo info;
            rc = scanFolderTree(
                path.c_str(), rules,
                [&](const ScannedEntry& scanned) {
                    try {
                        // The folder of the service it goes into: its local
                        // folder's path from the chosen folder's name on.
                        const std::string_view folder =
                            scanned.path.substr(nameOffset, scanned.nameOffset - 1 - nameOffset);
                        auto entry = makeEntry(scanned.path, scanned.nameOffset, scanned.folder, scanned.size,
                                               scanned.accessTime, scanned.modificationTime);
                        if (scanned.note == ScanNote::Unreadable) {
                            writeErrorLogWithStringAndInteger(__FILE__, "searchUploadTargetFile", __LINE__,
                                                              getErrorMessage(kErrNoAccessRight), nullptr, "filepath",
                                                              std::string(scanned.path).c_str(), "errno", scanned.err);
                            entry->setNoAuthority(true);
                        }
                        take(scanned.folder ? folders : files, std::move(entry), folder);
                    } catch (const std::bad_alloc&) {
                        writeErrorLog(__FILE__, "searchUploadTargetFile", __LINE__, getErrorMessage(kErrNoMemory));
                        return kErrNoMemory;
                    }
                    return kOk;
                },
                &info, "searchUploadTargetFile");
            if (rc == kErrFolderOpen) {
                writeErrorLogWithStringAndInteger(__FILE__, "searchUploadTargetFile", __LINE__,
                                                  getErrorMessage(kErrNoAccessRight), nullptr, "filepath", path.c_str(),
                                                  "errno", info.getErrno());
                continue;
            }
            if (rc != kOk) return rc;
        }

        if (twins != nullptr) {
            for (const Twin& twin : found) {
                const int64_t index = static_cast<int64_t>(twin.folder ? twin.place : folders.size() + twin.place);
                (*twins)[fileList->getCount() + index] = twin.heldBy;
            }
        }
        const int64_t folderCount = static_cast<int64_t>(folders.size());
        const int64_t fileCount = static_cast<int64_t>(files.size());
        fileList->reserveItems(static_cast<size_t>(fileList->getCount() + folderCount + fileCount));
        for (Entries* entries : {&folders, &files}) {
            for (auto& entry : *entries) fileList->adopt(std::move(entry));
        }
        fileList->addFolderCount(folderCount);
        fileList->addFileCount(fileCount);
        return kOk;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "searchUploadTargetFile", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace tenmori
