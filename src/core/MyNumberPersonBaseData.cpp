#include "core/MyNumberPersonBaseData.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberPersonBaseData::addMyNumberFileData(const MyNumberFileData* file) {
    return reportAddFailure(appendCopy(myNumberFiles_, file), TM_LOG_HERE);
}

int MyNumberPersonBaseData::addIdentityFileData(const MyNumberFileData* file) {
    return reportAddFailure(appendCopy(identityFiles_, file), TM_LOG_HERE);
}

int MyNumberPersonBaseData::addRelationFileData(const MyNumberFileData* file) {
    return reportAddFailure(appendCopy(relationFiles_, file), TM_LOG_HERE);
}

int MyNumberPersonBaseData::copyPerson(const MyNumberPersonBaseData& source, bool withMyNumber) {
    personTexts_.copyFrom(source.personTexts_);
    if (withMyNumber) myNumber_.copyFrom(source.myNumber_);
    int result = appendCopies(myNumberFiles_, source.myNumberFiles_);
    if (result == kOk) result = appendCopies(identityFiles_, source.identityFiles_);
    if (result == kOk) result = appendCopies(relationFiles_, source.relationFiles_);
    return result;
}

}  // namespace tenmori
