#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tenmori {

// The log and settings export: the client's settings folder (the settings
// of every account, the histories and the log) packed into one zip file for
// support. Plain file work, run on the exports' worker threads.

// The information shown when an export is complete.
inline constexpr int kInfoExportDone = 1101;

// Tries of the desktop export to find an archive name not taken yet.
inline constexpr int kDesktopNameTries = 10000;

// "KorviTenmoriZAR_Tool<time stamp>.zip".
std::string exportArchiveName(const std::string& timeStamp);

// Whether a file stays out of every export: the remembered login
// ("QVDLoginSettings.dat") and the connection settings
// ("QVDConnectSettings.dat"), with the companion files their saves leave
// (".old", ".tmp", a damaged copy kept aside), which hold the same values.
bool isLeftOutOfExport(const std::string& fileName);

// The regular files below `folder`, depth first (folders get no entry;
// links and special files are not followed or taken), without the files
// left out of the export. False when the folder cannot be read.
bool listExportFiles(const std::string& folder, std::vector<std::string>* files);

// Creates the zip archive `archivePath` (0600; an existing file is never
// replaced) with one deflated entry per file, dated with the file's
// modification time and named by its path without the leading `prefix`.
// The files are streamed. On failure the partial archive is removed and
// false is given.
bool writeZipArchive(const std::string& archivePath, const std::vector<std::string>& files, const std::string& prefix);

// The export of the menus: the settings folder is copied into a new
// staging folder of the private temporary folder under its name followed
// by `timeStamp`, packed there and the archive moved into
// `destinationFolder` (never over an existing file); the staging folder is
// removed in every case. 0, or 1233, 1226, 1230, 1224, 1231; each failure
// is logged with its text and "errno".
int makeZipInto(const std::string& destinationFolder, const std::string& settingsFolder, const std::string& timeStamp);

// The export of the About window: the settings folder packed straight into
// `desktopFolder`, its entries under the folder's own name. The name comes
// from `timeStamp`, asked again while the name is taken, up to 10000 times
// (1226 when every name is taken). 0, or 1224, 1226; failures logged.
int makeZipOnDesktop(const std::string& desktopFolder, const std::string& settingsFolder,
                     const std::function<std::string()>& timeStamp);

// The settings folder (not made when missing); 0 or the path helper's code.
int getExportSettingsFolder(std::string* folder);

// Whether a path is an existing folder.
bool isFolder(const std::string& path);

}  // namespace tenmori
