/*
 * Turns a folder path, or the folder of a search, into breadcrumb levels and works out where their
 * labels go. The display path and the id path are split by the same rule, so a level's name and
 * its id share an index. Layout is separate and needs only the label widths.
 */
#include "ui/Breadcrumb.h"

#include <algorithm>

#include "ui/DisplayText.h"

namespace tenmori::browser {

namespace {

// The path without its leading "//", split at "/".
std::vector<std::string> levelsOf(const std::string& path) {
    std::vector<std::string> levels;
    // "//a/b" gives "a" and "b". An empty path still gives one empty level, because the loop adds
    // a part before it tests for the end.
    const std::string rest = path.size() >= 2 ? path.substr(2) : std::string();
    size_t start = 0;
    while (true) {
        const size_t slash = rest.find('/', start);
        levels.push_back(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return levels;
}

BreadcrumbLevel levelFor(const std::string& name) {
    BreadcrumbLevel level;
    bool cut = false;
    level.text = shortenWithEllipsis(name, kBreadcrumbNameChars, &cut);
    if (cut) level.toolTip = name;
    return level;
}

}  // namespace

Breadcrumb searchBreadcrumb(const std::string& folderName) {
    Breadcrumb crumb;
    crumb.searchResult = true;
    BreadcrumbLevel level = levelFor(folderName);
    // Added after the shortening, so the prefix does not use up the name's ten characters.
    level.text = "検索結果：" + level.text;
    level.linkEnabled = false;
    crumb.levels.push_back(std::move(level));
    return crumb;
}

Breadcrumb folderBreadcrumb(const std::string& displayPath, const std::string& idPath) {
    Breadcrumb crumb;
    const std::vector<std::string> names = levelsOf(displayPath);
    const std::vector<std::string> ids = levelsOf(idPath);
    if (names.size() > static_cast<size_t>(kBreadcrumbSlots)) {
        crumb.leadText = "…";
        crumb.leadToolTip = shortenWithEllipsis(displayPath, kBreadcrumbToolTipChars);
    }
    // With 8 names, `first` is 2 and levels 2 to 7 are shown. The size test keeps the unsigned
    // subtraction from wrapping on short paths.
    const size_t first = names.size() > static_cast<size_t>(kBreadcrumbSlots) ? names.size() - kBreadcrumbSlots : 0;
    for (size_t i = first; i < names.size(); ++i) {
        BreadcrumbLevel level = levelFor(names[i]);
        // An id path shorter than the display path leaves the link without
        // a folder rather than pointing at the wrong one.
        if (i < ids.size() && ids.size() == names.size()) level.fileId = ids[i];
        level.linkEnabled = i + 1 < names.size();
        crumb.levels.push_back(std::move(level));
    }
    return crumb;
}

std::vector<BreadcrumbSlotGeometry> layoutBreadcrumb(int panelWidth, int firstPictureX, int pictureWidth,
                                                     int pictureToLabel, const std::vector<int>& labelWidths) {
    std::vector<BreadcrumbSlotGeometry> places;
    int x = firstPictureX;
    int row = 0;
    for (const int width : labelWidths) {
        BreadcrumbSlotGeometry slot;
        int labelX = x + pictureWidth + pictureToLabel;
        // Wraps once at most, and never before the first label. With a panel of 300, pictures 10
        // wide from x 0, a gap of 5 and labels of 133, the second label ends at 296 and fits; the
        // third would end at 444 and starts the second row at label x 15.
        if (row == 0 && labelX + width > panelWidth && !places.empty()) {
            row = 15;
            x = firstPictureX;
            labelX = x + pictureWidth + pictureToLabel;
        }
        slot.pictureX = x;
        slot.labelX = labelX;
        slot.y = row;
        places.push_back(slot);
        x = labelX + width;
    }
    return places;
}

// The cap takes effect from a text width of 118.
int breadcrumbLabelWidth(int textWidth) { return std::min(textWidth + 15, 133); }

}  // namespace tenmori::browser
