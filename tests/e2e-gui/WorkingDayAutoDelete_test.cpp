// The working day's auto-delete steps, through the windows as a person uses
// them.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include "api/ApiAutoDelete.h"
#include "core/BinaryData.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "shell/CsvStatusNotice.h"
#include "shell/QVDZARG0280WindowController.h"
#include "ui/QVDDownloadingWindowController.h"

namespace tenmori::day {

namespace {

// Answers the next modal window that holds a child of that name (a window
// still up from an earlier step is passed over).
void autoDeleteAnswerModal(const char* childName, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, childName, answer = std::move(answer), clock] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal != nullptr && modal->isVisible() &&
                           modal->findChild<QWidget*>(QString::fromUtf8(childName)) != nullptr;
        if (found || clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            if (found) answer(modal);
        }
    });
    timer->start();
}

template <class Widget>
Widget* autoDeleteChild(QWidget* window, const char* name) {
    Widget* found = window->findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks a check box or radio button on its mark, as a person does (its
// widget may be wider than its mark and caption).
void autoDeleteClickMark(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// The visible top-level window that holds a child of that name.
QWidget* autoDeleteWindowWith(const char* childName) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->findChild<QWidget*>(QString::fromUtf8(childName)) != nullptr) return window;
    }
    return nullptr;
}

// Clicks `button` and waits for the window to close; a window still open
// is closed by its button `closeName` (a failure). Whether `button` closed it.
bool autoDeleteFinish(QWidget* window, QAbstractButton* button, const char* closeName) {
    QPointer<QWidget> open(window);
    QTest::mouseClick(button, Qt::LeftButton);
    if (waitFor([&] { return open == nullptr || !open->isVisible(); }, 10000)) return true;
    ADD_FAILURE() << "still open after " << button->objectName().toStdString();
    QTest::mouseClick(autoDeleteChild<QAbstractButton>(window, closeName), Qt::LeftButton);
    return false;
}

bool autoDeleteShows(QWidget* window, const QString& text) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text) return true;
    }
    return false;
}

}  // namespace

