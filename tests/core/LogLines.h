#pragma once

#include <string>
#include <vector>

#include "common/TestEnv.h"

namespace tenmori::test {

// The client's log as seen by the record tests: removed before a case, read
// back as lines without their time stamps.
inline void resetLog() {
    removeTree(dataFolder() + "/QVD.log");
    removeTree("QVD.log");
}

inline std::vector<std::string> logBodies() {
    std::vector<std::string> out;
    const std::string all = readWholeFile(dataFolder() + "/QVD.log");
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        const size_t tab = line.find("]\t");
        out.push_back(tab == std::string::npos ? line : line.substr(tab + 2));
        start = end + 1;
    }
    return out;
}

}  // namespace tenmori::test
