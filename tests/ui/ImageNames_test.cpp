// Every picture the client asks for by name is one of its own: drawn into
// resources/images/ and listed in a resource file, so that no screen draws a
// stand-in and logs a missing image at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ui/ImageTables.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = TENMORI_SOURCE_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the pictures listed in the resource files.
std::set<std::string> listedImages() {
    std::set<std::string> names;
    const std::regex entry(R"(<file>images/([^<]+)\.png</file>)");
    for (const auto& file : fs::directory_iterator(kSourceRoot / "resources")) {
        if (file.path().extension() != ".qrc") continue;
        const std::string text = readFile(file.path());
        for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// Whether a picture of that name is drawn and listed.
std::string problemWith(const std::string& name, const std::set<std::string>& listed) {
    std::string problem;
    if (!fs::exists(kSourceRoot / "resources" / "images" / (name + ".png"))) problem += " not drawn";
    if (listed.count(name) == 0) problem += " not in a resource file";
    return problem;
}

// The names of pictures the sources ask for: text constants of the image
// prefixes ("img", "bg", "icn"); a "btn" text counts as a picture only when
// it is a hover or disabled picture or has one, since a button's object name
// begins so too.
std::set<std::string> imageNamesInSources() {
    const std::regex literal(R"re("((?:img|bg|icn|btn)[A-Za-z0-9_]*)(?:\.png)?")re");
    std::set<std::string> texts;
    for (const auto& file : fs::recursive_directory_iterator(kSourceRoot / "src")) {
        const fs::path& path = file.path();
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        const std::string text = readFile(path);
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) texts.insert((*it)[1]);
    }
    static constexpr const char* kPictureSuffixes[] = {"Over", "Ov", "Invalid", "Ivd"};
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    std::set<std::string> names;
    for (const std::string& text : texts) {
        bool picture = text.rfind("btn", 0) != 0;
        for (const char* suffix : kPictureSuffixes) {
            picture = picture || endsWith(text, suffix) || texts.count(text + suffix) != 0;
        }
        if (picture) names.insert(text);
    }
    return names;
}

TEST(ImageNames, EveryPictureNamedInTheSourcesIsDrawnAndListed) {
    const std::set<std::string> listed = listedImages();
    ASSERT_GT(listed.size(), 100u);
    const std::set<std::string> names = imageNamesInSources();
    // The walk finds the pictures of every kind of use.
    for (const char* known : {"imgButtonBack", "bgForm", "icnFolder", "btnCancelOver"}) {
        EXPECT_EQ(names.count(known), 1u) << known;
    }
    std::ostringstream missing;
    for (const std::string& name : names) {
        const std::string problem = problemWith(name, listed);
        if (!problem.empty()) missing << name << ":" << problem << "\n";
    }
    EXPECT_EQ(missing.str(), "");
}

// The storage views' icons are named by tables: the large picture and the
// small one ("Small" added), the running animation as it is.
TEST(ImageNames, EveryIconOfTheImageTablesIsDrawnAndListed) {
    const std::set<std::string> listed = listedImages();
    std::ostringstream missing;
    for (const tenmori::browser::ImageEntry& entry : tenmori::browser::builtInImages()) {
        for (const std::string& name : {std::string(entry.image), std::string(entry.image) + "Small"}) {
            const std::string problem = problemWith(name, listed);
            if (!problem.empty()) missing << entry.key << " " << name << ":" << problem << "\n";
        }
    }
    for (const tenmori::browser::ImageEntry& entry : tenmori::browser::runningImages()) {
        const std::string problem = problemWith(entry.image, listed);
        if (!problem.empty()) missing << entry.key << " " << entry.image << ":" << problem << "\n";
    }
    EXPECT_EQ(missing.str(), "");
}

}  // namespace
