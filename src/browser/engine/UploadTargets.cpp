#include "browser/engine/UploadTargets.h"

#include <memory>
#include <new>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileAttribute.h"
#include "core/FileData.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

int searchUploadTargetFile(BackupFileList* fileList, const std::vector<std::string>& pathList,
                           const std::atomic<bool>* cancel) {
    if (fileList == nullptr) return kErrBadArgument;
    try {
        FileList folders;
        FileList files;
        for (const std::string& path : pathList) {
            if (cancel != nullptr && cancel->load()) break;
            FileAttribute attribute;
            int rc = getFileAttribute(&attribute, path.c_str());
            if (rc != kOk) return rc;
            auto chosen = std::make_unique<FileData>();
            chosen->setFileKind(attribute.folder ? '1' : '2');
            chosen->setFilePath(path.c_str());
            chosen->setFileSize(attribute.size);
            chosen->setAtime(attribute.accessTime);
            chosen->setMtime(attribute.modificationTime);
            (attribute.folder ? folders : files).adopt(std::move(chosen));
            if (!attribute.folder) continue;
            // Hidden entries are asked for; the scan itself leaves out
            // names beginning with ".".
            ErrorInfo info;
            rc = getFileList(&folders, &files, path.c_str(), &attribute, true, true, nullptr, nullptr, nullptr, cancel,
                             &info);
            if (rc == kErrFolderOpen) {
                writeErrorLogWithStringAndInteger(__FILE__, "searchUploadTargetFile", __LINE__,
                                                  getErrorMessage(kErrNoAccessRight), nullptr, "filepath", path.c_str(),
                                                  "errno", info.getErrno());
                continue;
            }
            if (rc != kOk) return rc;
        }

        for (const FileList* list : {&folders, &files}) {
            const bool folder = list == &folders;
            for (const auto& item : *list) {
                BackupFileData entry;
                entry.setFromFileData(item.get(), nullptr);
                entry.setFolderFlg(folder);
                const int rc = fileList->addBackupFileData(&entry);
                if (rc != kOk) return rc;
                if (folder) {
                    fileList->addFolderCount(1);
                } else {
                    fileList->addFileCount(1);
                }
            }
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "searchUploadTargetFile", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace tenmori
