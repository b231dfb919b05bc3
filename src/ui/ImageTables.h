#pragma once

#include <span>

// The built-in images of the storage views (the browser's, the folder trees
// of the other screens), by image key.
namespace tenmori::browser {

struct ImageEntry {
    const char* key;
    const char* image;  // the large image's name; the small one adds "Small"
};

// The keys of file-list items and tree nodes with their images.
std::span<const ImageEntry> builtInImages();
// The loading animation of a tree node: "Running" and "Running_1" to
// "Running_6" (small images only, names as they are).
std::span<const ImageEntry> runningImages();

// The animation frame after `imageKey`: "Running_1" .. "Running_6" in a
// circle; any other key starts at "Running_1".
const char* nextRunningFrame(const char* imageKey);

}  // namespace tenmori::browser
