#pragma once

#include <QVariantList>
#include <QVariantMap>

namespace tenmori {

// What the recipient screens of the mail-notice settings (the address-book
// picker and the typed entry) are handed and hand back. A recipient entry
// is a map of the texts "userName" and "email".
class RecipientScreen {
public:
    virtual ~RecipientScreen() = default;
    // The picker and the typed entry: the recipients the settings hold
    // already.
    virtual void setRegisteredList(const QVariantList& /*list*/) {}
    // The picker: the entries ticked, when it closed with 91.
    virtual QVariantList checkedList() const { return {}; }
    // The picker: the entry registered in the address book, when it closed
    // after a registration (empty otherwise).
    virtual QVariantMap fromZARN0220() const { return {}; }
    // The typed entry, when it closed with 91.
    virtual QVariantMap entryData() const { return {}; }
};

}  // namespace tenmori
