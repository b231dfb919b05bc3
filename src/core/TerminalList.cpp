/*
 * Adds terminal copies by position; the form without one passes '2', the end, so both share one
 * path.
 */
#include "core/TerminalList.h"

namespace tenmori {

int TerminalList::addTerminalData(const TerminalData* terminal) { return addTerminalData(terminal, '2'); }

int TerminalList::addTerminalData(const TerminalData* terminal, char position) {
    return addAtLogged(terminal, position, TM_LIST_SITE("addTerminalData", "addTerminalDataArea", true));
}

}  // namespace tenmori
