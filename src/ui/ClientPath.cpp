/*
 * Works out the path the client shows for an item in the security space, where backups appear
 * under virtual root folders, and separately makes random identifier texts. The conversion starts
 * from the item's own paths and returns them unchanged outside that space. Inside it, the manual
 * and automatic backup branches each choose a folder label and an owner from the login's authority
 * and from whether the item is its own. The display path is changed by text replacement and the id
 * path by position, so the two edits must keep their depths equal.
 */
#include "ui/ClientPath.h"

#include <sys/random.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

constexpr char kSecurityRoot[] = "//セキュリティフォルダ";
constexpr char kManualFolder[] = "【手動バックアップ】";
constexpr char kAdministratorFolder[] = "管理者フォルダ";
constexpr char kUserFolder[] = "利用者フォルダ";
constexpr char kVirtualManual[] = "手動バックアップ";
constexpr char kVirtualAuto[] = "自動バックアップ";

// Constructing a std::string from null is undefined, so null becomes empty here before the
// comparisons and joins below.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The components of a path split at every "/" (empty ones kept).
std::vector<std::string> splitAll(const std::string& path) {
    // The leading "//" yields two empty parts: "//a/b" gives "", "", "a", "b", so the first name
    // is at index 2.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// "//a/b/c..." -> "//<root>/c...": the first two id components give way to the
// virtual root (unchanged when the path has fewer than three).
std::string replaceFirstTwoIds(const std::string& idPath, const char* root) {
    if (idPath.rfind("//", 0) != 0) return idPath;
    const size_t first = idPath.find('/', 2);
    if (first == std::string::npos || first == 2) return idPath;
    const size_t second = idPath.find('/', first + 1);
    if (second == std::string::npos || second == first + 1) return idPath;
    // Something must follow the second id. With root R, "//a/b/c/d" becomes "//R/c/d", while
    // "//a/b" and "//a/b/" stay as they are.
    if (second + 1 >= idPath.size() || idPath[second + 1] == '/') return idPath;
    return "//" + std::string(root) + "/" + idPath.substr(second + 1);
}

// "//a..." -> "//<root>/a..." (unchanged without a first component).
std::string prefixFirstId(const std::string& idPath, const char* root) {
    if (idPath.rfind("//", 0) != 0 || idPath.size() <= 2 || idPath[2] == '/') return idPath;
    return "//" + std::string(root) + "/" + idPath.substr(2);
}

std::string loginIdFrom(const FileList* list, const char* accountId) {
    if (list == nullptr) return {};
    return textOf(list->getLoginIdByAccountId(accountId));
}

}  // namespace

ClientDisplayPath convertFilePathToClientPath(const FileData& item, const LoginData& loginData,
                                              const FileList* autobackupFolders, const FileList* manualbackupFolders) {
    ClientDisplayPath result{textOf(item.getFilePath()), textOf(item.getFileIdPath())};
    if (!item.isSecuritySpace()) return result;
    const bool own = textOf(loginData.getAccountId()) == textOf(item.getAccountId());
    const bool administrator = loginData.getAuthority() == '0';
    const std::string loginId = textOf(loginData.getLoginId());
    const std::string itemLoginId = textOf(item.getLoginId());

    if (item.isInManualbackupfolder()) {
        std::string folder;
        std::string owner;
        if (administrator && own) {
            folder = kAdministratorFolder;
            owner = loginId;
        } else if (administrator) {
            folder = kUserFolder;
            // The item's own login id comes first; the folder list is searched by account only
            // when that is empty.
            owner = !itemLoginId.empty() ? itemLoginId : loginIdFrom(manualbackupFolders, item.getAccountId());
        } else if (own) {
            folder = kUserFolder;
            owner = loginId;
        } else {
            const std::vector<std::string> parts = splitAll(result.displayPath);
            // For another user's item seen without administrator authority, the path itself tells
            // the folder. Index 4 is the third name, after the security root and the manual backup
            // folder; a shorter path counts as a user folder.
            folder = parts.size() > 4 && parts[4] == kAdministratorFolder ? kAdministratorFolder : kUserFolder;
            owner = itemLoginId;
        }
        const std::string from = std::string(kSecurityRoot) + "/" + kManualFolder + "/" + folder;
        // For owner "u1", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/x" becomes "//手動バックアップ/利用者フォルダ(u1)/x".
        // The display path loses one level, and so does the id path when its first two ids give
        // way to one root.
        const std::string to = std::string("//") + kVirtualManual + "/" + folder + "(" + owner + ")";
        replaceString(&result.displayPath, from.c_str(), to.c_str());
        result.idPath = replaceFirstTwoIds(result.idPath, "virtualManualbackupfolder");
        return result;
    }

    const std::string autoRoot = std::string("//") + kVirtualAuto;
    // The virtual root itself has no owner level to insert, so it keeps both paths.
    if (result.displayPath == autoRoot) return result;
    if (administrator) {
        std::string owner;
        const char* folder = own ? kAdministratorFolder : kUserFolder;
        if (own) {
            owner = loginId;
        } else {
            owner = !itemLoginId.empty() ? itemLoginId : loginIdFrom(autobackupFolders, item.getAccountId());
        }
        // One root name becomes two levels: "//セキュリティフォルダ/x" turns into "//自動バックアップ/利用者フォルダ(u1)/x"
        // for owner "u1". The id path gains one component in front to match.
        const std::string to = autoRoot + "/" + folder + "(" + owner + ")";
        replaceString(&result.displayPath, kSecurityRoot, to.c_str());
        result.idPath = prefixFirstId(result.idPath, "virtualAutobackupfolder");
    } else {
        // One root replaces another here, so the depth is unchanged and the id path needs no edit.
        replaceString(&result.displayPath, kSecurityRoot, autoRoot.c_str());
    }
    return result;
}

std::string getUniqString() {
    unsigned char bytes[16];
    // A failed or short read leaves bytes unset, so all 16 are then drawn again from
    // std::random_device.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    // The masks keep the low six bits and fix the top two, so this byte's first digit is 8, 9, A
    // or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant 1
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 group the 32 digits as 8-4-4-4-12, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace tenmori
