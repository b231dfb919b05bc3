// The auto-delete mail-notice settings against the stand-in, with recipient
// screens that hand back what each test gives them.
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTimer>

#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/QVDZARN0200WindowController.h"
#include "autodelete/RecipientScreens.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"

namespace tenmori {
namespace {

QVariantMap recipient(const char* name, const char* email) {
    return {{QStringLiteral("userName"), QString::fromUtf8(name)}, {QStringLiteral("email"), QString::fromUtf8(email)}};
}

// A recipient screen that closes itself as soon as it runs modal, handing
// back the entries the test set.
class AnsweringRecipients : public test::RecordingChild, public RecipientScreen {
public:
    AnsweringRecipients(int form, test::ScreenLog* log) : RecordingChild(form, 0, log) {}
    void showSelf() override {
        RecordingChild::showSelf();
        QTimer::singleShot(1, this, [this] { finish(false, closeWith); });
    }
    void setRegisteredList(const QVariantList& list) override {
        if (onRegistered) onRegistered(list);
    }
    QVariantList checkedList() const override { return checked; }
    QVariantMap entryData() const override { return entry; }
    QVariantMap fromZARN0220() const override { return registeredEntry; }

    int closeWith = autodelete::kFormMailNotice;
    std::function<void(const QVariantList&)> onRegistered;
    QVariantList checked;
    QVariantMap entry;
    QVariantMap registeredEntry;
};

class AutoDeleteMailNoticeTest : public test::AutoDeleteFixture {
protected:
    void TearDown() override {
        autoDeleteScreens() = FormFactories();
        AutoDeleteFixture::TearDown();
    }

    static void serviceHolds(const char* notification, const std::vector<std::pair<std::string, std::string>>& users) {
        svc().withState([&](fake::ServiceState& s) {
            s.autoDelete.notification = notification;
            s.autoDelete.recipients.clear();
            for (const auto& [name, email] : users) s.autoDelete.recipients.emplace_back(email, name);
            return 0;
        });
    }
    static std::vector<std::string> storedEmails() {
        return svc().withState([](fake::ServiceState& s) {
            std::vector<std::string> emails;
            for (const auto& [email, name] : s.autoDelete.recipients) emails.push_back(email);
            return emails;
        });
    }
    static std::vector<std::string> shownEmails(const QVDZARN0200WindowController& screen) {
        std::vector<std::string> emails;
        for (const QVariant& entry : screen.recipients()) {
            emails.push_back(entry.toMap().value(QStringLiteral("email")).toString().toStdString());
        }
        return emails;
    }

    // The settings opened as the browser's menu item does, shown and loaded;
    // the recipient screens answer with what `typed` and `picked` hold.
    std::shared_ptr<QVDZARN0200WindowController> openNotice(test::LoggedInClient& client) {
        autoDeleteScreens() = FormFactories();
        registerAutoDeleteScreens(autoDeleteScreens());
        autoDeleteScreens().set(autodelete::kScreenRecipientInput, [this] {
            auto screen = makeShared<AnsweringRecipients>(autodelete::kScreenRecipientInput, &log);
            screen->entry = typed;
            screen->onRegistered = [this](const QVariantList& list) { handedToInput = static_cast<int>(list.size()); };
            return screen;
        });
        autoDeleteScreens().set(autodelete::kScreenRecipientPicker, [this] {
            auto screen = makeShared<AnsweringRecipients>(autodelete::kScreenRecipientPicker, &log);
            screen->checked = picked;
            screen->onRegistered = [this](const QVariantList& list) { handedToPicker = static_cast<int>(list.size()); };
            return screen;
        });
        auto screen = std::dynamic_pointer_cast<QVDZARN0200WindowController>(
            autoDeleteScreens().make(autodelete::kFormMailNotice));
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        client.browser()->setSettingsToWindowController(screen.get());
        screen->showSelf();
        EXPECT_TRUE(test::spinUntil([&] { return !screen->isLoadBusy(); }));
        return screen;
    }

    // Lets the closed events of a modal child run (they follow its modal
    // run a moment later).
    static void childClosed() {
        QElapsedTimer waited;
        waited.start();
        test::spinUntil([&] { return waited.elapsed() > 100; });
    }
    // Types an entry through the typing screen.
    void type(QVDZARN0200WindowController& screen, const char* name, const char* email) {
        typed = recipient(name, email);
        ASSERT_TRUE(screen.btnInput->isEnabled());
        screen.btnInput->click();
        childClosed();
    }

