#pragma once

class QWidget;

namespace tenmori {

// A window never takes the click that opened it. A screen, dialog or
// question box the client has just shown (made visible, or visible again
// after it was hidden) ignores a mouse press on it (and the double-click Qt
// makes of it) while the press comes within the desktop's double-click
// interval of the last mouse button the client saw before the showing: the
// second click of a double-click on 次へ or 削除 never answers the
// confirmation that came up under the pointer. The first press the window
// takes ends the guard. A release reaches only the control that took its
// press (Qt sees to that), so neither an ignored press nor one that began
// on another window ends in a click. Keys are not affected, nor menus and
// other pop-ups.
//
// Everything is judged by the events' own timestamps, which the window
// system gives in one clock, never by the time the client gets round to
// an event: a second press that waits in the queue while the new window is
// being built is still the continuation of the first click.
//
// Installed once for the whole application: the window framework's first
// window and the message boxes install it.
void guardPressesOfShownWindows();

// The controls under the pointer changed inside a shown window (a
// processing cover went and what it hid came back, another page of the
// form with it): a press that continues a click made before is ignored
// again, as after the window's showing.
void guardPressesAfterChange(QWidget* window);

}  // namespace tenmori
