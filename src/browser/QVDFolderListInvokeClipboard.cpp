// The clipboard side of the browser: what the system clipboard holds.
//
// So far only whether it holds local files (a file manager's copy); the
// browser's own copy, cut and paste rules come with the clipboard part.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "browser/QVDFolderListInvoke.h"

namespace tenmori {

bool QVDFolderListInvoke::filePathExists() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return true;
    }
    return false;
}

}  // namespace tenmori
