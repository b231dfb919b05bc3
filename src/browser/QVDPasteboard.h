#pragma once

#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

namespace tenmori {

// Local files on the system clipboard, as a file manager's copy puts them
// there: file URLs as "text/uri-list", or GNOME's copied-files form
// ("copy" or "cut", then one URL per line). Only file URLs of this machine
// count (no host or "localhost") whose path is absolute and holds no NUL.
// No state of its own; GUI thread only.
class QVDPasteboard {
public:
    // The MIME type of GNOME's copied files.
    static constexpr const char* kGnomeCopiedFilesType = "x-special/gnome-copied-files";

    // The file URLs on the clipboard; nothing when it holds none.
    static std::optional<QList<QUrl>> getFileUrlList();
    // The clipboard holds at least one file URL.
    static bool filePathExists();
    // The paths of the file URLs: each URL's path, its percent escapes
    // decoded as UTF-8 when `decode` is set, without a trailing "/" (a
    // folder loses it). Nothing when the clipboard holds no file URL.
    static std::optional<std::vector<std::string>> getFilePathListWithDecodeFlg(bool decode);
    // The local path a URL names, as above; nothing for a URL that is no
    // file URL of this machine, whose path is not absolute or holds a NUL.
    // Drops of files are read the same way.
    static std::optional<std::string> localPathOf(const QUrl& url, bool decode);
    // Empties the clipboard.
    static void clear();
};

}  // namespace tenmori
