#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <string>

#include "BrowserTestSupport.h"  // renderShot
#include "common/EventWait.h"

namespace tenmori::test {

// Types the text into a widget key by key, any character (QTest's key clicks
// take ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &release);
        i += length - 1;
    }
}

// True when the two pictures have the same pixels (both null counts as same).
inline bool samePicture(const QPixmap& a, const QPixmap& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace tenmori::test
