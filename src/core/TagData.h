#pragma once

#include "core/RecordText.h"

namespace tenmori {

// A tag of the account's files, with the forms in which requests send it.
class TagData {
public:
    void setTagName(const char* text) { tagName_.set(text); }
    const char* getTagName() const { return tagName_.get(); }
    // The name in NFC, sent as a multipart `tag[]` part.
    void setUtf8TagName(const char* text) { utf8TagName_.set(text); }
    const char* getUtf8TagName() const { return utf8TagName_.get(); }
    // The name percent-encoded for a form body.
    void setEncodedTagName(const char* text) { encodedTagName_.set(text); }
    const char* getEncodedTagName() const { return encodedTagName_.get(); }
    void setUseTime(const char* text) { useTime_.set(text); }
    const char* getUseTime() const { return useTime_.get(); }

    // Copies the four texts; 9005 for a null source.
    int copy(const TagData* source);
    void clear();

private:
    Text tagName_;
    Text utf8TagName_;
    Text encodedTagName_;
    Text useTime_;
};

}  // namespace tenmori
