#pragma once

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

}  // namespace tenmori
