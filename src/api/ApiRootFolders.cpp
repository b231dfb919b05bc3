#include "api/ApiRootFolders.h"

#include <string>

#include "api/ApiStorage.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"

namespace tenmori::api {
namespace {

// The login's own folder word: the administrator's for authority '0'.
const char* loginFolderWord(const LoginData& login) {
    return login.getAuthority() == '0' ? kAdministratorFolderWord : kUserFolderWord;
}

// "<word>(<login id>)".
std::string folderLabel(const char* word, const char* loginId) {
    std::string label(word);
    label += '(';
    label += loginId != nullptr ? loginId : "";
    label += ')';
    return label;
}

// Makes `target` an exact copy of `source`: the record is emptied first, so
// tags and generations of an earlier fill do not stay behind.
int replaceWith(FileData* target, const FileData* source) {
    target->clear();
    return target->copy(source);
}

}  // namespace

int getRootFolders(FileData* myFolder, FileData* groupFolder, FileData* syncFolder, FileData* autobackupFolder,
                   ConnectSettings* connectSettings, ClientData* clientData, const LoginData* loginData) {
    if (!given(myFolder, groupFolder, syncFolder, autobackupFolder) ||
        !given(connectSettings, clientData, loginData)) {
        return kErrBadArgument;
    }
    try {
        FileList root;
        int rc = getFileList(&root, nullptr, connectSettings, clientData, loginData, loginData->getSessionId(), "",
                             nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '1', '1',
                             '1');
        if (rc != kOk) return rc;

        struct Slot {
            char fileType;
            FileData* target;
            const FileData* found;
        };
        Slot slots[] = {
            {'1', myFolder, nullptr},
            {'2', groupFolder, nullptr},
            {'d', syncFolder, nullptr},
            {'3', autobackupFolder, nullptr},
        };
        for (const auto& item : root) {
            if (item->getFileKind() != '1') continue;
            for (Slot& slot : slots) {
                if (item->getFileType() == slot.fileType) slot.found = item.get();
            }
        }
        for (const Slot& slot : slots) {
            if (slot.found == nullptr) continue;
            rc = replaceWith(slot.target, slot.found);
            if (rc != kOk) return rc;
        }
        if (slots[3].found != nullptr && loginData->getPlan() == '2') {
            autobackupFolder->setFileName(
                folderLabel(loginFolderWord(*loginData), loginData->getLoginId()).c_str());
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori::api
