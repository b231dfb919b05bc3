#pragma once

#include <cstddef>

class QKeyEvent;

namespace tenmori {

// The keys the tree, list and icon views report to their screens.
enum class ViewKey { None, F5, CommandA, CommandC, CommandV, CommandX };

// Which of them a key press is: F5 whatever modifiers are held; else the
// command key (Control here) with a plain lower-case a, c, v or x (Shift or
// Alt make another character, so Control-Shift-C is none).
ViewKey viewKeyOf(const QKeyEvent* event);

// The command keys of copy, paste and cut: the views leave them to their
// screens instead of the item views' own clipboard handling.
inline bool isClipboardKey(ViewKey key) {
    return key == ViewKey::CommandC || key == ViewKey::CommandV || key == ViewKey::CommandX;
}

// One key a view reports, and the view's signal for it.
template <class View>
struct ViewKeySignal {
    ViewKey key;
    void (View::*signal)(View* view);
};

// Sends `view`'s signal for `key` from `table`: false when the view does not
// report the key.
template <class View, std::size_t N>
bool reportViewKey(View* view, ViewKey key, const ViewKeySignal<View> (&table)[N]) {
    for (const ViewKeySignal<View>& entry : table) {
        if (entry.key == key) {
            (view->*entry.signal)(view);
            return true;
        }
    }
    return false;
}

}  // namespace tenmori
