#pragma once

class QMenu;
class QPoint;

namespace tenmori {

// Pops `menu` up at the global point `at`: the one way the lists, the trees
// and the buttons of the client's windows open their menus. The menu's
// opening handlers (aboutToShow) make its items for what was clicked, once,
// before anything shows. A menu left with no item to show does not open at
// all (its closing handlers, aboutToHide, run at once, and a menu that goes
// on close goes): an empty pop-up would take the mouse unseen, and one shown
// empty is kept off the screen at its later openings. Whether the menu
// stands open.
bool popUpMenu(QMenu* menu, const QPoint& at);

}  // namespace tenmori
