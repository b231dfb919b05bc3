#pragma once

#include <QImage>
#include <QString>
#include <deque>
#include <functional>

namespace tenmori {

class BinaryData;
class ClientData;
class ConnectSettings;
class FileData;

// Downloading the pictures of MyNumber attachments: the worker steps that
// turn a download into a picture (the bytes wiped once decoded) and the
// queue that keeps only a few downloads of one screen running at a time.
namespace mynumber {

// At most this many stored-file downloads of one screen run at once.
inline constexpr int kParallelFileDownloads = 3;

// The picture of downloaded bytes; the bytes are wiped. `*empty` is set for
// a download without content (the picture stays null then). Bytes that are
// no picture leave it null and, when `documentIcon` is given, name the icon
// of the document they are (mynumber::documentIconOfContent).
void decodeDownloadedPicture(BinaryData* data, QImage* picture, bool* empty, const char** documentIcon = nullptr);

// Worker thread: the stored attachment `fileId` of the MyNumber store into
// `picture`, or, for a document, its icon's name into `documentIcon`. 0 or
// the download's code; an empty download is 0 with neither.
int downloadMyNumberPicture(QImage* picture, const char** documentIcon, const QString& fileId,
                            ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// Worker thread: the preview picture of a storage file. A preview URL is
// fetched only when it is a server-relative path ("/...") or an https URL of
// a service host; without one (or with one elsewhere) the file's "preview"
// image is downloaded from its area.
int downloadStoragePreview(QImage* picture, const FileData& file, ConnectSettings* connectSettings,
                           ClientData* clientData, const char* sessionId);

// Whether a file's preview URL may be fetched: server-relative, or https on
// a service host.
bool isFetchablePreviewUrl(const QString& url);

// GUI thread: downloads waiting for a free place. A start function launches
// one download; its completion calls finished(), which starts the next.
class DownloadQueue {
public:
    explicit DownloadQueue(int limit = kParallelFileDownloads) : limit_(limit < 1 ? 1 : limit) {}

    void enqueue(std::function<void()> start);
    void finished();
    int running() const { return running_; }
    int waiting() const { return static_cast<int>(waiting_.size()); }

private:
    void startWaiting();

    int limit_;
    int running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace mynumber
}  // namespace tenmori
