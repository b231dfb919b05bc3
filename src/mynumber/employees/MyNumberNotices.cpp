/*
 * Builds the application's one notices object on the first call.
 */
#include "mynumber/employees/MyNumberNotices.h"

namespace tenmori {

MyNumberNotices& MyNumberNotices::shared() {
    static MyNumberNotices notices;
    return notices;
}

}  // namespace tenmori
