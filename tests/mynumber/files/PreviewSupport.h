#pragma once

// What the paged preview and file detail tests share: stored files whose
// preview pages or images are pictures of a colour per page.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

namespace tenmori::test {

// The colour of page `page`'s picture.
inline QRgb previewPageRgb(int page) { return QColor::fromHsv((page * 37) % 360, 160, 220).rgb(); }

// A PNG of page `page`: its colour with its number drawn in the middle.
inline std::string previewPagePng(int page, QSize size = QSize(210, 297)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(previewPageRgb(page));
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(std::max(6, size.height() / 4));
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(page));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The storage file `fileId` gets `pages` preview pages.
inline void givePreviewPages(fake::FakeService& service, const std::string& fileId, int pages) {
    std::vector<std::string> images;
    for (int page = 1; page <= pages; ++page) images.push_back(previewPagePng(page));
    service.withState([&](fake::ServiceState& s) {
        s.office.previewImages[fileId] = images;
        return 0;
    });
}

// A fault answering with `status` and, when given, the service's error code.
inline fake::Fault previewStatusFault(int status, int errorCode = -1) {
    fake::Fault fault;
    fault.status = status;
    fault.errorCode = errorCode;
    return fault;
}

}  // namespace tenmori::test
