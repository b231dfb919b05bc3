#pragma once

#include <QString>

namespace tenmori {

// What the openers of the two stored-file viewers hand them before they are
// shown modally. The viewers close with 5 when the session ended; the
// openers look at no other id.

// The paged preview of a stored file.
class MyNumberPagedPreviewScreen {
public:
    virtual ~MyNumberPagedPreviewScreen() = default;
    // `fileServer`: "my" for the MyNumber store, "" for the online storage.
    virtual void setFileId(const QString& fileId, const QString& fileName, const QString& fileServer) = 0;
};

// The file detail with its image.
class MyNumberFileDetailScreen {
public:
    virtual ~MyNumberFileDetailScreen() = default;
    virtual void setShowFileId(const QString& fileId) = 0;
    virtual void setShowFileName(const QString& fileName) = 0;
    // Whether the file lies in the manual-backup area of the security space.
    virtual void setSecuritySpace(bool securitySpace) = 0;
};

}  // namespace tenmori