void WorkingDay::autoDeleteListStep(Client& client) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    // The status list from the browser's menu, the day's rule among its rows.
    ASSERT_TRUE(browser->menus.tmiAutoDeleteList->isVisible());
    browser->menus.tmiAutoDeleteList->trigger();
    QWidget* list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = autoDeleteWindowWith("btnCSVType2");
        return list != nullptr && autoDeleteShows(list, QString::fromUtf8(fake::kSampleArchiveParent));
    })) << requestLog();

    // The list as a ZIP, into a folder the picker answers.
    const ClientRecords& records = client.app->records();
    BinaryData served;
    ASSERT_EQ(api::downloadZIPForAuto_delete(&served, records.connectSettings.get(), records.clientData.get(),
                                             records.loginData->getSessionId()),
              0);
    const std::string expected(reinterpret_cast<const char*>(served.getBinary()),
                               static_cast<size_t>(served.getSize()));
    const std::string target = work() + "/autodelinfo.zip";
    // A save dialog of its own, so that the day's later steps count theirs.
    RecordingFolderPicker zipPicker;
    ScopedFolderPicker zipPickerSeam(zipPicker);
    zipPicker.answerNext(QString::fromStdString(target));
    QTest::mouseClick(autoDeleteChild<QAbstractButton>(list, "btnCSVType2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(target); })) << requestLog();
    EXPECT_EQ(test::readWholeFile(target), expected);
    // The progress window says it is saved.
    EXPECT_TRUE(waitFor([&] {
        const auto progress = client.app->csvDownloadingScreen(QString::number(client.app->screenKeyMax()));
        return progress != nullptr &&
               progress->getScreenMode() == QVDDownloadingWindowController::kStateSavingNoteMoved;
    }));

    autoDeleteCsvToStorage(client, list);

    // Closed by Cancel.
    QTest::mouseClick(autoDeleteChild<QAbstractButton>(list, "btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return autoDeleteWindowWith("btnCSVType2") == nullptr; }));

    // The mail notice from the tray menu: switched on, one recipient typed
    // by hand and one ticked in the address book, then set. Each window a
    // step cannot finish is left by its close button, so that the day goes
    // on.
    bool typed = false, picked = false, answered = false;
    autoDeleteAnswerModal("btnFromAddressBook", [&](QWidget* notice) {
        answered = true;
        // The settings are loaded when the sample's recipients are listed.
        const bool loaded = waitFor([&] {
            return autoDeleteChild<QWidget>(notice, "btnSet")->isVisible() &&
                   autoDeleteShows(notice, QStringLiteral("sato@example.jp"));
        });
        EXPECT_TRUE(loaded) << "the notice's recipients were not listed\n" << requestLog();
        auto* on = autoDeleteChild<QAbstractButton>(notice, "rdoMailNoticeOn");
        if (loaded) autoDeleteClickMark(on);
        auto* input = autoDeleteChild<QAbstractButton>(notice, "btnInput");
        EXPECT_TRUE(on->isChecked() && input->isEnabled());
        if (!loaded || !input->isEnabled()) {
            autoDeleteFinish(notice, autoDeleteChild<QAbstractButton>(notice, "btnCancel"), "btnCancel");
            return;
        }
        autoDeleteAnswerModal("txtEmail", [&](QWidget* entry) {
            // Japanese text is entered as an input method commits it.
            autoDeleteChild<QLineEdit>(entry, "txtName")->insert(QStringLiteral("西 一郎"));
            QTest::keyClicks(autoDeleteChild<QLineEdit>(entry, "txtEmail"), QStringLiteral("nishi@example.jp"));
            typed = autoDeleteFinish(entry, autoDeleteChild<QAbstractButton>(entry, "btnAdd"), "btnClose");
        });
        QTest::mouseClick(input, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return autoDeleteShows(notice, QStringLiteral("nishi@example.jp")); }));
        autoDeleteAnswerModal("svAddressListView", [&](QWidget* book) {
            auto* rows = autoDeleteChild<QTableView>(book, "svAddressListView");
            // The book is loaded when its rows are there; the second address
            // of the second entry is ticked on its check box.
            const bool listed = waitFor([&] { return rows->isVisible() && rows->model()->rowCount() >= 3; });
            EXPECT_TRUE(listed) << "the address book was not listed";
            if (listed) {
                const QModelIndex check = rows->model()->index(2, 2);
                EXPECT_EQ(rows->model()->index(2, 1).data().toString(), QStringLiteral("kato.mobile@example.jp"));
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->visualRect(check).center());
                EXPECT_EQ(check.data(Qt::CheckStateRole).toInt(), Qt::Checked);
            }
            picked = autoDeleteFinish(book, autoDeleteChild<QAbstractButton>(book, "btnAdd"), "btnClose");
        });
        QTest::mouseClick(autoDeleteChild<QAbstractButton>(notice, "btnFromAddressBook"), Qt::LeftButton);
        // Set once the picked address is listed, as the user sees it.
        EXPECT_TRUE(waitFor([&] { return autoDeleteShows(notice, QStringLiteral("kato.mobile@example.jp")); }));
        autoDeleteFinish(notice, autoDeleteChild<QAbstractButton>(notice, "btnSet"), "btnCancel");
    });
    QAction* noticeItem = client.app->menuItem(MenuCommand::AutoDeleteMailSettings);
    ASSERT_NE(noticeItem, nullptr);
    noticeItem->trigger();
    EXPECT_TRUE(waitFor([&] { return answered && autoDeleteWindowWith("btnFromAddressBook") == nullptr; }))
        << requestLog();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(picked);
    // The service holds both new recipients after the sample's two, in the
    // order the list shows them.
    const auto held = svc().withState([](fake::ServiceState& s) {
        std::vector<std::string> emails;
        for (const auto& [email, name] : s.autoDelete.recipients) emails.push_back(email);
        return std::make_pair(s.autoDelete.notification, emails);
    });
    EXPECT_EQ(held.first, "1");
    EXPECT_EQ(held.second, (std::vector<std::string>{"sato@example.jp", "suzuki@example.jp", "nishi@example.jp",
                                                     "kato.mobile@example.jp"}));
    ASSERT_TRUE(waitIdle(browser));
}

