/*
 * Finds the special folders of a login, at the root of the storage and in the security area, by
 * listing folders and picking records by type, name or account id. Lookups in the security area
 * walk down from its top: the folder of the account, the manual backup folder in it, then the
 * folder named with a folder word, each listed by the id found one step before. The lists made on
 * the way are mostly local, so a chosen record is copied into the caller's object before they go.
 * Folders are created only by the manual backup lookup, and only with `create` set. Labels of the
 * form word(login id) are set after the matching by name is done.
 */
#include "api/ApiRootFolders.h"

#include <string>

#include <cerrno>
#include <cstring>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"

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
    // A missing login id leaves the brackets empty, "<word>()", since appending a null pointer to
    // a string is undefined.
    label += loginId != nullptr ? loginId : "";
    label += ')';
    return label;
}

// Makes `target` an exact copy of `source`: the record is emptied first, so
// tags and generations of an earlier fill do not stay behind.
int replaceWith(FileData* target, const FileData* source) {
    // `source` must be another record than `target`, because the clear would otherwise empty what
    // is about to be copied.
    target->clear();
    return target->copy(source);
}

// Exact, case-sensitive comparison in which a null matches nothing, not even another null. An item
// without an account id is therefore never taken for the login's own.
bool sameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The folder word of an item of the security area: the administrator's for
// the login's own folder, the user's for everyone else's.
const char* itemFolderWord(const FileData& item, const LoginData& login) {
    return sameText(item.getAccountId(), login.getAccountId()) ? kAdministratorFolderWord : kUserFolderWord;
}

// Lists the root of the storage: no paging, no sort or filter, sync folders
// that are stopped, withdrawn or outside the plan left out.
int listStorageRoot(FileList* root, ConnectSettings* cs, ClientData* cd, const LoginData* login) {
    return getFileList(root, nullptr, cs, cd, login, login->getSessionId(), "", nullptr, nullptr, -1, -1, nullptr,
                       nullptr, nullptr, nullptr, '0', '0', '0', '1', '1', '1');
}

// Lists a folder of the security area ("": its top) without paging or owner
// names; `kind` "folder" leaves the files out.
int listSecurityFolder(FileList* list, ConnectSettings* cs, ClientData* cd, const LoginData* login,
                       const char* folderId, const char* kind) {
    return getSecuritybackupFileList(list, nullptr, cs, cd, login->getSessionId(), folderId, nullptr, nullptr, -1, -1,
                                     kind, nullptr, nullptr, nullptr, false, nullptr, kSecurityListingTimeout);
}

// Returns the first item with exactly this name, or null. The pointer belongs to `list`, so it
// must not be used after the list is gone. The kind of the item is not looked at; callers that
// want folders list with kind "folder".
const FileData* firstNamed(const FileList& list, const char* name) {
    for (const auto& item : list) {
        if (sameText(item->getFileName(), name)) return item.get();
    }
    return nullptr;
}

