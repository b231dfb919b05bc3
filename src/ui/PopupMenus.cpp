#include "ui/PopupMenus.h"

#include <QMenu>
#include <QPoint>
#include <QSignalBlocker>
#include <Qt>

namespace tenmori {

bool popUpMenu(QMenu* menu, const QPoint& at) {
    if (menu == nullptr) return false;
    // The opening handlers make the items for what was clicked, before
    // anything shows.
    emit menu->aboutToShow();
    if (menu->isEmpty()) {
        // Nothing to show: the menu is never given a place on the screen (an
        // empty one is given no size, which would keep it off the screen at
        // its next opening too). Its closing handlers undo what its opening
        // ones did; a menu made for this opening alone goes.
        emit menu->aboutToHide();
        if (menu->testAttribute(Qt::WA_DeleteOnClose)) menu->deleteLater();
        return false;
    }
    {
        // Its items are made: the opening handlers do not run again.
        const QSignalBlocker opened(menu);
        menu->popup(at);
    }
    return menu->isVisible();
}

}  // namespace tenmori
