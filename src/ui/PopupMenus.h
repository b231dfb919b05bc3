#pragma once

class QMenu;
class QPoint;

namespace tenmori {

// Pops `menu` up at the global point `at`: the one way the lists, the trees
// and the buttons of the client's windows open their menus. The menu's
// opening handlers (aboutToShow) make its items as it opens; a menu left
// with no item to show closes again at once, before it is drawn: an empty
// pop-up would take the mouse unseen, and the user's next click would only
// close it (the menu that click asks for then closes as it opens). Whether
// the menu stands open.
bool popUpMenu(QMenu* menu, const QPoint& at);

}  // namespace tenmori
