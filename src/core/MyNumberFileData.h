#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One file attached to a MyNumber person: an individual-number card image,
// an identity document or a related storage file.
class MyNumberFileData : public TextRecord<MyNumberFileData> {
public:
    // Empty for a new local file.
    TM_TEXT_FIELD(texts_, FileId)
    // Storage path of a related file; for a new attachment the local path of
    // the file to upload.
    TM_TEXT_FIELD(texts_, FilePath)
    TM_TEXT_FIELD(texts_, FileIdPath)
    TM_TEXT_FIELD(texts_, AccountId)
    TM_TEXT_FIELD(texts_, LoginId)
    TM_TEXT_FIELD(texts_, PreviewSupportFile)
    TM_TEXT_FIELD(texts_, FolderFlg)
    // "1" the attachment loaded from the service and left unchanged, "0"
    // replaced or new.
    TM_TEXT_FIELD(texts_, OriginalFlag)

private:
    friend TextRecord<MyNumberFileData>;
    enum class Field {
        FileId,
        FilePath,
        FileIdPath,
        AccountId,
        LoginId,
        PreviewSupportFile,
        FolderFlg,
        OriginalFlag,
        Count
    };
    TextFields<Field> texts_;
};

}  // namespace tenmori