    test::ScreenLog log;
    QVariantMap typed;
    QVariantList picked;
    int handedToPicker = -1;
    int handedToInput = -1;
};

TEST_F(AutoDeleteMailNoticeTest, RecipientsAreAddedOnceAndSentInTheirOrder) {
    serviceHolds("1", {});
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto screen = openNotice(*client);
    ASSERT_NE(screen, nullptr);
    // On without recipients: Set waits for one.
    EXPECT_TRUE(screen->isNoticeOn());
    EXPECT_FALSE(screen->btnSet->isEnabled());
    EXPECT_TRUE(screen->btnInput->isEnabled());
    EXPECT_FALSE(screen->btnDelete->isEnabled());

    type(*screen, "加藤", "kato@example.jp");
    EXPECT_TRUE(screen->btnSet->isEnabled());
    // The same address: the typing screen is handed the list, to say that
    // it is listed; one handed back all the same is dropped.
    type(*screen, "加藤（別）", "kato@example.jp");
    EXPECT_EQ(handedToInput, 1);
    type(*screen, "加藤", "KATO@example.jp");  // another address by its letters
    EXPECT_EQ(shownEmails(*screen), (std::vector<std::string>{"kato@example.jp", "KATO@example.jp"}));

    // Ticked in the address book: the last tick of an address wins, one
    // already listed is passed over, the order of the ticks stays.
    picked = {recipient("森", "mori@example.jp"), recipient("加藤", "kato@example.jp"),
              recipient("林", "hayashi@example.jp"), recipient("森 一郎", "mori@example.jp")};
    screen->btnFromAddressBook->click();
    EXPECT_EQ(handedToPicker, 2);
    childClosed();
    EXPECT_EQ(shownEmails(*screen), (std::vector<std::string>{"kato@example.jp", "KATO@example.jp",
                                                              "hayashi@example.jp", "mori@example.jp"}));
    EXPECT_EQ(screen->recipients().back().toMap().value("userName").toString(), QStringLiteral("森 一郎"));
    // Five: no more may be added.
    type(*screen, "西", "nishi@example.jp");
    EXPECT_FALSE(screen->btnInput->isEnabled());
    EXPECT_FALSE(screen->btnFromAddressBook->isEnabled());
    EXPECT_TRUE(client->prompter.codes().empty());

    screen->btnSet->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    EXPECT_EQ(screen->getOpenFormId(), 87);
    // The service gets them as they were shown.
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"kato@example.jp", "KATO@example.jp", "hayashi@example.jp",
                                                        "mori@example.jp", "nishi@example.jp"}));
    const std::vector<std::string> bodies = bodiesOf("POST", "/service/qvd/auto_delete/mail");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies.front().rfind("notification=1&address[]=", 0), 0u) << bodies.front();
}

TEST_F(AutoDeleteMailNoticeTest, MarkedRowsStayMarkedAcrossARedraw) {
    serviceHolds("0", {{"加藤", "kato@example.jp"}, {"森", "mori@example.jp"}, {"林", "hayashi@example.jp"}});
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto screen = openNotice(*client);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isNoticeOn());
    // Off: the recipients may still be sent, nothing may be added.
    EXPECT_TRUE(screen->btnSet->isEnabled());
    EXPECT_FALSE(screen->btnInput->isEnabled());
    const QColor marked(255, 234, 234);

    // A row clicked twice: marked, then not.
    screen->didClick(screen->rowLabel(1, 1));
    EXPECT_EQ(screen->rowPanel(1)->backgroundColor(), marked);
    EXPECT_TRUE(screen->btnDelete->isEnabled());
    screen->didClick(screen->rowLabel(1, 0));
    EXPECT_EQ(screen->rowPanel(1)->backgroundColor(), QColor(Qt::white));
    EXPECT_FALSE(screen->btnDelete->isEnabled());

    // Marked, then a recipient is added: the row is still drawn marked, and
    // Delete removes that one alone.
    screen->didClick(screen->rowLabel(0, 0));
    screen->rdoMailNoticeOn->click();
    type(*screen, "西", "nishi@example.jp");
    ASSERT_EQ(screen->recipients().size(), 4);
    EXPECT_EQ(screen->rowPanel(0)->backgroundColor(), marked);
    EXPECT_EQ(screen->rowPanel(1)->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(screen->rowPanel(2)->backgroundColor(), QColor(238, 247, 248));
    test::settleEvents();
    test::renderShot(screen->window(), "QVDZARN0200Window-marked");
    screen->btnDelete->click();
    EXPECT_EQ(shownEmails(*screen),
              (std::vector<std::string>{"mori@example.jp", "hayashi@example.jp", "nishi@example.jp"}));
    EXPECT_FALSE(screen->btnDelete->isEnabled());

    // Off again: sent with the flag "0" and the recipients.
    screen->rdoMailNoticeOff->click();
    screen->btnSet->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    EXPECT_EQ(svc().withState([](fake::ServiceState& s) { return s.autoDelete.notification; }), "0");
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"mori@example.jp", "hayashi@example.jp", "nishi@example.jp"}));
}

