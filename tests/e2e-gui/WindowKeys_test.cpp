// The desktop's dialog keys in the client's windows: Return takes a notice's
// OK and the wizard's 次へ from its name field, Escape closes a notice and
// the windows the browser opens (設定, 履歴), as a user of a Linux desktop
// expects.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "backup/QVDToFolderInputWindowController.h"
#include "core/NoticeData.h"
#include "e2e-gui/RegisteredScreens.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompter.h"
#include "shell/QVDNoticeWindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

TEST(WindowKeys, ReturnAndEscapeInTheClientsWindows) {
    RecordingPrompter prompter;
    ScopedPrompter prompts(prompter);
    RecordingClock clock;
    ScopedClock clocks(clock);
    test::ScreenRegistrations registrations;

    // A window of the browser's: handed over as the browser hands its screens.
    const auto browserScreen = [&](int formId) {
        const ChildScreenFactory* factory = registrations.screens.find(formId);
        std::shared_ptr<QVDExWindowController> screen = factory != nullptr ? factory->make() : nullptr;
        if (screen != nullptr) makeShared<QVDExWindowController>()->setSettingsToWindowController(screen.get());
        return screen;
    };
    const auto notice = [] {
        NoticeData data;
        data.setType('1');
        data.setTitle("定期メンテナンスのお知らせ");
        data.setContents("7月6日に定期メンテナンスを行います。");
        data.setArea("small");
        auto screen = makeShared<QVDNoticeWindowController>();
        screen->setNoticeData(&data);
        return std::shared_ptr<QVDExWindowController>(screen);
    };
    const auto wizardNameStep = [&] {
        auto screen =
            std::dynamic_pointer_cast<QVDToFolderInputWindowController>(registrations.forms.make(kFormToFolderInput));
        return std::shared_ptr<QVDExWindowController>(screen);
    };

    enum class Outcome { Closes, StaysOpen, ClicksNext };
    const struct {
        const char* what;
        std::function<std::shared_ptr<QVDExWindowController>()> make;
        Qt::Key key;
        Outcome outcome;
    } rows[] = {
        {"a notice, Return", notice, Qt::Key_Return, Outcome::Closes},
        {"a notice, Escape", notice, Qt::Key_Escape, Outcome::Closes},
        {"the wizard's name field, Return", wizardNameStep, Qt::Key_Return, Outcome::ClicksNext},
        {"設定, Escape", [&] { return browserScreen(browser::kFormBackupSettings); }, Qt::Key_Escape, Outcome::Closes},
        {"履歴, Escape", [&] { return browserScreen(browser::kFormBackupState); }, Qt::Key_Escape, Outcome::Closes},
        {"the first-run wizard (a window of its own), Escape", wizardNameStep, Qt::Key_Escape, Outcome::StaysOpen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::shared_ptr<QVDExWindowController> screen = row.make();
        ASSERT_NE(screen, nullptr);
        QVDWindow* window = screen->window();
        int nextClicks = 0;
        QWidget* target = window;
        if (auto* wizard = dynamic_cast<QVDToFolderInputWindowController*>(screen.get())) {
            wizard->txtFolderName->setText(QStringLiteral("山田PCバックアップ"));
            // The step's own work is not what is tested: the click is.
            QObject::disconnect(wizard->btnNext, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(wizard->btnNext, &QPushButton::clicked, [&nextClicks] { ++nextClicks; });
            target = wizard->txtFolderName;
        }
        window->show();
        target->setFocus();
        QTest::keyClick(target, row.key);
        switch (row.outcome) {
            case Outcome::Closes:
                EXPECT_TRUE(screen->isClosed());
                EXPECT_FALSE(window->isVisible());
                break;
            case Outcome::StaysOpen:
                EXPECT_FALSE(screen->isClosed());
                EXPECT_TRUE(window->isVisible());
                break;
            case Outcome::ClicksNext:
                EXPECT_EQ(nextClicks, 1);
                break;
        }
        if (!screen->isClosed()) screen->closeSelf();
    }
}

}  // namespace
}  // namespace tenmori
