// The recipient screens of the mail notice against the stand-in's address
// book: the typed entry, the address-book picker and the registration of an
// address, alone and from the mail-notice settings.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include "autodelete/AddressRowModel.h"
#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/QVDZARN0200WindowController.h"
#include "autodelete/QVDZARN0210WindowController.h"
#include "autodelete/QVDZARN0220WindowController.h"
#include "autodelete/QVDZARN0230WindowController.h"
#include "autodelete/RecipientRules.h"
#include "common/RenderShot.h"
#include "ui/QVDButton.h"
#include "ui/QVDGroupComboBox.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using autodelete::kRecipientEmail;
using autodelete::kRecipientName;

// The group path below begins with this same text, so request paths are compared whole, and faults
// meant for the address book alone are injected with a closing "$". The list is read from this
// path with GET and an address is registered on it with POST, so the tests tell the two apart by
// method.
const std::string kAdrPath = "/service/qvd/adr";
const std::string kAdrGroupPath = "/service/qvd/adrgroup";

// Takes an item of a recipient list as well as the map a screen returns, since a QVariantMap
// converts to QVariant. A missing key gives an empty text rather than a failure.
QString nameOfEntry(const QVariant& entry) { return entry.toMap().value(kRecipientName).toString(); }
QString emailOfEntry(const QVariant& entry) { return entry.toMap().value(kRecipientEmail).toString(); }

// Gives each test one logged-in client and the factory table filled by the library, and keeps hold
// of the screens opened through open(). A test can therefore read what a screen hands back after
// it has closed, and TearDown can close those left open when a test ends early.
class AutoDeleteRecipientsTest : public test::AutoDeleteFixture {
protected:
    // The factory table outlives a single test, so it is emptied before the library's screens are
    // registered in it. The client comes last; the helpers below use client_ without a null check.
    void SetUp() override {
        AutoDeleteFixture::SetUp();
        autoDeleteScreens() = FormFactories();
        registerAutoDeleteScreens(autoDeleteScreens());
        ASSERT_NO_FATAL_FAILURE(startClient(&client_));
    }
    // The order matters: screens are closed and released while the client whose browser gave them
    // their settings still exists, then the client goes, then the table, and the base fixture
    // last.
    void TearDown() override {
        for (const auto& screen : screens_) {
            if (!screen->isClosed()) screen->closeSelf();
        }
        screens_.clear();
        client_.reset();
        autoDeleteScreens() = FormFactories();
        AutoDeleteFixture::TearDown();
    }

    // A screen of the library's table, given the shared records and shown.
    template <class Screen>
    std::shared_ptr<Screen> open(int form, const std::function<void(Screen&)>& before = {}) {
        // The cast gives null when the table makes nothing for the form or a screen of another
        // class. Google Test's ASSERT macros need a void function, so the failure is recorded with
        // EXPECT and null is returned for the caller to check.
        auto screen = std::dynamic_pointer_cast<Screen>(autoDeleteScreens().make(form));
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        screens_.push_back(screen);
        client_->browser()->setSettingsToWindowController(screen.get());
        // Runs ahead of showSelf(), so lists handed over here are in place before the screen is
        // shown and starts its work.
        if (before) before(*screen);
        screen->showSelf();
        return screen;
    }
    // Returns once the first load has ended, so a test may read rows and group entries at once. A
    // null picker or a load that does not end is recorded as a failure here, but the pointer is
    // still returned, so callers check it for null.
    std::shared_ptr<QVDZARN0210WindowController> openPicker(const QVariantList& registered = {}) {
        auto picker = open<QVDZARN0210WindowController>(
            autodelete::kScreenRecipientPicker,
            [&](QVDZARN0210WindowController& screen) { screen.setRegisteredList(registered); });
        EXPECT_TRUE(picker != nullptr && test::spinUntil([&] { return !picker->isLoading(); }));
        return picker;
    }
    // The screen gets the caller's own list object, not a copy, which lets a test see the groups
    // the screen adds to it. Without an argument each call makes a new empty list, so nothing is
    // shared between screens by accident.
    std::shared_ptr<QVDZARN0220WindowController> openRegistration(
        const std::shared_ptr<QVariantList>& groups = std::make_shared<QVariantList>()) {
        return open<QVDZARN0220WindowController>(
            autodelete::kScreenAddressRegistration,
            [&](QVDZARN0220WindowController& screen) { screen.setRegistGroupList(groups); });
    }

