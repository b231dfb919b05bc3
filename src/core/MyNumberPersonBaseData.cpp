/*
 * Fills the person part of a record: each add method appends to its own file list, and copyPerson
 * carries a whole person over.
 */
#include "core/MyNumberPersonBaseData.h"

namespace tenmori {

int MyNumberPersonBaseData::addMyNumberFileData(const MyNumberFileData* file) {
    return myNumberFiles_.addLogged(file, false, TM_LIST_SITE(__func__, nullptr, true));
}

int MyNumberPersonBaseData::addIdentityFileData(const MyNumberFileData* file) {
    return identityFiles_.addLogged(file, false, TM_LIST_SITE(__func__, nullptr, true));
}

int MyNumberPersonBaseData::addRelationFileData(const MyNumberFileData* file) {
    return relationFiles_.addLogged(file, false, TM_LIST_SITE(__func__, nullptr, true));
}

int MyNumberPersonBaseData::copyPerson(const MyNumberPersonBaseData& source, bool withMyNumber) {
    personTexts_.copyFrom(source.personTexts_);
    // Without the flag, the number already held here stays; it is not cleared.
    if (withMyNumber) myNumber_.copyFrom(source.myNumber_);
    // The first failure skips the remaining lists, while the texts copied above stay.
    int result = appendCopies(myNumberFiles_, source.myNumberFiles_);
    if (result == kOk) result = appendCopies(identityFiles_, source.identityFiles_);
    if (result == kOk) result = appendCopies(relationFiles_, source.relationFiles_);
    return result;
}

}  // namespace tenmori
