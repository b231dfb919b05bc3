#pragma once

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/TestEnv.h"
#include "core/TempFolder.h"

namespace tenmori::test {

// A settings folder of the client in a data folder of its own: the log,
// the two settings files that stay out of every export (and a companion
// left by a save), an account's settings and histories, an empty folder.
struct ExportSettings {
    TempDir data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    std::string folder = data.path() + "/OKT varn/KorviTenmoriZAR_Tool";
    // A few kilobytes that do not compress to nothing.
    std::string history;

    explicit ExportSettings(bool withFiles = true) {
        std::filesystem::create_directories(folder + "/A100/run/empty");
        if (!withFiles) return;
        for (int i = 0; i < 6000; ++i) history.push_back(static_cast<char>((i * 7919 + i / 13) % 251));
        writeWholeFile(folder + "/QVD.log", "2024/01/15 09:00:00 log line\n");
        writeWholeFile(folder + "/QVDLoginSettings.dat", "remembered login");
        writeWholeFile(folder + "/QVDConnectSettings.dat", "proxy and terminal ids");
        writeWholeFile(folder + "/QVDConnectSettings.old", "proxy and terminal ids, before the save");
        writeWholeFile(folder + "/A100/QVDBackupSettings.dat", "backup settings");
        writeWholeFile(folder + "/A100/QVDBackupHistoryList.dat", history);
        writeWholeFile(folder + "/A100/run/detail.dat", "detail");
    }

    // The paths inside the settings folder an export holds.
    static std::set<std::string> exported() {
        return {"QVD.log", "A100/QVDBackupSettings.dat", "A100/QVDBackupHistoryList.dat", "A100/run/detail.dat"};
    }
};

// The entry names `unzip -l` lists.
inline std::set<std::string> zipEntries(const std::string& archive) {
    const std::string listing = runCommand("unzip -l '" + archive + "'");
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    const std::regex entry(R"(^\s*\d+\s+\S+\s+\S+\s+(.+)$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, entry)) names.insert(match[1].str());
    }
    return names;
}

// One entry's bytes, as unzip gives them.
inline std::string zipEntry(const std::string& archive, const std::string& name) {
    return runCommand("unzip -p '" + archive + "' '" + name + "'");
}

// The export's staging folders left in the private temporary folder.
inline int stagingFolders() {
    std::string temporary;
    if (getTemporaryFolder(&temporary, false) != 0 || !std::filesystem::exists(temporary)) return 0;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        if (entry.path().filename().string().rfind("files.", 0) == 0) ++count;
    }
    return count;
}

inline std::set<std::string> prefixed(const std::string& prefix, const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& name : names) out.insert(prefix + name);
    return out;
}

}  // namespace tenmori::test