    // The query of every address-list request, in order.
    static std::vector<std::string> listQueries() {
        // Registrations go to the same path by POST and are left out. Nothing is cleared here, so
        // the last element is the newest query and the size tells whether a step asked again.
        std::vector<std::string> queries;
        for (const auto& request : svc().requests()) {
            if (request.method == "GET" && request.path == kAdrPath) queries.push_back(request.query);
        }
        return queries;
    }
    // The rows shown: "name|email" ("" for a name under the entry's first row).
    static std::vector<std::string> shownRows(const QVDZARN0210WindowController& picker) {
        std::vector<std::string> rows;
        const AddressRowModel* model = picker.addressModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            rows.push_back(model->index(r, AddressRowModel::kColumnName).data().toString().toStdString() + "|" +
                           model->index(r, AddressRowModel::kColumnAddress).data().toString().toStdString());
        }
        return rows;
    }
    // Searches just the rows loaded at the moment, so an address narrowed away by a tab or group
    // gives -1. The comparison heeds upper and lower case.
    static int rowOfEmail(const QVDZARN0210WindowController& picker, const char* email) {
        const AddressRowModel* model = picker.addressModel();
        for (int r = 0; r < model->count(); ++r) {
            if (model->row(r).email == QString::fromUtf8(email)) return r;
        }
        return -1;
    }
    // Ticks (or unticks) a row's check box as a click on it does.
    static void tick(QVDZARN0210WindowController& picker, const char* email, bool ticked = true) {
        // The row is looked up anew on each call because row numbers change with every tab or
        // group. A failed ASSERT leaves only this helper; the calling test goes on with its
        // failure recorded.
        const int row = rowOfEmail(picker, email);
        ASSERT_GE(row, 0) << email;
        AddressRowModel* model = picker.addressModel();
        ASSERT_TRUE(model->setData(model->index(row, AddressRowModel::kColumnSelect),
                                   ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }
    // False means either unticked or not among the rows shown, so a test that expects false should
    // know that the row is listed.
    static bool isTicked(const QVDZARN0210WindowController& picker, const char* email) {
        const int row = rowOfEmail(picker, email);
        return row >= 0 && picker.addressModel()->row(row).ticked;
    }
    // Calls the click handler directly and waits for the load it may start. Choosing the current
    // tab again loads nothing, and the wait is then met as it stands.
    static void chooseTab(QVDZARN0210WindowController& picker, int tab) {
        picker.btnTab_Click(tab);
        ASSERT_TRUE(test::spinUntil([&] { return !picker.isLoading(); }));
    }
    // Entries are found by their full text, count included, such as "A(1)(2)". Setting the index
    // from code does not send activated(), which Qt keeps for a choice by the user, so the signal
    // is emitted by hand.
    static void chooseGroup(QVDZARN0210WindowController& picker, const QString& entry) {
        const int index = picker.cmbGroupList->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        picker.cmbGroupList->setCurrentIndex(index);
        emit picker.cmbGroupList->activated(index);
        ASSERT_TRUE(test::spinUntil([&] { return !picker.isLoading(); }));
    }
    // Holds the prompts since the last clear(), in order. Comparing the whole vector with one
    // expected text therefore also proves that no second message followed; tests with several
    // steps clear the prompter between them.
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const RecordedPrompt& prompt : client_->prompter.prompts()) texts.push_back(prompt.text);
        return texts;
    }
    static void addGroups(int count) {
        svc().withState([&](fake::ServiceState& s) {
            for (int i = 0; i < count; ++i) {
                // Ids and names run from GX0 and 班0 to count - 1. A test that hands the same
                // groups to a screen builds its list by this pattern, so the ids posted are ones
                // the service holds.
                s.addressBook.groups.push_back({"GX" + std::to_string(i), "班" + std::to_string(i)});
            }
            return 0;
        });
    }

    // Declared ahead of screens_: members are destroyed in reverse order, so the client outlives
    // the screens even where TearDown has not released them.
    std::unique_ptr<test::LoggedInClient> client_;
    std::vector<std::shared_ptr<QVDExWindowController>> screens_;
};

// ---- the typed entry --------------------------------------------------------------------

