/*
 * Passes an add to the base list's logged add, naming its site.
 */
#include "core/GenerationList.h"

namespace tenmori {

int GenerationList::addGenerationData(const GenerationData* generation) {
    return addLogged(generation, false, TM_LIST_SITE("addGenerationData", nullptr, false));
}

}  // namespace tenmori