// A list saved as it stands comes back in the same order: the request names
// the recipients from the first shown to the last.
TEST_F(AutoDeleteMailNoticeTest, ASavedListKeepsItsOrder) {
    using Users = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* notification;
        Users users;
        const char* body;
    } cases[] = {
        {"1",
         {{"佐藤", "sato@example.jp"}, {"鈴木", "suzuki@example.jp"}, {"試験", "test@example.jp"}},
         "notification=1&address[]=sato%40example.jp,%E4%BD%90%E8%97%A4"
         "&address[]=suzuki%40example.jp,%E9%88%B4%E6%9C%A8&address[]=test%40example.jp,%E8%A9%A6%E9%A8%93"},
        // Off: the recipients go with it, in their order.
        {"0",
         {{"Ueda", "ueda@example.jp"},
          {"Abe", "abe@example.jp"},
          {"Mori", "mori@example.jp"},
          {"Ito", "ito@example.jp"},
          {"Kato", "kato@example.jp"}},
         "notification=0&address[]=ueda%40example.jp,Ueda&address[]=abe%40example.jp,Abe"
         "&address[]=mori%40example.jp,Mori&address[]=ito%40example.jp,Ito&address[]=kato%40example.jp,Kato"},
        {"1",
         {{"加藤 一郎", "kato@example.jp"}, {"加藤 一郎", "KATO@example.jp"}},
         "notification=1&address[]=kato%40example.jp,%E5%8A%A0%E8%97%A4%20%E4%B8%80%E9%83%8E"
         "&address[]=KATO%40example.jp,%E5%8A%A0%E8%97%A4%20%E4%B8%80%E9%83%8E"},
    };
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto shown = [](const QVDZARN0200WindowController& screen) {
        Users users;
        for (const QVariant& entry : screen.recipients()) {
            const QVariantMap map = entry.toMap();
            users.emplace_back(map.value(QStringLiteral("userName")).toString().toStdString(),
                               map.value(QStringLiteral("email")).toString().toStdString());
        }
        return users;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        serviceHolds(c.notification, c.users);
        const auto screen = openNotice(*client);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(shown(*screen), c.users);
        ASSERT_TRUE(screen->btnSet->isEnabled());
        screen->btnSet->click();
        ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
        EXPECT_EQ(screen->getOpenFormId(), 87);
        const std::vector<std::string> bodies = bodiesOf("POST", "/service/qvd/auto_delete/mail");
        ASSERT_FALSE(bodies.empty());
        EXPECT_EQ(bodies.back(), c.body);

        const auto reopened = openNotice(*client);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(shown(*reopened), c.users);
        EXPECT_EQ(reopened->isNoticeOn(), std::string(c.notification) == "1");
        reopened->btnCancel->click();
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// A load that failed leaves Set disabled whichever way the notice is
// switched: a click must not replace the stored recipients with an empty
// list.
TEST_F(AutoDeleteMailNoticeTest, AFailedLoadLeavesSetDisabled) {
    serviceHolds("1", {{"加藤", "kato@example.jp"}, {"森", "mori@example.jp"}});
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    fake::Fault refused;
    refused.status = 500;
    svc().injectFault("/service/qvd/auto_delete/mail/user/list", 1, refused);
    const auto screen = openNotice(*client);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(client->prompter.count(), 1);
    EXPECT_FALSE(screen->isClosed());
    EXPECT_TRUE(screen->recipients().isEmpty());
    EXPECT_FALSE(screen->isNoticeOn());
    for (QRadioButton* choice : {screen->rdoMailNoticeOff, screen->rdoMailNoticeOn, screen->rdoMailNoticeOff}) {
        choice->click();
        EXPECT_FALSE(screen->btnSet->isEnabled());
        screen->btnSet_Click();
        EXPECT_FALSE(screen->isSetBusy());
        // A save that started all the same ends before the test looks.
        ASSERT_TRUE(test::spinUntil([&] { return !screen->isSetBusy(); }));
    }
    test::settleEvents();
    EXPECT_EQ(countOf("POST", "/service/qvd/auto_delete/mail"), 0);
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"kato@example.jp", "mori@example.jp"}));
    screen->btnCancel->click();
    EXPECT_TRUE(screen->isClosed());
}

TEST_F(AutoDeleteMailNoticeTest, AFailedSaveKeepsTheListAndLongTextsAreCutInTheirTips) {
    const std::string longName(1200, 'n');
    serviceHolds("1", {{longName, "kato@example.jp"}});
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto screen = openNotice(*client);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->rowLabel(0, 0)->toolTip(), QString(1000, QLatin1Char('n')) + QStringLiteral("…"));
    EXPECT_EQ(screen->rowLabel(0, 1)->toolTip(), QStringLiteral("kato@example.jp"));
    fake::Fault refused;
    refused.status = 500;
    svc().injectFault("/service/qvd/auto_delete/mail", 10, refused);
    screen->btnSet->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isSetBusy() && client->prompter.count() > 0; }));
    EXPECT_FALSE(screen->isClosed());
    EXPECT_EQ(screen->recipients().size(), 1);
    screen->btnCancel->click();
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(screen->getOpenFormId(), 0);
}

}  // namespace
}  // namespace tenmori
