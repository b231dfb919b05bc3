#include "core/RecordText.h"

#include <cstring>

namespace tenmori {

void wipeString(std::string& text) noexcept {
    if (text.capacity() > 0) {
        // volatile so that the stores are not removed as dead.
        volatile char* p = text.data();
        for (size_t i = 0; i < text.capacity(); ++i) p[i] = 0;
    }
    text.clear();
}

}  // namespace tenmori