TEST_F(AutoDeleteRecipientsTest, TypedEntryIsCheckedAsTyped) {
    // One character over the limit of 1024, while the address below is exactly at its own: 245
    // letters and the 11 of "@example.jp" make 256. One more "a" in front gives the 257 that is
    // refused.
    const QString tooLongName = QStringLiteral("名").repeated(1025);
    const QString longAddress = QString(245, QLatin1Char('a')) + QStringLiteral("@example.jp");  // 256 long
    // The last field is read just for entries that are handed back, message and focusInEmail just
    // for those refused. For a refusal that concerns the name, focusInEmail is false and the test
    // then requires the focus to be elsewhere.
    struct Case {
        const char* what;
        QString name;
        QString email;
        bool handedBack;
        QString message;  // the one message shown ("" none)
        bool focusInEmail;
        QString nameHandedBack;
    };
    const QString nameMessage = QStringLiteral("氏名は1024文字以内で入力してください。(MEPCN005)");
    const QString emailLength = QStringLiteral("メールアドレスは256文字以内で入力してください。(MEPCN005)");
    const QString emailForm =
        QStringLiteral("メールアドレスはメールアドレス形式(user@example.com等)で入力してください。(MEPCN006)");
    const QString listedMessage = QStringLiteral("同じメールアドレスが既に存在しています。(MEPCN011)");
    // The recipients the settings list already.
    const QVariantList listed = {QVariantMap{{QStringLiteral("userName"), QStringLiteral("佐藤")},
                                             {QStringLiteral("email"), QStringLiteral("sato@example.jp")}}};
    const Case cases[] = {
        {"1024 characters",
         QStringLiteral("名").repeated(1024),
         QStringLiteral("a@example.jp"),
         true,
         {},
         false,
         QStringLiteral("名").repeated(1024)},
        {"1025 characters", tooLongName, QStringLiteral("a@example.jp"), false, nameMessage, false, {}},
        {"256-character address", QStringLiteral("西"), longAddress, true, {}, false, QStringLiteral("西")},
        {"257-character address",
         QStringLiteral("西"),
         QStringLiteral("a") + longAddress,
         false,
         emailLength,
         true,
         {}},
        {"long name, bad address", tooLongName, QStringLiteral("not-an-address"), false, emailForm, true, {}},
        {"trimmed name",
         QStringLiteral("  山田 太郎\t"),
         QStringLiteral("yamada@example.jp"),
         true,
         {},
         false,
         QStringLiteral("山田 太郎")},
        {"address with a leading space",
         QStringLiteral("山田"),
         QStringLiteral(" yamada@example.jp"),
         false,
         emailForm,
         true,
         {}},
        {"an address listed already", tooLongName, QStringLiteral("sato@example.jp"), false, listedMessage, true, {}},
        {"a listed address in other letters",
         QStringLiteral("佐藤"),
         QStringLiteral("SATO@example.jp"),
         true,
         {},
         false,
         QStringLiteral("佐藤")},
    };
    // Each case needs a screen of its own, since an accepted entry closes it, and a cleared
    // prompter, since the messages are compared as a whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->prompter.clear();
        auto screen = open<QVDZARN0230WindowController>(autodelete::kScreenRecipientInput);
        ASSERT_NE(screen, nullptr);
        // Given after the screen is shown, which is early enough here: the case of the listed
        // address needs the list by the click on Add.
        screen->setRegisteredList(listed);
        EXPECT_FALSE(screen->btnAdd->isEnabled());
        screen->txtName->setText(c.name);
        screen->txtEmail->setText(c.email);
        // A click on a disabled button does nothing in Qt, so without this stop a wrongly disabled
        // Add would look like a refusal without a message. Texts that are too long or malformed
        // still enable the button; they are judged at the click.
        ASSERT_TRUE(screen->btnAdd->isEnabled());
        screen->btnAdd->click();
        if (c.handedBack) {
            EXPECT_TRUE(screen->isClosed());
            EXPECT_EQ(screen->getOpenFormId(), autodelete::kFormMailNotice);
            EXPECT_EQ(nameOfEntry(screen->entryData()), c.nameHandedBack);
            EXPECT_EQ(emailOfEntry(screen->entryData()), c.email);
            // The trimmed name is written back into the field as well: "  山田 太郎" with its closing
            // tab reads "山田 太郎" afterwards.
            EXPECT_EQ(screen->txtName->text(), c.nameHandedBack);
            EXPECT_EQ(client_->prompter.count(), 0);
        } else {
            EXPECT_FALSE(screen->isClosed());
            // A refused entry must not be readable from outside, or the settings could add an
            // address that failed its check. The typed address stays in its field to be corrected.
            EXPECT_TRUE(screen->entryData().isEmpty());
            EXPECT_EQ(messages(), std::vector<QString>{c.message});
            EXPECT_EQ(screen->window()->focusWidget() == screen->txtEmail, c.focusInEmail);
            EXPECT_EQ(screen->txtEmail->text(), c.email);
            screen->btnClose->click();
            // Closing without an entry reports form 0, where an accepted entry reports
            // kFormMailNotice; the opener can tell the two apart by this value.
            EXPECT_EQ(screen->getOpenFormId(), 0);
        }
    }
    // Blanks only: Add stays disabled.
    auto screen = open<QVDZARN0230WindowController>(autodelete::kScreenRecipientInput);
    // Each pair has one good field and one of blanks, so either field alone must be enough to keep
    // Add disabled. The second holds a tab too, so trimming spaces only would not do.
    const std::pair<QString, QString> blanks[] = {{QStringLiteral("   "), QStringLiteral("a@example.jp")},
                                                  {QStringLiteral("山田"), QStringLiteral(" \t ")}};
    for (const auto& [name, email] : blanks) {
        screen->txtName->setText(name);
        screen->txtEmail->setText(email);
        EXPECT_FALSE(screen->btnAdd->isEnabled());
    }
    test::settleEvents();
    screen->txtName->setText(QStringLiteral("山田 太郎"));
    screen->txtEmail->setText(QStringLiteral("yamada@example.jp"));
    test::renderShot(screen->window(), "QVDZARN0230Window");
}

// ---- the picker -------------------------------------------------------------------------

