#pragma once

// What the tests of the browser's file windows share: a logged-in account on
// the stand-in, the shared records a window is handed, the recording
// prompter, page pictures, and the end of a window whose worker may still run.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "browser/EngineFixture.h"
#include "common/EventWait.h"
#include "platform/ui/Prompter.h"
#include "ui/ObjectLifetime.h"

namespace tenmori::test {

class DialogFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        installed_ = std::make_unique<ScopedPrompter>(prompter);
        forceLogout_ = false;
    }
    void TearDown() override { installed_.reset(); }

    // A window with the records the browser would hand it.
    template <class Window>
    std::shared_ptr<Window> makeWindow() {
        auto window = makeShared<Window>();
        window->setConnectSettings(&settings_);
        window->setClientData(&client_);
        window->setLoginData(&login_);
        window->setForceLogout(&forceLogout_);
        return window;
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Closes the window when it is open, lets go of it and waits until its
    // worker has let go of it too: nothing of it outlives the test.
    template <class Window>
    static void finish(std::shared_ptr<Window>& window) {
        if (window == nullptr) return;
        std::weak_ptr<Window> watch = window;
        if (!window->isClosed()) window->closeSelf(false);
        window.reset();
        EXPECT_TRUE(test::spinUntil([&] {
            flushDeletes();
            return watch.expired();
        }));
    }

    // A page picture: a colour of its own, its number written on it.
    static QColor pageColour(int page) { return QColor::fromHsv((page * 37) % 360, 160, 220); }
    static QImage pageImage(int page, QSize size = QSize(210, 297)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(pageColour(page));
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(std::max(6, size.height() / 4));
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(page));
        return image;
    }
    static std::string pngOf(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }
    // The stored file `fileId` gets `pages` page pictures.
    static void givePages(const std::string& fileId, int pages, QSize size = QSize(210, 297)) {
        std::vector<std::string> images;
        for (int page = 1; page <= pages; ++page) images.push_back(pngOf(pageImage(page, size)));
        svc().withState([&](fake::ServiceState& s) {
            s.office.previewImages[fileId] = images;
            return 0;
        });
    }

    // The colour a widget shows halfway across, a quarter down (above a
    // page picture's number).
    static QRgb middleColour(QWidget* widget) {
        const QImage image = widget->grab().toImage();
        return image.pixel(image.width() / 2, image.height() / 4);
    }
    static QRgb pageRgb(int page) { return pageColour(page).rgb(); }

    // Renders a window into the shots folder; the test fails when it cannot.
    static void render(QWidget* window, const std::string& name) {
        std::filesystem::create_directories(TENMORI_UI_SHOT_DIR);
        const QPixmap shot = window->grab();
        ASSERT_FALSE(shot.isNull()) << name;
        ASSERT_TRUE(shot.save(QString::fromStdString(std::string(TENMORI_UI_SHOT_DIR) + "/" + name + ".png"))) << name;
    }

    RecordingPrompter prompter;
    std::atomic<bool> forceLogout_{false};

private:
    std::unique_ptr<ScopedPrompter> installed_;
};

}  // namespace tenmori::test