void WorkingDay::autoDeleteCsvToStorage(Client& client, QWidget* list) {
    // The destination: the photos of my folder, picked in the tree once my
    // folder is opened; then the confirmation, which names the folder and
    // the file.
    const std::string photos = childId(client.app->records().myfolderData->getFileId(), "写真");
    QString shownFolder, shownFile;
    bool picked = false, confirmed = false;
    autoDeleteAnswerModal("btnSelectFolder", [&](QWidget* destination) {
        auto* outline = destination->findChild<QVDOutlineView*>();
        QVDTreeController* tree = outline != nullptr ? outline->treeController() : nullptr;
        QVDTreeNode* my = nullptr;
        QVDTreeNode* target = nullptr;
        if (tree != nullptr) {
            EXPECT_TRUE(waitFor([&] { return (my = treeChild(tree->rootNode(0), "マイフォルダ")) != nullptr; }));
        }
        if (my != nullptr) {
            outline->expand(tree->indexForNode(my));
            EXPECT_TRUE(waitFor([&] { return (target = treeChild(my, "写真")) != nullptr; }));
        }
        auto* select = autoDeleteChild<QAbstractButton>(destination, "btnSelectFolder");
        if (target != nullptr) {
            tree->selectNode(target);
            picked = waitFor([&] { return select->isEnabled(); });
        }
        EXPECT_TRUE(picked) << "the photos could not be picked";
        if (!picked) {
            autoDeleteFinish(destination, autoDeleteChild<QAbstractButton>(destination, "btnCancel"), "btnCancel");
            return;
        }
        autoDeleteAnswerModal("btnConfirm", [&](QWidget* confirmation) {
            auto* confirm = autoDeleteChild<QAbstractButton>(confirmation, "btnConfirm");
            // Ready once the service has named the file; the folder is
            // shown as the user picked it.
            const bool named = waitFor([&] {
                for (const QLabel* label : confirmation->findChildren<QLabel*>()) {
                    if (label->text().endsWith(QStringLiteral(".csv"))) shownFile = label->text();
                    if (label->text() == QStringLiteral("マイフォルダ/写真")) shownFolder = label->text();
                }
                return confirm->isEnabled() && !shownFile.isEmpty() && !shownFolder.isEmpty();
            });
            EXPECT_TRUE(named) << "the confirmation named no file";
            confirmed = named && autoDeleteFinish(confirmation, confirm, "btnCancel");
        });
        QTest::mouseClick(select, Qt::LeftButton);
    });
    QTest::mouseClick(autoDeleteChild<QAbstractButton>(list, "btnCSVType1"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return confirmed && QApplication::activeModalWidget() == nullptr; })) << requestLog();

    // The service writes the file into the folder; the notice that it is
    // saved comes at the foot of the screen, with the folder and the file.
    EXPECT_TRUE(waitFor([&] { return !childId(photos, shownFile.toStdString()).empty(); })) << requestLog();
    const QVDZARG0280WindowController* notice = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (const CsvNoticeEntry& entry : client.app->csvNoticeEntries()) {
            if (entry.window != nullptr && entry.window->window()->isVisible()) notice = entry.window.get();
        }
        return notice != nullptr;
    })) << requestLog();
    EXPECT_EQ(notice->headingText().toStdString(), "自動削除設定状況CSV保存完了通知");
    EXPECT_EQ(notice->messageView()->toPlainText().toStdString(),
              "自動削除設定状況CSVファイルの保存が完了しました。\n\n<保存場所>\n" + shownFolder.toStdString() +
                  "\n\n<CSVファイル名>\n" + shownFile.toStdString());
    QTest::mouseClick(notice->btnOK(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return client.app->csvNoticeEntries().empty(); }));
}

void WorkingDay::autoDeleteRuleStep(QVDFolderListWindowController* browser) {
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_TRUE(listed(browser, fake::kSampleArchiveParent));
    const std::string folder = childId(browser->fileListFileData()->getFileId(), fake::kSampleArchiveParent);
    const int listings =
        requestsTo("GET", "/service/qvd/folder/" + std::string(browser->fileListFileData()->getFileId()) + "/list");
    bool confirmed = false;
    // The setting: on, one year from each file's save date, the notes read.
    autoDeleteAnswerModal("rdoAutoDeleteOn", [&](QWidget* setting) {
        auto* notice = autoDeleteChild<QLabel>(setting, "lblMailNotice");
        EXPECT_TRUE(waitFor([&] { return !notice->text().isEmpty(); }));
        // Then the confirmation, once the service has checked the rule.
        autoDeleteAnswerModal("btnSet", [&](QWidget* confirmation) {
            EXPECT_EQ(autoDeleteChild<QLabel>(confirmation, "txtAutoDeleteSetting")->text(), QStringLiteral("する"));
            QTest::mouseClick(autoDeleteChild<QAbstractButton>(confirmation, "btnSet"), Qt::LeftButton);
            confirmed = true;
        });
        autoDeleteClickMark(autoDeleteChild<QRadioButton>(setting, "rdoAutoDeleteOn"));
        autoDeleteChild<QComboBox>(setting, "AutoDeleteYear")->setCurrentIndex(1);
        autoDeleteClickMark(autoDeleteChild<QAbstractButton>(setting, "btnContentCheck"));
        QAbstractButton* next = autoDeleteChild<QAbstractButton>(setting, "btnNext");
        // A step that fails leaves by Cancel, so that the day goes on.
        QAbstractButton* leave = next->isEnabled() ? next : autoDeleteChild<QAbstractButton>(setting, "btnCancel");
        EXPECT_TRUE(next->isEnabled());
        QTest::mouseClick(leave, Qt::LeftButton);
    });
    clickRow(browser, fake::kSampleArchiveParent);
    rightClickRow(browser, fake::kSampleArchiveParent);
    chooseMenuItem(browser, browser->menus.tmiAutoDeleteSetting);
    ASSERT_TRUE(waitFor([&] {
        return confirmed && svc().withState([&](fake::ServiceState& s) { return s.autoDelete.rules.count(folder); });
    })) << requestLog();
    const fake::AutoDeleteRule rule =
        svc().withState([&](fake::ServiceState& s) { return s.autoDelete.rules.at(folder); });
    EXPECT_EQ(rule.countStartType, "0");
    EXPECT_EQ(rule.periodUnit, "0");
    EXPECT_EQ(rule.period, "1");
    EXPECT_EQ(rule.caution, "0");
    // The list is read again.
    EXPECT_TRUE(waitFor([&] {
        return requestsTo("GET", "/service/qvd/folder/" + std::string(browser->fileListFileData()->getFileId()) +
                                     "/list") > listings;
    }));
    ASSERT_TRUE(waitIdle(browser));
}

}  // namespace tenmori::day