TEST_F(AutoDeleteRecipientsTest, PickerNarrowsByTabAndGroupAndKeepsTicks) {
    // A group whose name ends in a bracket.
    svc().withState([](fake::ServiceState& s) {
        // The chooser shows a name followed by its count in brackets, so this group appears as
        // "A(1)(2)". Code that cut the text at the first bracket would look for a group named "A"
        // and find none.
        s.addressBook.groups.push_back({"G103", "A(1)"});
        for (auto& entry : s.addressBook.entries) {
            if (entry.userName == "青木 美咲" || entry.userName == "田中 直樹") entry.groupIds.push_back("G103");
        }
        // Three addresses and no group: the entry fills three rows but counts once. The five
        // entries of the book therefore make eight rows under "全て(5)", and this one raises no
        // group's count.
        s.addressBook.entries.push_back({"ADR105",
                                         "木村 三郎",
                                         "きむら さぶろう",
                                         {"kimura1@example.jp", "kimura2@example.jp", "kimura3@example.jp"},
                                         {}});
        return 0;
    });
    const auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The whole book, then the groups once; the list first without narrowing.
    EXPECT_EQ(listQueries(), (std::vector<std::string>{"order_by=&sort_by=&limit=0&offset=0"}));
    EXPECT_EQ(countOf("GET", kAdrGroupPath), 1);
    EXPECT_EQ(shownRows(*picker), (std::vector<std::string>{
                                      "青木 美咲|aoki@example.jp", "加藤 健|kato@example.jp", "|kato.mobile@example.jp",
                                      "佐々木 優|sasaki@example.jp", "田中 直樹|tanaka@example.jp",
                                      "木村 三郎|kimura1@example.jp", "|kimura2@example.jp", "|kimura3@example.jp"}));
    QStringList entries;
    for (int i = 0; i < picker->cmbGroupList->count(); ++i) entries.append(picker->cmbGroupList->itemText(i));
    EXPECT_EQ(entries, (QStringList{QStringLiteral("全て(5)"), QStringLiteral("営業部(2)"), QStringLiteral("総務部(2)"),
                                    QStringLiteral("A(1)(2)")}));
    // The chooser is as wide as its contents need, but its right edge stays put, so x and width
    // are checked by their sum.
    EXPECT_EQ(picker->cmbGroupList->x() + picker->cmbGroupList->width(),
              QVDZARN0210WindowController::kGroupChooserRight);
    EXPECT_FALSE(picker->btnAdd->isEnabled());

    // The second of three addresses alone.
    tick(*picker, "kimura2@example.jp");
    EXPECT_TRUE(picker->btnAdd->isEnabled());
    // Tab "ka": the reading's row; the tick is still there on the way back.
    chooseTab(*picker, QVDZARN0210WindowController::kTabKa);
    EXPECT_EQ(listQueries().back(), "order_by=&sort_by=&limit=0&offset=0&filter=ka");
    EXPECT_EQ(shownRows(*picker),
              (std::vector<std::string>{"加藤 健|kato@example.jp", "|kato.mobile@example.jp",
                                        "木村 三郎|kimura1@example.jp", "|kimura2@example.jp", "|kimura3@example.jp"}));
    // The narrowed list is a new answer from the service, so the tick has to be carried over by
    // the picker. It belongs to the single address: kimura1 of the same entry stays unticked.
    EXPECT_TRUE(isTicked(*picker, "kimura2@example.jp"));
    EXPECT_FALSE(isTicked(*picker, "kimura1@example.jp"));
    tick(*picker, "kato.mobile@example.jp");
    // The same tab again asks nothing.
    const size_t asked = listQueries().size();
    // The number of requests is compared, not the last query, because a repeated query would have
    // the same text and go unnoticed.
    chooseTab(*picker, QVDZARN0210WindowController::kTabKa);
    EXPECT_EQ(listQueries().size(), asked);

    // A group narrows under the tab; the bracketed name is found by its own name.
    chooseGroup(*picker, QStringLiteral("A(1)(2)"));
    EXPECT_EQ(listQueries().back(), "order_by=&sort_by=&limit=0&offset=0&filter=ka&group=G103");
    // Neither member of the group has a reading under "ka", so tab and group together leave no
    // rows. The earlier ticks must survive this empty list too; they are looked at again once the
    // whole book is back.
    EXPECT_TRUE(shownRows(*picker).empty());
    chooseTab(*picker, QVDZARN0210WindowController::kTabAll);
    // Changing the tab drops the filter from the query but keeps the group: the two choices are
    // held separately and neither resets the other.
    EXPECT_EQ(listQueries().back(), "order_by=&sort_by=&limit=0&offset=0&group=G103");
    EXPECT_EQ(shownRows(*picker),
              (std::vector<std::string>{"青木 美咲|aoki@example.jp", "田中 直樹|tanaka@example.jp"}));
    // Back to every group; the entries keep the first load's counts.
    chooseGroup(*picker, QStringLiteral("全て(5)"));
    EXPECT_EQ(listQueries().back(), "order_by=&sort_by=&limit=0&offset=0");
    EXPECT_EQ(picker->cmbGroupList->itemText(0), QStringLiteral("全て(5)"));
    EXPECT_TRUE(isTicked(*picker, "kimura2@example.jp"));
    EXPECT_TRUE(isTicked(*picker, "kato.mobile@example.jp"));
    test::settleEvents();
    test::renderShot(picker->window(), "QVDZARN0210Window-ticked");

    // Unticked, then handed back: only the one still ticked, once.
    tick(*picker, "kato.mobile@example.jp", false);
    picker->btnAdd->click();
    ASSERT_TRUE(picker->isClosed());
    EXPECT_EQ(picker->getOpenFormId(), autodelete::kFormMailNotice);
    ASSERT_EQ(picker->checkedList().size(), 1);
    // The row of kimura2 shows an empty name because it stands under the entry's first row, yet
    // the recipient handed back carries the entry's full name.
    EXPECT_EQ(nameOfEntry(picker->checkedList().front()), QStringLiteral("木村 三郎"));
    EXPECT_EQ(emailOfEntry(picker->checkedList().front()), QStringLiteral("kimura2@example.jp"));
}

TEST_F(AutoDeleteRecipientsTest, PickerCountsRecipientsTheSettingsHoldAlready) {
    const QVariantList four = {QVariantMap{{kRecipientName, "佐藤"}, {kRecipientEmail, "sato@example.jp"}},
                               QVariantMap{{kRecipientName, "鈴木"}, {kRecipientEmail, "suzuki@example.jp"}},
                               QVariantMap{{kRecipientName, "青木"}, {kRecipientEmail, "aoki@example.jp"}},
                               QVariantMap{{kRecipientName, "西"}, {kRecipientEmail, "nishi@example.jp"}}};
    const auto picker = openPicker(four);
    ASSERT_NE(picker, nullptr);
    // Four held and two new: too many; the one held already is dropped.
    tick(*picker, "aoki@example.jp");
    tick(*picker, "kato@example.jp");
    tick(*picker, "tanaka@example.jp");
    picker->btnAdd->click();
    // Three ticks less the one already held leave two, and 4 + 2 = 6 is over the limit of five.
    // The picker stays open so that the choice can be changed.
    EXPECT_FALSE(picker->isClosed());
    EXPECT_EQ(messages(),
              std::vector<QString>{QStringLiteral("追加できる通知先メールアドレスは5件までです。(MEPCN004)")});
    // The address already held loses its tick even though the click ended in a refusal, so the
    // test has to tick it again below.
    EXPECT_FALSE(isTicked(*picker, "aoki@example.jp"));
    // One new: handed back alone.
    tick(*picker, "tanaka@example.jp", false);
    tick(*picker, "aoki@example.jp");
    // kato is still ticked from before and aoki is dropped once more, so 4 + 1 = 5 is just within
    // the limit.
    picker->btnAdd->click();
    ASSERT_TRUE(picker->isClosed());
    EXPECT_EQ(picker->getOpenFormId(), autodelete::kFormMailNotice);
    ASSERT_EQ(picker->checkedList().size(), 1);
    EXPECT_EQ(emailOfEntry(picker->checkedList().front()), QStringLiteral("kato@example.jp"));
}

