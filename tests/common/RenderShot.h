#pragma once

// The picture of a window for a person to look at: grabbed, checked and
// saved as <name>.png in the test program's shot folder (TENMORI_UI_SHOT_DIR,
// which the suites that render define).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace tenmori::test {

inline QImage renderShot(QWidget* window, const char* name) {
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shot.isNull()) << name;
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/") + QString::fromUtf8(name) + QStringLiteral(".png")))
        << name;
    return shot;
}

}  // namespace tenmori::test
