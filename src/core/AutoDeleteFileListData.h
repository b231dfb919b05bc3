#pragma once

#include "core/AutoDeleteItemData.h"

namespace tenmori {

// One file of an auto-delete detail answer with its current rule.
class AutoDeleteFileListData : public AutoDeleteItemData {
public:
    TM_TEXT_FIELD(ownTexts_, FileName)
    TM_TEXT_FIELD(ownTexts_, ModifiedTime)
    // Decimal text.
    TM_TEXT_FIELD(ownTexts_, FileSize)
    TM_TEXT_FIELD(ownTexts_, Extension)
    TM_TEXT_FIELD(ownTexts_, PreviewUrl)

    // Copies every text; a null source is ignored. 0 or 9004.
    int copy(const AutoDeleteFileListData* source) {
        return source ? copyItem(*source, ownTexts_, source->ownTexts_) : kOk;
    }

private:
    enum class OwnField { FileName, ModifiedTime, FileSize, Extension, PreviewUrl, Count };
    TextFields<OwnField> ownTexts_;
};

}  // namespace tenmori