TEST_F(AutoDeleteRecipientsTest, PickerReadsAnnouncedCountsAsFarAsTheAnswerHolds) {
    // The answer announces 100000 addresses, 100000 mail addresses and two groups but holds one of
    // each. A reader that trusted the counts would make empty rows or run past the elements; the
    // elements present decide.
    fake::Fault announced;
    announced.status = 200;
    announced.extraHeaders = {{"Content-Type", "text/xml; charset=UTF-8"}};
    announced.body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n<address_list count=\"100000\">\n<address>\n"
        "<adr_id>ADR1</adr_id>\n<user_name>一人</user_name>\n<furigana>ひとり</furigana>\n"
        "<emails count=\"100000\">\n<email>one@example.jp</email>\n</emails>\n"
        "<groups count=\"2\">\n<group>\n<group_id>G101</group_id>\n<group_name>営業部</group_name>\n</group>\n"
        "</groups>\n</address>\n</address_list>\n</response>\n";
    svc().injectFault(kAdrPath + "$", 1, announced);
    const auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(shownRows(*picker), std::vector<std::string>{"一人|one@example.jp"});
    EXPECT_EQ(picker->cmbGroupList->itemText(0), QStringLiteral("全て(1)"));
    // The chooser's count comes from the entries of the answer: the single entry is in G101, which
    // gives one.
    EXPECT_EQ(picker->cmbGroupList->itemText(1), QStringLiteral("営業部(1)"));
    EXPECT_EQ(client_->prompter.count(), 0);
}

TEST_F(AutoDeleteRecipientsTest, PickerShowsAGreatBookWithoutAWidgetPerRow) {
    svc().withState([](fake::ServiceState& s) {
        s.addressBook.entries.clear();
        for (int i = 0; i < 5000; ++i) {
            const std::string n = std::to_string(i);
            // Even numbers go to G101 and odd ones to G102, so each group has 2500 of the 5000
            // entries.
            s.addressBook.entries.push_back(
                {"ADRB" + n, "社員 " + n, "しゃいん", {"staff" + n + "@example.jp"}, {i % 2 == 0 ? "G101" : "G102"}});
        }
        return 0;
    });
    QElapsedTimer took;
    took.start();
    const auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->addressModel()->count(), 5000);
    EXPECT_EQ(picker->cmbGroupList->itemText(1), QStringLiteral("営業部(2500)"));
    // The search goes through all levels below the view, so its viewport, headers and scroll bars
    // are counted too. A limit of 40 leaves room for those but not for check boxes or labels made
    // per row.
    EXPECT_LT(picker->svAddressListView->findChildren<QWidget*>().size(), 40);
    picker->svAddressListView->scrollToBottom();
    test::settleEvents();
    tick(*picker, "staff4999@example.jp");
    EXPECT_TRUE(picker->btnAdd->isEnabled());
    // The clock started before the picker was opened, so one minute covers loading, scrolling to
    // the end and ticking the last row.
    EXPECT_LT(took.elapsed(), 60000);
}

// ---- registration -----------------------------------------------------------------------

TEST_F(AutoDeleteRecipientsTest, RegistrationWritesTheEntryAsOneEscapedLine) {
    const auto groups = std::make_shared<QVariantList>(
        QVariantList{QVariantMap{{autodelete::kGroupId, "G101"}, {autodelete::kGroupName, "営業部"}},
                     QVariantMap{{autodelete::kGroupId, "G102"}, {autodelete::kGroupName, "総務部"}}});
    struct Case {
        const char* what;
        QString name, kana, email, email2, email3;
        std::vector<int> ticked;  // group indexes, in the order of ticking
        std::string body;
    };
    // The bodies are compared letter by letter. An empty second address is left out and the third
    // moves up, giving count 2, whereas one of three blanks is sent as it stands. Ticked groups
    // share a single group element, with the count telling the number of ids, and without ticks
    // the groups element is missing altogether. Each text is escaped, the apostrophe as &#039;.
    const Case cases[] = {
        {"name only",
         QStringLiteral("西"),
         {},
         QStringLiteral("nishi@example.jp"),
         {},
         {},
         {},
         "<request><address_list count=\"1\"><address><user_name>西</user_name><furigana></furigana>"
         "<emails count=\"1\"><email>nishi@example.jp</email></emails></address></address_list></request>"},
        {"third address, second empty",
         QStringLiteral("西"),
         QStringLiteral("にし"),
         QStringLiteral("nishi@example.jp"),
         {},
         QStringLiteral("nishi3@example.jp"),
         {},
         "<request><address_list count=\"1\"><address><user_name>西</user_name><furigana>にし</furigana>"
         "<emails count=\"2\"><email>nishi@example.jp</email><email>nishi3@example.jp</email></emails>"
         "</address></address_list></request>"},
        {"groups in ticking order",
         QStringLiteral("西"),
         {},
         QStringLiteral("nishi@example.jp"),
         {},
         {},
         {1, 0},
         "<request><address_list count=\"1\"><address><user_name>西</user_name><furigana></furigana>"
         "<emails count=\"1\"><email>nishi@example.jp</email></emails><groups count=\"2\"><group>"
         "<group_id>G102</group_id><group_id>G101</group_id></group></groups></address></address_list></request>"},
        {"markup in the texts",
         QStringLiteral("O'Neil & \"Co\" <x>"),
         QStringLiteral("<&>"),
         QStringLiteral("oneil@example.jp"),
         QStringLiteral("   "),
         {},
         {},
         "<request><address_list count=\"1\"><address><user_name>O&#039;Neil &amp; &quot;Co&quot; &lt;x&gt;"
         "</user_name><furigana>&lt;&amp;&gt;</furigana><emails count=\"2\"><email>oneil@example.jp</email>"
         "<email>   </email></emails></address></address_list></request>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests of the previous case would otherwise be counted as well, and the check for
        // exactly one POST below would fail from the second case on.
        svc().clearRequests();
        auto screen = openRegistration(groups);
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->btnAddAdress->isEnabled());
        screen->txtName->setText(c.name);
        screen->txtNameKana->setText(c.kana);
        screen->txtEmail->setText(c.email);
        screen->txtEmail2->setText(c.email2);
        screen->txtEmail3->setText(c.email3);
        // Indexes follow the shared group list, and the clicks follow the case: {1, 0} ticks G102
        // first, and the body must name it first.
        for (int index : c.ticked) screen->groupCheckBox(index)->click();
        screen->btnAddAdress->click();
        // The window closes only after the service has answered, so waiting for that ensures the
        // request is recorded before it is looked for.
        ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
        std::vector<fake::RecordedRequest> posted;
        for (const auto& request : svc().requests()) {
            if (request.method == "POST" && request.path == kAdrPath) posted.push_back(request);
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted.front().body, c.body);
        // Compares the start only, so a charset after the media type is accepted.
        EXPECT_EQ(posted.front().header("Content-Type").rfind("application/xml", 0), 0u);
        // What is handed on is the name as typed, without the escapes of the request, and the
        // first address, whichever others were registered with it.
        EXPECT_EQ(nameOfEntry(screen->inputData()), c.name);
        EXPECT_EQ(emailOfEntry(screen->inputData()), c.email);
    }
    EXPECT_EQ(client_->prompter.count(), 0);
}

