#include "ui/PopupMenus.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <algorithm>

namespace tenmori {

bool popUpMenu(QMenu* menu, const QPoint& at) {
    if (menu == nullptr) return false;
    menu->popup(at);
    const QList<QAction*> actions = menu->actions();
    const bool anyItem = std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
        return action->isVisible() && !action->isSeparator();
    });
    if (!anyItem) menu->close();
    return menu->isVisible();
}

}  // namespace tenmori
