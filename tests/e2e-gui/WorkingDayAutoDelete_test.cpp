// The working day's auto-delete steps, through the windows as a person uses
// them.
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTimer>

#include "e2e-gui/WorkingDaySupport.h"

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

}  // namespace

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