TEST_F(AutoDeleteRecipientsTest, RegistrationRefusesBeforeSending) {
    addGroups(51);
    const auto groups = std::make_shared<QVariantList>();
    for (int i = 0; i < 51; ++i) {
        // The same ids and names as addGroups() gave the service, so the fifty groups sent at the
        // end exist there.
        groups->append(QVariantMap{{autodelete::kGroupId, QStringLiteral("GX%1").arg(i)},
                                   {autodelete::kGroupName, QStringLiteral("班%1").arg(i)}});
    }
    struct Case {
        const char* what;
        QString name, kana, email, email2;
        int ticked;
        QString message;
    };
    const QString longText(1025, QLatin1Char('x'));
    // Rows with two faults show the order of the checks: a bad first address is reported before a
    // long reading, and a long reading before a long name. The label in the message names the
    // field, as in メールアドレス2 for the second address.
    const Case cases[] = {
        {"51 groups",
         QStringLiteral("西"),
         {},
         QStringLiteral("nishi@example.jp"),
         {},
         51,
         QStringLiteral("選択できるグループは50件までです。(MEPCN007)")},
        {"long name and reading",
         longText,
         longText,
         QStringLiteral("nishi@example.jp"),
         {},
         0,
         QStringLiteral("氏名(ふりがな)は1024文字以内で入力してください。(MEPCN005)")},
        {"long reading, bad first address",
         QStringLiteral("西"),
         longText,
         QStringLiteral("nishi"),
         {},
         0,
         QStringLiteral("メールアドレスはメールアドレス形式(user@example.com等)で入力してください。(MEPCN006)")},
        {"bad second address",
         QStringLiteral("西"),
         {},
         QStringLiteral("nishi@example.jp"),
         QStringLiteral("a,b@example.jp"),
         0,
         QStringLiteral("メールアドレス2はメールアドレス形式(user@example.com等)で入力してください。(MEPCN006)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->prompter.clear();
        auto screen = openRegistration(groups);
        screen->txtName->setText(c.name);
        screen->txtNameKana->setText(c.kana);
        screen->txtEmail->setText(c.email);
        screen->txtEmail2->setText(c.email2);
        // All 51 boxes can be ticked; the limit is applied when the entry is to be sent, not at
        // the click on a box.
        for (int i = 0; i < c.ticked; ++i) screen->groupCheckBox(i)->click();
        screen->btnAddAdress->click();
        EXPECT_EQ(messages(), std::vector<QString>{c.message});
        EXPECT_FALSE(screen->isClosed());
        // An entry refused by these checks leaves nothing to hand on. This differs from one the
        // service refuses, whose data stays available.
        EXPECT_TRUE(screen->inputData().isEmpty());
        screen->closeSelf();
    }
    // Fifty pass.
    auto screen = openRegistration(groups);
    screen->txtName->setText(QStringLiteral("西"));
    screen->txtEmail->setText(QStringLiteral("nishi@example.jp"));
    for (int i = 0; i < 50; ++i) screen->groupCheckBox(i)->click();
    screen->btnAddAdress->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    // The requests are not cleared in this test, so a count of one also proves that none of the
    // refused cases above sent anything.
    EXPECT_EQ(countOf("POST", kAdrPath), 1);
}

TEST_F(AutoDeleteRecipientsTest, GroupsAreCreatedTickedAndSharedWithThePicker) {
    // The list lacks 総務部 although the service's book has it. The screen cannot find the duplicate
    // in its own list, so the refusal below has to come from the service's answer.
    const auto groups = std::make_shared<QVariantList>(
        QVariantList{QVariantMap{{autodelete::kGroupId, "G101"}, {autodelete::kGroupName, "営業部"}}});
    const auto screen = openRegistration(groups);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->btnAddGroup->isEnabled());
    // Longer than 16: nothing sent.
    screen->txtGroupName->setText(QString(17, QLatin1Char('g')));
    // A name of 17 characters is refused within the click itself, so the message can be read at
    // once, without the wait that the next two steps need.
    screen->btnAddGroup->click();
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("グループ名は16文字以内で入力してください。(MEPCN005)")});
    EXPECT_EQ(countOf("POST", kAdrGroupPath), 0);
    // A name the book has.
    client_->prompter.clear();
    screen->txtGroupName->setText(QStringLiteral("総務部"));
    screen->btnAddGroup->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("同じ総務部が既に存在しています。(MEPCN011)")});
    // After the refusal the name stays in the field to be changed, and the shared list must not
    // have gained an entry.
    EXPECT_EQ(screen->txtGroupName->text(), QStringLiteral("総務部"));
    EXPECT_EQ(groups->size(), 1);
    // A new one: at the end, ticked, in the shared list; the field emptied.
    client_->prompter.clear();
    screen->txtGroupName->setText(QStringLiteral("経理部"));
    screen->btnAddGroup->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(client_->prompter.count(), 0);
    ASSERT_EQ(groups->size(), 2);
    EXPECT_EQ(groups->back().toMap().value(autodelete::kGroupName).toString(), QStringLiteral("経理部"));
    // The id is given by the service and not known beforehand, so it is only required to exist
    // here and is then looked for in the body sent.
    const QString newId = groups->back().toMap().value(autodelete::kGroupId).toString();
    EXPECT_FALSE(newId.isEmpty());
    // Check boxes follow the order of the list, so the group just appended is index 1. It is
    // ticked without a click, while the older one is left as it was.
    ASSERT_NE(screen->groupCheckBox(1), nullptr);
    EXPECT_TRUE(screen->groupCheckBox(1)->isChecked());
    EXPECT_FALSE(screen->groupCheckBox(0)->isChecked());
    EXPECT_TRUE(screen->txtGroupName->text().isEmpty());
    EXPECT_FALSE(screen->btnAddGroup->isEnabled());
    screen->txtName->setText(QStringLiteral("西"));
    screen->txtEmail->setText(QStringLiteral("nishi@example.jp"));
    test::settleEvents();
    test::renderShot(screen->window(), "QVDZARN0220Window");
    screen->btnAddAdress->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    const std::vector<std::string> bodies = bodiesOf("POST", kAdrPath);
    ASSERT_EQ(bodies.size(), 1u);
    // The count of 1 shows that only the new group went along and the unticked 営業部 did not.
    EXPECT_NE(bodies.front().find("<groups count=\"1\"><group><group_id>" + newId.toStdString() + "</group_id>"),
              std::string::npos);
}

