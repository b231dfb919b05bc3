#pragma once

#include "core/InstallerUrls.h"
#include "core/RecordText.h"

namespace tenmori {

// What the service publishes about the latest client: its version and the
// installer URL per service type ('1' to '5'), with ports for the first two.
class VersionData : public InstallerUrls {
public:
    void setVersion(const char* text) { version_.set(text); }
    const char* getVersion() const { return version_.get(); }

    // Copies every field; 9005 for a null source.
    int copy(const VersionData* source);
    void clear();

private:
    Text version_;
};

// Compares two dotted versions by their first four numbers (missing ones
// count 0, empty parts are skipped, a part counts by its leading digits):
// *isNewer becomes 1 when `published` is newer than `running`, else 0.
// 9005, *isNewer unchanged, when an argument is null or a text is empty.
int checkNewVersion(char* isNewer, const char* running, const char* published);

}  // namespace tenmori
