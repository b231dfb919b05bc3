// An hour's use keeps the style's picture cache flat: once every window of
// the client has been drawn, opening and drawing them all again adds no new
// picture to the cache. Each window of the client is opened, drawn as a
// person sees it and closed, in cycles, as a working day opens and closes
// them; the style's pictures are counted by their keys (common/StylePictureKeys.h).
#include <gtest/gtest.h>

#include <QImage>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/EventWait.h"
#include "common/StylePictureKeys.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "e2e-gui/RegisteredScreens.h"
#include "shell/QVDNoticeWindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

// The notices a day brings: a usage notice, a service notice, a share.
std::vector<NoticeData> daysNotices() {
    NoticeData usage;
    usage.setType('1');
    usage.setArea("large");
    usage.setThreshold(80);
    usage.setNext(true);
    usage.setTitle("空き容量が少なくなってきました");
    usage.setPlanName("スタンダード 100GB");
    usage.setCapacity("100GB");
    usage.setUsedCapacity("85GB");
    usage.setUsedRate(85);
    usage.setMyUsedCapacity("60GB");
    usage.setMyUsedRate(60);
    usage.setOtherUsedCapacity("25GB");
    usage.setOtherUsedRate(25);
    NoticeData service;
    service.setType('2');
    service.setArea("small");
    service.setTitle("システムメンテナンスのお知らせ");
    service.setContents("下記の日程でシステムメンテナンスを実施いたします。");
    NoticeData shared;
    shared.setType('3');
    shared.setArea("large");
    shared.setTitle("2024年度 見積書一式");
    shared.setUrl("https://www.example/share/1");
    shared.setShareName("山田");
    shared.setContents("ご確認ください。");
    shared.setShareStartDate("20240201093015");
    shared.setShareEndDate("20240301093015");
    shared.setShareCreateDate("20240131174501");
    return {usage, service, shared};
}

// Opens, draws and closes every window of the client once: the screens of
// every table (the browser, the MyNumber screens, the dialogs...) and the
// notices. Returns how many were drawn.
int drawEveryWindowOnce(test::ScreenRegistrations& registrations, test::StylePictureKeys& style) {
    int drawn = 0;
    const auto draw = [&](const std::string& name, QVDWindowController& controller) {
        style.setScene(name);
        QVDWindow* window = controller.window();
        const QImage picture = window->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        ++drawn;
        controller.closeSelf();
        test::settleEvents();
    };
    // (The terms of use are a page the style does not draw.)
    registrations.forEachWindowScreen(draw);
    LoginData login;
    login.setLoginId("yamada");
    int notices = 0;
    for (const NoticeData& notice : daysNotices()) {
        auto controller = makeShared<QVDNoticeWindowController>();
        controller->setNoticeData(&notice);
        controller->setLoginData(&login);
        controller->showSelf();
        test::settleEvents();
        controller->releaseClosedEvent();
        draw("notice " + std::to_string(++notices), *controller);
    }
    return drawn;
}

TEST(StyleCache, WindowsOpenedAgainAddNoPicturesToTheStyleCache) {
    const test::ScreenSeams seams;
    const test::ScopedStylePictureKeys style;
    test::ScreenRegistrations registrations;

    // The first cycles draw what an hour's use needs; later ones may only
    // find it again.
    constexpr int kWarmUpCycles = 2;
    constexpr int kMeasuredCycles = 3;
    int windows = 0;
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) windows = drawEveryWindowOnce(registrations, *style);
    const auto warm = style->keys();
    const size_t warmBytes = style->keyBytes();
    for (int cycle = 0; cycle < kMeasuredCycles; ++cycle) drawEveryWindowOnce(registrations, *style);

    std::ostringstream added;
    for (const auto& [key, drawnBy] : style->keys()) {
        if (warm.count(key) == 0) added << "  " << drawnBy << "\n";
    }
    const size_t newKeys = style->keys().size() - warm.size();
    std::cout << "[ cache    ] " << windows << " windows a cycle; " << warm.size() << " pictures (" << warmBytes
              << " bytes of keys) after " << kWarmUpCycles << " cycles; " << newKeys << " more ("
              << style->keyBytes() - warmBytes << " bytes) in the next " << kMeasuredCycles << "\n";
    EXPECT_GT(windows, 60);
    EXPECT_GT(warm.size(), 0u) << "the style drew no cached picture: the count measures nothing";
    EXPECT_EQ(newKeys, 0u) << "pictures drawn anew by:\n" << added.str();
}

}  // namespace
}  // namespace tenmori