// ---- from the mail-notice settings ------------------------------------------------------

class RecipientsFromTheNoticeTest : public AutoDeleteRecipientsTest {
protected:
    // The typed entry and the picker as the library makes them, noted.
    void SetUp() override {
        AutoDeleteRecipientsTest::SetUp();
        // A second table with the library's own factories. The wrappers below take the place of
        // two entries in the shared table and make their screens from this one; asking the shared
        // table would call the wrapper itself again without end.
        registerAutoDeleteScreens(library_);
        for (int form : {autodelete::kScreenRecipientInput, autodelete::kScreenRecipientPicker}) {
            autoDeleteScreens().set(form, [this, form] {
                auto screen = library_.make(form);
                // Kept as a weak pointer, so noting a screen does not lengthen its life. A later
                // screen of the same form replaces the earlier note.
                made_[form] = screen;
                return screen;
            });
        }
    }
    // Returns a function, not a screen, because the window does not exist until the click that
    // opens it. Until then, and after the screen is gone, the function gives null.
    std::function<std::shared_ptr<QVDExWindowController>()> madeScreen(int form) {
        return [this, form] { return made_[form].lock(); };
    }
    // The settings, loaded, with the notice on.
    std::shared_ptr<QVDZARN0200WindowController> openNotice() {
        svc().withState([](fake::ServiceState& s) {
            // The notice must be on, since its two buttons for adding recipients are disabled
            // while it is off. The recipient below is stored with the address first and the name
            // second.
            s.autoDelete.notification = "1";
            s.autoDelete.recipients = {{"sato@example.jp", "佐藤 花子"}};
            return 0;
        });
        auto notice = open<QVDZARN0200WindowController>(autodelete::kFormMailNotice);
        EXPECT_TRUE(notice != nullptr && test::spinUntil([&] { return !notice->isLoadBusy(); }));
        return notice;
    }
    // Runs `start` (which opens a modal window); `act` runs on the window
    // `current` names once that window is modal and loaded.
    static bool whileModal(const std::function<std::shared_ptr<QVDExWindowController>()>& current,
                           const std::function<void(QVDExWindowController&)>& act, const std::function<void()>& start) {
        // start() does not return while its window is modal, so the test's next steps have to run
        // inside that window's event loop. A timer looks every 10 ms for the window and then posts
        // `act`, which is expected to close it; only then does start() return. Calls may be
        // nested, with `act` opening a further modal window in the same way. The result tells
        // whether the window was met, not whether `act` succeeded.
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto screen = current();
            // Once a window has been met the later ticks do nothing, so `act` runs once. Comparing
            // with the active modal window keeps a window that lies beneath another from being
            // taken for the one on top.
            if (acted || screen == nullptr || !screen->isWindowLoaded() ||
                QApplication::activeModalWidget() != screen->window()) {
                return;
            }
            acted = true;
            // Runs as an event of its own, after the timer's handler has returned. It holds copies
            // of the pointer and the function, so the screen stays alive until `act` is through
            // with it.
            QTimer::singleShot(1, qApp, [screen, act] { act(*screen); });
        });
        poll.start();
        // Should `act` fail to close its window, start() would wait forever. After 30 seconds the
        // window is closed from here, and the test goes on to fail by its own checks.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            if (const auto screen = current(); screen != nullptr && !screen->isClosed()) screen->closeSelf();
        });
        watchdog.start(30000);
        start();
        return acted;
    }
    static std::vector<std::string> shownEmails(const QVDZARN0200WindowController& notice) {
        std::vector<std::string> emails;
        for (const QVariant& entry : notice.recipients()) emails.push_back(emailOfEntry(entry).toStdString());
        return emails;
    }

    FormFactories library_;
    std::map<int, std::weak_ptr<QVDExWindowController>> made_;
};

