#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tenmori {
class FileData;
}  // namespace tenmori

// Whether stored items may be moved or copied into a folder, read from
// their id paths ("//" and the 32-character ids from the root down to the
// item). The context menus ask them whether paste (and a drop) is offered;
// they show nothing themselves.
namespace tenmori::browser {

// How a rule answers for several items: kCheckEvery refuses at the first
// refused item; kCheckAny (the menus' mode) answers yes when one item may
// go (see each rule); any other mode answers yes.
inline constexpr int kCheckEvery = 1;
inline constexpr int kCheckAny = 2;

// The first two levels of an id path ("//root/child"), the first match of
// "//[^/]+/[^/]+"; empty when there is none.
std::string idPathPrefix(std::string_view idPath);

// The move rule. An item is refused when the destination is the item or
// lies below it, when it already lies in the destination, when it or the
// destination lies in a sync folder and both do not lie in the same one,
// or when it lies in storage folder '3' and the plan is not '2'. In
// kCheckAny mode: yes when no item is refused, or when an item passed
// outside the sync folders. No without a destination. Null records count
// as refused.
bool checkMovable(const std::vector<const FileData*>& items, const FileData* destination, int checkMode, char plan);

// The copy rule. An item is refused when the destination lies below it
// (its own folder may receive a copy). In kCheckAny mode: yes unless every
// item is refused (no items: yes). No without a destination.
bool checkCopyable(const std::vector<const FileData*>& items, const FileData* destination, int checkMode);

}  // namespace tenmori::browser
