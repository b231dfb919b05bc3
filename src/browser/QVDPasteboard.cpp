/*
 * Reads the files that a file manager put on the system clipboard and turns their URLs into local
 * paths. A plain URL list is preferred and GNOME's form is the fallback; URLs from both go through
 * localPathOf. The existence check, the URL list and the path list therefore agree on what counts
 * as a file, and a list that is returned holds at least one entry.
 */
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
        // Whether a URL passes does not depend on the decode flag, so the value given here is
        // free.
        if (localPathOf(url, true).has_value()) files.append(url);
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
        if (std::optional<std::string> path = localPathOf(url, decode)) paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<std::string> QVDPasteboard::localPathOf(const QUrl& url, bool decode) {
    if (!url.isValid() || url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // Another machine's share, or a text that only starts like a file URL,
    // would name a different local file.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString decoded = url.path(QUrl::FullyDecoded);
    // The decoded form is tested in both modes, so an escaped NUL (%00) is refused even when the
    // encoded path is returned.
    if (!decoded.startsWith(QLatin1Char('/')) || decoded.contains(QChar(u'\0'))) return std::nullopt;
    QString path = decode ? decoded : url.path(QUrl::FullyEncoded);
    // The size test keeps the root "/" whole; "/home/a/" becomes "/home/a".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.toStdString();
}

void QVDPasteboard::clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace tenmori