TEST_F(RecipientsFromTheNoticeTest, TypedAndPickedRecipientsJoinTheList) {
    const auto notice = openNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(whileModal(
        madeScreen(autodelete::kScreenRecipientInput),
        [](QVDExWindowController& window) {
            auto& screen = static_cast<QVDZARN0230WindowController&>(window);
            screen.txtName->setText(QStringLiteral(" 西 一郎 "));
            screen.txtEmail->setText(QStringLiteral("nishi@example.jp"));
            screen.btnAdd->click();
        },
        [&] { notice->btnInput->click(); }));
    // The entry joins the list in the closed event, which follows the modal run a moment later, so
    // the size is awaited instead of read at once.
    ASSERT_TRUE(test::spinUntil([&] { return notice->recipients().size() == 2; }));
    EXPECT_EQ(nameOfEntry(notice->recipients().back()), QStringLiteral("西 一郎"));

    EXPECT_TRUE(whileModal(
        madeScreen(autodelete::kScreenRecipientPicker),
        [](QVDExWindowController& window) {
            auto& picker = static_cast<QVDZARN0210WindowController&>(window);
            // A loaded window is not yet a loaded list: the rows come from a request, and ticking
            // before it ends would find no such address.
            test::spinUntil([&] { return !picker.isLoading(); });
            tick(picker, "kato.mobile@example.jp");
            picker.btnAdd->click();
        },
        [&] { notice->btnFromAddressBook->click(); }));
    ASSERT_TRUE(test::spinUntil([&] { return notice->recipients().size() == 3; }));
    // New recipients are added at the end in the order they were handed back. The picked one is
    // the second address of its entry, which must not bring the first along.
    EXPECT_EQ(shownEmails(*notice),
              (std::vector<std::string>{"sato@example.jp", "nishi@example.jp", "kato.mobile@example.jp"}));
}

// A registered address is handed on to the notice; so is one the service
// refused, once the registration window is closed: the name and address
// entered stay with it.
TEST_F(RecipientsFromTheNoticeTest, RegisteredAndRefusedAddressesAreHandedOn) {
    const auto notice = openNotice();
    ASSERT_NE(notice, nullptr);
    const auto picking = madeScreen(autodelete::kScreenRecipientPicker);
    // The registration window is reached through the picker and neither exists at first, so both
    // steps can give null, which whileModal takes as not open yet.
    const auto registrationOf = [&picking]() -> std::shared_ptr<QVDExWindowController> {
        const auto picker = std::static_pointer_cast<QVDZARN0210WindowController>(picking());
        return picker != nullptr ? picker->registrationWindow() : nullptr;
    };
    const struct {
        const char* name;
        const char* email;
        bool refused;
    } cases[] = {{"森 花", "mori@example.jp", true}, {"林 一", "hayashi@example.jp", false}};
    // Starts with the recipient openNotice() stores and grows with each case, as the same settings
    // screen stays open through both.
    std::vector<std::string> expected{"sato@example.jp"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        bool registering = false;
        EXPECT_TRUE(whileModal(
            picking,
            [&](QVDExWindowController& window) {
                auto& picker = static_cast<QVDZARN0210WindowController&>(window);
                test::spinUntil([&] { return !picker.isLoading(); });
                fake::Fault refused;
                refused.status = 500;
                // Injected only after the picker's list has loaded. The list is read from the same
                // path, so an earlier fault would be spent on that load and the registration would
                // succeed.
                if (c.refused) svc().injectFault(kAdrPath + "$", 1, refused);
                // Three windows deep: the settings wait for the picker, and the picker waits for
                // the registration. The result is kept in an outer variable because `act` returns
                // nothing.
                registering = whileModal(
                    registrationOf,
                    [&](QVDExWindowController& second) {
                        auto& screen = static_cast<QVDZARN0220WindowController&>(second);
                        screen.txtName->setText(QString::fromUtf8(c.name));
                        screen.txtEmail->setText(QString::fromUtf8(c.email));
                        screen.btnAddAdress->click();
                        test::spinUntil([&] { return !screen.isBusy(); });
                        // A successful registration closes its window by itself, so there is
                        // nothing left to click.
                        if (!c.refused) return;
                        // Refused: the box, the window open with the entry kept.
                        EXPECT_FALSE(screen.isClosed());
                        EXPECT_EQ(screen.txtName->text(), QString::fromUtf8(c.name));
                        EXPECT_EQ(screen.inputData().value(QStringLiteral("email")).toString(),
                                  QString::fromUtf8(c.email));
                        // Close after a refusal still hands the entry on, since the data has been
                        // kept. Nothing here closes the picker, so it must close itself after the
                        // registration for the settings to receive the address.
                        screen.btnClose->click();
                    },
                    [&] { picker.btnCreateNotice->click(); });
            },
            [&] { notice->btnFromAddressBook->click(); }));
        EXPECT_TRUE(registering);
        expected.push_back(c.email);
        ASSERT_TRUE(test::spinUntil([&] { return notice->recipients().size() == static_cast<int>(expected.size()); }));
        EXPECT_EQ(shownEmails(*notice), expected);
        // Takes away a fault that was not used up, which would otherwise strike the next case,
        // where the registration has to succeed.
        svc().clearFaults();
    }
    // One POST per case: the refused address is handed on without being sent a second time. The
    // single prompt is the one for the refusal.
    EXPECT_EQ(countOf("POST", kAdrPath), 2);
    EXPECT_EQ(client_->prompter.count(), 1);
}

}  // namespace
}  // namespace tenmori
