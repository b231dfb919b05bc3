#pragma once

#include "core/AutoDeleteItemData.h"

namespace tenmori {

// One folder of an auto-delete detail answer with its current rule.
class AutoDeleteFolderListData : public AutoDeleteItemData {
public:
    TM_TEXT_FIELD(ownTexts_, FolderName)

    // Copies every text; a null source is ignored. 0 or 9004.
    int copy(const AutoDeleteFolderListData* source) {
        return source ? copyItem(*source, ownTexts_, source->ownTexts_) : kOk;
    }

private:
    enum class OwnField { FolderName, Count };
    TextFields<OwnField> ownTexts_;
};

}  // namespace tenmori
