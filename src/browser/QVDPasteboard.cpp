#include "browser/QVDPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tenmori {

namespace {

// GNOME's form: the first line says "copy" or "cut", each further line is
// a URL.
QList<QUrl> gnomeCopiedFiles(const QByteArray& data) {
    QList<QUrl> urls;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty()) urls.append(QUrl::fromEncoded(line));
    }
    return urls;
}

}  // namespace

std::optional<QList<QUrl>> QVDPasteboard::getFileUrlList() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return std::nullopt;
    QList<QUrl> urls;
    if (data->hasUrls()) {
        urls = data->urls();
    } else if (data->hasFormat(kGnomeCopiedFilesType)) {
        urls = gnomeCopiedFiles(data->data(kGnomeCopiedFilesType));
    }
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isValid() && url.isLocalFile()) files.append(url);
    }
    if (files.isEmpty()) return std::nullopt;
    return files;
}

bool QVDPasteboard::filePathExists() { return getFileUrlList().has_value(); }

std::optional<std::vector<std::string>> QVDPasteboard::getFilePathListWithDecodeFlg(bool decode) {
    const std::optional<QList<QUrl>> urls = getFileUrlList();
    if (!urls.has_value()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : *urls) {
        const QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
        QString text = decode ? QUrl::fromPercentEncoding(encoded) : QString::fromLatin1(encoded);
        if (text.startsWith(QStringLiteral("file://"))) text.remove(0, 7);
        if (text.endsWith(QLatin1Char('/'))) text.chop(1);
        paths.push_back(text.toStdString());
    }
    return paths;
}

void QVDPasteboard::clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace tenmori
