#include "browser/engine/UploadTargets.h"

#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileAttribute.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/NameClashFinder.h"
#include "core/ResultCodes.h"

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
// folders (or files), and the path of the entry holding its name, when known.
struct Twin {
    bool folder = false;
    size_t place = 0;
    std::string heldBy;
};

}  // namespace

int searchUploadTargetFile(BackupFileList* fileList, const std::vector<std::string>& pathList,
                           const std::atomic<bool>* cancel, UploadNameTwins* twins) {
    if (fileList == nullptr) return kErrBadArgument;
    try {
        Entries folders;
        Entries files;
        std::vector<Twin> found;
        // The chosen items all go into the target: the first chosen path of
        // each clash key.
        std::unordered_map<std::string, std::string> chosenByKey;
        // Entries below the chosen folders whose name a scan found taken.
        NameClashFinder finder;

        for (const std::string& path : pathList) {
            if (cancel != nullptr && cancel->load()) break;
            FileAttribute attribute;
            int rc = getFileAttribute(&attribute, path.c_str());
            if (rc != kOk) return rc;
            const size_t nameOffset = nameOffsetOf(path);
            Entries& into = attribute.folder ? folders : files;
            into.push_back(makeEntry(path, nameOffset, attribute.folder, attribute.size, attribute.accessTime,
                                     attribute.modificationTime));
            const std::string_view name = std::string_view(path).substr(nameOffset);
            const auto [first, added] = chosenByKey.try_emplace(nameClashKey(name), path);
            if (!added && std::string_view(first->second).substr(nameOffsetOf(first->second)) != name) {
                found.push_back(Twin{attribute.folder, into.size() - 1, first->second});
                continue;
            }
            if (!attribute.folder) continue;
            // Hidden entries below a chosen folder are left out.
            ScanRules rules;
            rules.nameClashes = true;
            rules.cancel = cancel;
            ErrorInfo info;
            rc = scanFolderTree(
                path.c_str(), rules,
                [&](const ScannedEntry& scanned) {
                    try {
                        Entries& below = scanned.folder ? folders : files;
                        below.push_back(makeEntry(scanned.path, scanned.nameOffset, scanned.folder, scanned.size,
                                                  scanned.accessTime, scanned.modificationTime));
                        if (scanned.note == ScanNote::Unreadable) {
                            writeErrorLogWithStringAndInteger(__FILE__, "searchUploadTargetFile", __LINE__,
                                                              getErrorMessage(kErrNoAccessRight), nullptr, "filepath",
                                                              std::string(scanned.path).c_str(), "errno", scanned.err);
                            below.back()->setNoAuthority(true);
                        } else if (scanned.note == ScanNote::NameTaken) {
                            found.push_back(Twin{scanned.folder, below.size() - 1, std::string()});
                            finder.want(scanned.path);
                        }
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

        // The entry each twin found by a scan clashes with: the one of its
        // folder that is sent.
        if (!finder.empty()) {
            std::unordered_set<const BackupFileData*> notSent;
            for (const Twin& twin : found) notSent.insert((twin.folder ? folders : files)[twin.place].get());
            for (const Entries* entries : {&folders, &files}) {
                for (const auto& entry : *entries) {
                    if (notSent.count(entry.get()) == 0) finder.offer(entry->getFilePath());
                }
            }
            for (Twin& twin : found) {
                if (!twin.heldBy.empty()) continue;
                const std::string_view path = (twin.folder ? folders : files)[twin.place]->getFilePath();
                const std::string_view partner = finder.partnerOf(path);
                if (!partner.empty()) twin.heldBy = std::string(path.substr(0, nameOffsetOf(path))).append(partner);
            }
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
