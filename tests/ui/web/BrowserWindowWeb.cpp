// The browser window of the client, with a real web engine under the
// offscreen platform. Pages are local (setHtml / data written to a file is
// not https), so the window is opened on an https address that is never
// fetched and then given its page directly.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "common/TestEnv.h"
#include "common/WebEngineProgram.h"
#include "core/Log.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindowController.h"
#include "ui/web/QVDBrowserWindow.h"

using namespace tenmori;

namespace {

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(BrowserWindow, LaunchRefusesAnythingButHttps) {
    auto screen = makeShared<QVDWindowController>();
    struct Case {
        const char* url;
    } cases[] = {{"http://example.invalid/edit"}, {"file:///etc/passwd"}, {"javascript:alert(1)"}, {""}, {"https://"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        int result = -1;
        qint64 pid = 77;
        auto browser = screen->launchSafari(&result, &pid, c.url);
        EXPECT_EQ(browser, nullptr);
        EXPECT_EQ(result, 1202);
        EXPECT_EQ(pid, 77);  // left untouched on failure
    }
    const std::string log = test::readWholeFile(test::dataFolder() + "/QVD.log");
    EXPECT_NE(log.find("ブラウザの起動に失敗しました。"), std::string::npos);
    flushDeletes();
}

TEST(BrowserWindow, OpensAWindowThatShowsAPageAndReportsItsClosing) {
    auto screen = makeShared<QVDWindowController>();
    int result = -1;
    qint64 first = 0;
    qint64 second = 0;
    // .invalid never resolves: nothing leaves the machine.
    auto browser = screen->launchSafari(&result, &first, "https://office.invalid/edit?id=1");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(browser->windowCount(), 1);
    EXPECT_TRUE(browser->view()->isVisible());

    auto other = screen->launchSafari(&result, &second, "https://office.invalid/edit?id=2");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first, second);

    // The engine loads a page and runs its script.
    auto* view = qobject_cast<QWebEngineView*>(browser->view());
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->setHtml(QStringLiteral("<html><head><title>edit</title></head></html>"));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == "edit"; }, 10000));

    // A page closing itself closes the window; the other window stays.
    QSignalSpy closed(browser.get(), &QVDBrowserWindow::closed);
    view->page()->runJavaScript(QStringLiteral("window.close()"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->windowCount() == 0; }, 10000));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(other->windowCount(), 1);

    other->terminate();
    EXPECT_EQ(other->windowCount(), 0);
    other->terminate();  // closing again reports nothing new
    browser.reset();
    other.reset();
    flushDeletes();
}

}  // namespace
