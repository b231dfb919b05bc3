/*
 * Copies one notice into another field by field, with the installer URLs taken over by an
 * inherited helper. Unlike the row records, it refuses a null source with an error instead of
 * ignoring it.
 */
#include "core/NoticeData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int NoticeData::copy(const NoticeData* source) {
    if (source == nullptr) return kErrBadArgument;
    // Copying onto itself ends here, before any text is both source and target.
    if (source == this) return kOk;
    // The confirmed flag is left out, so the target keeps its own. A field added to the class
    // needs its own line here, or a copy silently keeps the target's old value.
    noticeId_.copyFrom(source->noticeId_);
    type_ = source->type_;
    planName_.copyFrom(source->planName_);
    planChangeUrl_.copyFrom(source->planChangeUrl_);
    capacity_.copyFrom(source->capacity_);
    usedCapacity_.copyFrom(source->usedCapacity_);
    freeSpace_.copyFrom(source->freeSpace_);
    usedRate_ = source->usedRate_;
    threshold_ = source->threshold_;
    myUsedCapacity_.copyFrom(source->myUsedCapacity_);
    myUsedRate_ = source->myUsedRate_;
    otherUsedCapacity_.copyFrom(source->otherUsedCapacity_);
    otherUsedRate_ = source->otherUsedRate_;
    messageId_.copyFrom(source->messageId_);
    title_.copyFrom(source->title_);
    contents_.copyFrom(source->contents_);
    image_.copyFrom(source->image_);
    url_.copyFrom(source->url_);
    imageWidth_ = source->imageWidth_;
    imageHeight_ = source->imageHeight_;
    next_ = source->next_;
    startDateTime_.copyFrom(source->startDateTime_);
    endDateTime_.copyFrom(source->endDateTime_);
    area_.copyFrom(source->area_);
    shareStartDate_.copyFrom(source->shareStartDate_);
    shareEndDate_.copyFrom(source->shareEndDate_);
    shareCreateDate_.copyFrom(source->shareCreateDate_);
    password_.copyFrom(source->password_);
    shareName_.copyFrom(source->shareName_);
    copyInstallerUrls(*source);
    return kOk;
}

}  // namespace tenmori