// The first folder of `fileType` at the root of the storage into `folder`.
int getFirstRootFolder(FileData* folder, ConnectSettings* cs, ClientData* cd, const LoginData* login, char fileType) {
    if (!given(folder) || !given(cs, cd, login)) return kErrBadArgument;
    try {
        FileList root;
        const int rc = listStorageRoot(&root, cs, cd, login);
        if (rc != kOk) return rc;
        for (const auto& item : root) {
            // File kind '1' is checked together with the type, and the first match in listing
            // order wins. The copy is made here because the item lives in the local `root`.
            if (item->getFileKind() == '1' && item->getFileType() == fileType) return replaceWith(folder, item.get());
        }
        // The two public callers share this function, so the name in the log is derived from the
        // type: '1' is logged as getMyfolder, anything else as getAutobackupfolder.
        writeErrorLog(__FILE__, fileType == '1' ? "getMyfolder" : "getAutobackupfolder", __LINE__,
                      getErrorMessage(kErrPathMissing));
        return kErrPathMissing;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Appends a copy of `folder` and counts it.
int addCounted(FileList* list, const FileData* folder) {
    const int rc = list->addFileData(folder);
    // The total grows only after the item was really added, so a failed add leaves the count as it
    // was.
    if (rc == kOk) list->addResultAllCount(1);
    return rc;
}

// Shared body of the two list calls. It finds the login's own folder first, then either lists that
// one alone or, for an administrator who asks for all users, walks the top of the security area
// user by user. `topList` may be null; otherwise it receives that top listing. An error ends the
// walk at once and leaves the entries added so far in `fileList`.
int buildManualbackupfolderList(FileData* ownFolder, FileList* fileList, FileList* topList, ConnectSettings* cs,
                                ClientData* cd, const LoginData* login, bool create, bool allUsers) {
    if (!given(ownFolder, fileList) || !given(cs, cd, login)) return kErrBadArgument;
    // A login without an account id has nothing to match against, so this succeeds without a
    // request and leaves both outputs as they are.
    if (!present(login->getAccountId())) return kOk;
    try {
        // With `create` false, a missing own folder fails the whole call here, before other users
        // are looked at.
        int rc = getManualbackupfolder(ownFolder, cs, cd, login, create);
        if (rc != kOk) return rc;
        ownFolder->setFileName(folderLabel(loginFolderWord(*login), login->getLoginId()).c_str());

        // This short way sends no top listing, so a `topList` given by the caller is not filled.
        // The total is set to 1 here, while the walk below adds 1 for each entry to whatever total
        // the list already has.
        if (login->getAuthority() != '0' || !allUsers) {
            rc = fileList->addFileData(ownFolder);
            if (rc != kOk) return rc;
            fileList->setResultAllCount(1);
            return kOk;
        }

        FileList localTop;
        FileList* top = topList != nullptr ? topList : &localTop;
        rc = listSecurityFolder(top, cs, cd, login, "", nullptr);
        if (rc != kOk) return rc;
        for (const auto& user : *top) {
            // The label is written into the top listing itself, so a caller who passed `topList`
            // sees the labelled names too.
            user->setFileName(folderLabel(itemFolderWord(*user, *login), user->getLoginId()).c_str());
            // The own folder is already known from above, so it needs no further listing. Adding
            // it here rather than before the loop keeps it at its place in the order of the top
            // listing.
            if (sameText(user->getAccountId(), login->getAccountId())) {
                rc = addCounted(fileList, ownFolder);
                if (rc != kOk) return rc;
                continue;
            }
            // Each other user costs up to two listings: with three users, one of them the login
            // itself, that is 1 for the top plus at most 2 x 2, so 5 in this walk. Users who lack
            // either folder are skipped without an error.
            FileList userFolder;
            rc = listSecurityFolder(&userFolder, cs, cd, login, user->getFileId(), "folder");
            if (rc != kOk) return rc;
            const FileData* manual = firstNamed(userFolder, kManualBackupFolderName);
            if (manual == nullptr) continue;
            FileList manualFolder;
            rc = listSecurityFolder(&manualFolder, cs, cd, login, manual->getFileId(), "folder");
            if (rc != kOk) return rc;
            const FileData* found = firstNamed(manualFolder, kUserFolderWord);
            if (found == nullptr) continue;
            rc = addCounted(fileList, found);
            if (rc != kOk) return rc;
            // The entry just appended is the last one, at count - 1. The label, flag and login id
            // go onto that copy, since `found` is const and its list ends with this turn of the
            // loop.
            FileData* added = fileList->getFileData(fileList->getCount() - 1);
            added->setFileName(folderLabel(kUserFolderWord, user->getLoginId()).c_str());
            added->setManualbackupfolder(true);
            added->setLoginId(user->getLoginId());
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace

// Fills up to four folders from a single listing of the root. A folder that is not listed leaves
// its target untouched and is no error, unlike in getMyfolder and getAutobackupfolder. If a copy
// fails, targets filled before it keep their new content.
int getRootFolders(FileData* myFolder, FileData* groupFolder, FileData* syncFolder, FileData* autobackupFolder,
                   ConnectSettings* connectSettings, ClientData* clientData, const LoginData* loginData) {
    if (!given(myFolder, groupFolder, syncFolder, autobackupFolder) || !given(connectSettings, clientData, loginData)) {
        return kErrBadArgument;
    }
    try {
        FileList root;
        int rc = listStorageRoot(&root, connectSettings, clientData, loginData);
        if (rc != kOk) return rc;

        struct Slot {
            char fileType;
            FileData* target;
            const FileData* found;
        };
        // The order matters: the autobackup folder must stay at index 3, which is read by number
        // after the copying.
        Slot slots[] = {
            {'1', myFolder, nullptr},
            {'2', groupFolder, nullptr},
            {'d', syncFolder, nullptr},
            {'3', autobackupFolder, nullptr},
        };
        for (const auto& item : root) {
            if (item->getFileKind() != '1') continue;
            for (Slot& slot : slots) {
                // A later item of the same type replaces an earlier one, so the last match counts
                // here, while getFirstRootFolder takes the first. The pointers stay valid because
                // `root` lives to the end of the block.
                if (item->getFileType() == slot.fileType) slot.found = item.get();
            }
        }
        for (const Slot& slot : slots) {
            if (slot.found == nullptr) continue;
            rc = replaceWith(slot.target, slot.found);
            if (rc != kOk) return rc;
        }
        // The label must follow the copying, which would otherwise overwrite it with the listed
        // name. It is set only for plan '2' and only when the folder was found in this listing.
        if (slots[3].found != nullptr && loginData->getPlan() == '2') {
            autobackupFolder->setFileName(folderLabel(loginFolderWord(*loginData), loginData->getLoginId()).c_str());
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int getMyfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData,
                const LoginData* loginData) {
    return getFirstRootFolder(folder, connectSettings, clientData, loginData, '1');
}

int getAutobackupfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData,
                        const LoginData* loginData) {
    return getFirstRootFolder(folder, connectSettings, clientData, loginData, '3');
}

// Walks from the top of the security area to the login's own folder, its manual backup folder and
// the word folder inside, and with `create` makes what is missing of the last two. `folder` is not
// changed until the record to return is complete, so an error before that leaves it as it was.
int getManualbackupfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData,
                          const LoginData* loginData, bool create) {
    if (!given(folder) || !given(connectSettings, clientData, loginData)) return kErrBadArgument;
    try {
        const char* word = loginFolderWord(*loginData);
        // Ids are kept whole: a cut id would name another folder.
        std::string manualId;
        // Declared outside the inner block because `found` points into it later. The listings
        // inside the block can go at its end, since only the id is needed from them and it is
        // copied into `manualId`.
        FileList candidates;
        {
            FileList top;
            int rc = listSecurityFolder(&top, connectSettings, clientData, loginData, "", nullptr);
            if (rc != kOk) return rc;
            const FileData* own = nullptr;
            for (const auto& item : top) {
                if (sameText(item->getAccountId(), loginData->getAccountId())) {
                    own = item.get();
                    break;
                }
            }
            if (own != nullptr) {
                FileList ownFolder;
                rc = listSecurityFolder(&ownFolder, connectSettings, clientData, loginData, own->getFileId(), "folder");
                if (rc != kOk) return rc;
                if (const FileData* manual = firstNamed(ownFolder, kManualBackupFolderName)) {
                    manualId = manual->getFileId();
                }
            }
            // An empty id must not be listed: "" means the top of the security area, whose items
            // would then be searched as if they were in the manual backup folder. `candidates`
            // stays empty instead and nothing is found.
            if (!manualId.empty()) {
                rc =
                    listSecurityFolder(&candidates, connectSettings, clientData, loginData, manualId.c_str(), "folder");
                if (rc != kOk) return rc;
            }
        }
        const FileData* found = nullptr;
        for (const auto& item : candidates) {
            // The name alone is not enough; the item must also report parent file type '8' to be
            // accepted.
            if (sameText(item->getFileName(), word) && item->getParentFileType() == '8') {
                found = item.get();
                break;
            }
        }
        int rc = kOk;
        if (found != nullptr) {
            rc = replaceWith(folder, found);
        } else if (!create) {
            writeErrorLogWithInteger(__FILE__, "getManualbackupfolder", __LINE__, getErrorMessage(kErrPathMissing),
                                     nullptr, "errno", errno);
            return kErrPathMissing;
        } else {
            const char* sessionId = loginData->getSessionId();
            // An existing manual backup folder is reused, and only a missing one is set up. Its id
            // has to be known before createFolder, which takes it as the parent.
            if (manualId.empty()) {
                rc = setUploadFolder(&manualId, connectSettings, clientData, sessionId, kManualBackupFolderName);
                if (rc != kOk) return rc;
            }
            std::string newId;
            rc = createFolder(&newId, connectSettings, clientData, sessionId, manualId.c_str(), word, 1);
            if (rc != kOk) return rc;
            // createFolder yields only an id, so the full record is read back before it is copied
            // to the caller.
            FileData created;
            rc =
                getSecuritybackupFileDetail(&created, connectSettings, clientData, loginData, sessionId, newId.c_str());
            if (rc != kOk) return rc;
            rc = replaceWith(folder, &created);
        }
        if (rc != kOk) return rc;
        // A record without an id is returned unmarked, still with kOk.
        if (present(folder->getFileId())) {
            folder->setManualbackupfolder(true);
            folder->setAccountId(loginData->getAccountId());
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Lists the top of the security area straight into the caller's list and relabels the items in
// place. The word depends only on whether the account id is the login's own, not on the login's
// authority.
int getSecuritySpacefolderList(FileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                               const LoginData* loginData) {
    if (!given(fileList) || !given(connectSettings, clientData, loginData)) return kErrBadArgument;
    try {
        const int rc = listSecurityFolder(fileList, connectSettings, clientData, loginData, "", nullptr);
        if (rc != kOk) return rc;
        for (const auto& item : *fileList) {
            item->setFileName(folderLabel(itemFolderWord(*item, *loginData), item->getLoginId()).c_str());
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int getManualbackupfolderList(FileData* ownFolder, FileList* fileList, ConnectSettings* connectSettings,
                              ClientData* clientData, const LoginData* loginData, bool create, bool allUsers) {
    return buildManualbackupfolderList(ownFolder, fileList, nullptr, connectSettings, clientData, loginData, create,
                                       allUsers);
}

int getManualbackupfolderListWithRoot(FileData* ownFolder, FileList* fileList, FileList* topList,
                                      ConnectSettings* connectSettings, ClientData* clientData,
                                      const LoginData* loginData, bool create, bool allUsers) {
    // A null must be refused here, because the shared body takes it as a request for a local list
    // and the caller would get no top listing.
    if (!given(topList)) return kErrBadArgument;
    return buildManualbackupfolderList(ownFolder, fileList, topList, connectSettings, clientData, loginData, create,
                                       allUsers);
}

}  // namespace tenmori::api
