#pragma once

#include <string>
#include <vector>

// The breadcrumb above the file list: up to six levels of the folder shown,
// each a link to its folder except the last, and "…" in front of them when
// the path is deeper.
namespace tenmori::browser {

inline constexpr int kBreadcrumbSlots = 6;
// Level names longer than this many characters are cut and end in "…".
inline constexpr size_t kBreadcrumbNameChars = 10;
// The lead label's tool tip keeps this many characters of a longer path.
inline constexpr size_t kBreadcrumbToolTipChars = 1000;

struct BreadcrumbLevel {
    std::string text;
    std::string toolTip;  // the whole name when the text was cut, else ""
    std::string fileId;   // the folder the link opens ("" when unknown)
    bool linkEnabled = false;
};

struct Breadcrumb {
    // The lead label in front of the levels: "…" for a path of 7 levels or
    // more, else empty.
    std::string leadText;
    std::string leadToolTip;
    // Search results: one level "検索結果：<folder>" that fills the panel.
    bool searchResult = false;
    std::vector<BreadcrumbLevel> levels;  // at most six
};

// Search results in the folder named `folderName`.
Breadcrumb searchBreadcrumb(const std::string& folderName);

// A folder listing: the folder's display path and id path as the client
// shows them ("//" then the levels joined by "/"). The levels are the last
// six; the link of each carries the id at the same level of the id path.
Breadcrumb folderBreadcrumb(const std::string& displayPath, const std::string& idPath);

// Where the pictures and labels go, left to right: picture, label, next
// picture. A label that would pass the panel's width moves, with its
// picture, to a second row 15 points lower, which starts again at the first
// picture's x.
struct BreadcrumbSlotGeometry {
    int pictureX = 0;
    int labelX = 0;
    int y = 0;  // row offset from the first row: 0 or 15
};
std::vector<BreadcrumbSlotGeometry> layoutBreadcrumb(int panelWidth, int firstPictureX, int pictureWidth,
                                                     int pictureToLabel, const std::vector<int>& labelWidths);

// A label's width: the text's width plus 15, at most 133.
int breadcrumbLabelWidth(int textWidth);

}  // namespace tenmori::browser
