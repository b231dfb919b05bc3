#pragma once

#include "core/InstallerUrls.h"
#include "core/RecordText.h"

namespace tenmori {

// One notice of the service: a message, a new share, the storage usage, a
// newer client version (with the installer URLs) or an Office licence
// change.
class NoticeData : public InstallerUrls {
public:
    // The key of the read mark: the message id, or YYYYMM of a usage notice.
    void setNoticeId(const char* text) { noticeId_.set(text); }
    const char* getNoticeId() const { return noticeId_.get(); }
    // '1' usage, '2' message, '3' new share, '4' newer client, '5' and '6' Office licences.
    void setType(char value) { type_ = value; }
    char getType() const { return type_; }
    // Set by the popup when the user closes the notice.
    void setConfirmed(bool value) { confirmed_ = value; }
    bool getConfirmed() const { return confirmed_; }
    void setPlanName(const char* text) { planName_.set(text); }
    const char* getPlanName() const { return planName_.get(); }
    void setPlanChangeUrl(const char* text) { planChangeUrl_.set(text); }
    const char* getPlanChangeUrl() const { return planChangeUrl_.get(); }
    void setCapacity(const char* text) { capacity_.set(text); }
    const char* getCapacity() const { return capacity_.get(); }
    void setUsedCapacity(const char* text) { usedCapacity_.set(text); }
    const char* getUsedCapacity() const { return usedCapacity_.get(); }
    void setFreeSpace(const char* text) { freeSpace_.set(text); }
    const char* getFreeSpace() const { return freeSpace_.get(); }
    void setUsedRate(double value) { usedRate_ = value; }
    double getUsedRate() const { return usedRate_; }
    // Above 0 when free space runs low; -1 when unset.
    void setThreshold(int value) { threshold_ = value; }
    int getThreshold() const { return threshold_; }
    void setMyUsedCapacity(const char* text) { myUsedCapacity_.set(text); }
    const char* getMyUsedCapacity() const { return myUsedCapacity_.get(); }
    void setMyUsedRate(double value) { myUsedRate_ = value; }
    double getMyUsedRate() const { return myUsedRate_; }
    void setOtherUsedCapacity(const char* text) { otherUsedCapacity_.set(text); }
    const char* getOtherUsedCapacity() const { return otherUsedCapacity_.get(); }
    void setOtherUsedRate(double value) { otherUsedRate_ = value; }
    double getOtherUsedRate() const { return otherUsedRate_; }
    void setMessageId(const char* text) { messageId_.set(text); }
    const char* getMessageId() const { return messageId_.get(); }
    void setTitle(const char* text) { title_.set(text); }
    const char* getTitle() const { return title_.get(); }
    void setContents(const char* text) { contents_.set(text); }
    const char* getContents() const { return contents_.get(); }
    void setImage(const char* text) { image_.set(text); }
    const char* getImage() const { return image_.get(); }
    void setUrl(const char* text) { url_.set(text); }
    const char* getUrl() const { return url_.get(); }
    void setImageWidth(int value) { imageWidth_ = value; }
    int getImageWidth() const { return imageWidth_; }
    void setImageHeight(int value) { imageHeight_ = value; }
    int getImageHeight() const { return imageHeight_; }
    // The notice asks to be confirmed with a ticked box.
    void setNext(bool value) { next_ = value; }
    bool getNext() const { return next_; }
    void setStartDateTime(const char* text) { startDateTime_.set(text); }
    const char* getStartDateTime() const { return startDateTime_.get(); }
    void setEndDateTime(const char* text) { endDateTime_.set(text); }
    const char* getEndDateTime() const { return endDateTime_.get(); }
    // "large" or "small": the size of the popup.
    void setArea(const char* text) { area_.set(text); }
    const char* getArea() const { return area_.get(); }
    void setShareStartDate(const char* text) { shareStartDate_.set(text); }
    const char* getShareStartDate() const { return shareStartDate_.get(); }
    void setShareEndDate(const char* text) { shareEndDate_.set(text); }
    const char* getShareEndDate() const { return shareEndDate_.get(); }
    void setShareCreateDate(const char* text) { shareCreateDate_.set(text); }
    const char* getShareCreateDate() const { return shareCreateDate_.get(); }
    // The access password of a new share, shown to the user; never logged.
    void setPassword(const char* text) { password_.set(text); }
    const char* getPassword() const { return password_.get(); }
    void setShareName(const char* text) { shareName_.set(text); }
    const char* getShareName() const { return shareName_.get(); }

    // Copies every field except the confirmed flag. 9005 for null.
    int copy(const NoticeData* source);

private:
    Text noticeId_;
    char type_ = 0;
    bool confirmed_ = false;
    Text planName_;
    Text planChangeUrl_;
    Text capacity_;
    Text usedCapacity_;
    Text freeSpace_;
    double usedRate_ = 0;
    int threshold_ = -1;
    Text myUsedCapacity_;
    double myUsedRate_ = 0;
    Text otherUsedCapacity_;
    double otherUsedRate_ = 0;
    Text messageId_;
    Text title_;
    Text contents_;
    Text image_;
    Text url_;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    bool next_ = false;
    Text startDateTime_;
    Text endDateTime_;
    Text area_;
    Text shareStartDate_;
    Text shareEndDate_;
    Text shareCreateDate_;
    Text password_;
    Text shareName_;
};

}  // namespace tenmori
