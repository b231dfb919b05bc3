/*
 * Keeps the process's one table of screen factories, made on first use.
 */
#include "browser/ChildScreenFactories.h"

namespace tenmori {

ChildScreenFactories& ChildScreenFactories::shared() {
    static ChildScreenFactories factories;
    return factories;
}

}  // namespace tenmori
