#pragma once

// The paths under which the client shows a stored item: the service's own
// paths, with the security area's backups moved below the two virtual roots
// "手動バックアップ" and "自動バックアップ" and the owner's login id in the
// folder names. Plain C++: pure functions of their arguments, any thread.

#include <string>

namespace tenmori {

class FileData;
class FileList;
class LoginData;

struct ClientDisplayPath {
    std::string displayPath;  // "//" and the names from the root, joined by "/"
    std::string idPath;       // "//" and the ids from the root, joined by "/"
};

// The display path and id path of `item` as the client shows them.
// `autobackupFolders` and `manualbackupFolders` (optional) give the login ids
// of other users' backup folders by account id.
ClientDisplayPath convertFilePathToClientPath(const FileData& item, const LoginData& loginData,
                                              const FileList* autobackupFolders, const FileList* manualbackupFolders);

// A new UUID in its canonical text form: 36 characters, upper-case
// hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens.
std::string getUniqString();

}  // namespace tenmori
