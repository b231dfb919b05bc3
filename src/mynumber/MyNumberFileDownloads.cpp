/*
 * Fetches attachment pictures and limits how many fetches run together. Both download functions
 * fill a BinaryData, return a failing code before anything is decoded, and otherwise share
 * decodeDownloadedPicture. DownloadQueue knows nothing of them: it counts the start functions it
 * has called and relies on one finished() call for each. It has no lock, so its calls must stay on
 * one thread.
 */
#include "mynumber/MyNumberFileDownloads.h"

#include <QUrl>
#include <string>
#include <string_view>

#include "api/ApiMyNumber.h"
#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "mynumber/MyNumberAttachments.h"

namespace tenmori::mynumber {

void decodeDownloadedPicture(BinaryData* data, QImage* picture, bool* empty, const char** documentIcon) {
    const auto size = static_cast<size_t>(data->getSize());
    std::string bytes;
    data->exchangeBinary(&bytes);
    *empty = size == 0 || bytes.size() < size;
    // Only the first `size` bytes are decoded, as the buffer may be longer. A shorter one counts
    // as empty: 80 bytes for a size of 100 never reach the decoder.
    if (!*empty) picture->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(size));
    if (!*empty && picture->isNull() && documentIcon != nullptr) {
        *documentIcon = documentIconOfContent(std::string_view(bytes.data(), size));
    }
    // There is no early return above, so the bytes are wiped on success and on failed decoding
    // alike; keep it that way.
    wipeString(bytes);
}

int downloadMyNumberPicture(QImage* picture, const char** documentIcon, const QString& fileId,
                            ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    BinaryData data;
    const std::string id = fileId.toStdString();
    const int code = api::downloadMyNumberFile(&data, id.c_str(), connectSettings, clientData, sessionId);
    if (code != kOk) return code;
    bool empty = true;
    // The empty flag is dropped, so the caller recognises an empty download by the null picture
    // and the icon left unset.
    decodeDownloadedPicture(&data, picture, &empty, documentIcon);
    return kOk;
}

bool isFetchablePreviewUrl(const QString& url) {
    // A leading "//" names another host rather than a path on the server, so it is refused.
    if (url.startsWith(QLatin1Char('/'))) return !url.startsWith(QStringLiteral("//"));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https") || parsed.host().isEmpty() ||
        !parsed.userInfo().isEmpty()) {
        return false;
    }
    std::string hostPort = parsed.host(QUrl::FullyEncoded).toStdString();
    if (parsed.port() != -1) {
        hostPort.push_back(':');
        hostPort += std::to_string(parsed.port());
    }
    return getServiceConfig().isServiceHost(hostPort);
}

int downloadStoragePreview(QImage* picture, const FileData& file, ConnectSettings* connectSettings,
                           ClientData* clientData, const char* sessionId) {
    BinaryData data;
    const QString previewUrl = QString::fromUtf8(file.getPreviewUrl());
    int code = kOk;
    // A URL that may not be fetched is no error; the file is then downloaded by its id below.
    if (!previewUrl.isEmpty() && isFetchablePreviewUrl(previewUrl)) {
        std::string fullUrl;
        code = api::makeDownloadUrl(&fullUrl, connectSettings, previewUrl.toUtf8().constData());
        if (code == kOk) code = api::getBinary(&data, connectSettings, clientData, fullUrl.c_str());
    } else if (file.isSecuritySpace()) {
        code = api::downloadSecuritybackupFile(&data, connectSettings, clientData, sessionId, 0, 0, file.getFileId(),
                                               "preview", nullptr);
    } else {
        code = api::download(&data, connectSettings, clientData, sessionId, 0, 0, file.getFileId(), "preview", 0);
    }
    if (code != kOk) return code;
    bool empty = true;
    decodeDownloadedPicture(&data, picture, &empty);
    return kOk;
}

void DownloadQueue::enqueue(std::function<void()> start) {
    waiting_.push_back(std::move(start));
    startWaiting();
}

void DownloadQueue::finished() {
    // The guard keeps an extra call from making the count negative, which would let more than the
    // limit run.
    if (running_ > 0) --running_;
    startWaiting();
}

void DownloadQueue::startWaiting() {
    while (running_ < limit_ && !waiting_.empty()) {
        std::function<void()> start = std::move(waiting_.front());
        waiting_.pop_front();
        // The entry is removed and counted before it starts, so a start function that calls back
        // into the queue finds it consistent. With a limit of 3 and five entries, three start and
        // two wait.
        ++running_;
        start();
    }
}

}  // namespace tenmori::mynumber
