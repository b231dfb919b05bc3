// The tag choice of the search picker: the account's tags, the search's
// tags ticked by name, what Add and Back hand back, a load that ends the
// session and a close while the tags load.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/files/QVDZARP0232WindowController.h"

namespace tenmori {
namespace {

class TagChoiceTest : public test::MyNumberFixture {
protected:
    void TearDown() override {
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }

    // Tags of the account with their last use (later is more recent).
    static void addTags(const std::vector<std::pair<std::string, std::string>>& tags) {
        svc().withState([&](fake::ServiceState& s) {
            fake::Account* account = s.findAccountByLoginId("adm001");
            for (const auto& [name, useTime] : tags) account->tagUseTimes[name] = useTime;
            return 0;
        });
    }

    std::shared_ptr<QVDZARP0232WindowController> openTags(const QStringList& ticked, bool wait = true) {
        auto tags = makeWindow<QVDZARP0232WindowController>();
        tags->setSelectTagList(ticked);
        tags->setClosedEvent(closedTarget_, [this, raw = tags.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            ++closedCount_;
        });
        tags->showSelf();
        if (wait) {
            EXPECT_TRUE(test::spinUntil([&] { return !tags->isTagBusy() && !tags->hasWorkInFlight(); }));
        }
        return tags;
    }
    static QStringList names(const TagList& tags) {
        QStringList out;
        for (int i = 0; i < tags.getCount(); ++i) out << QString::fromUtf8(tags.getTagData(i)->getTagName());
        return out;
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    int closedWith_ = -1;
    int closedCount_ = 0;
};

// The most recently used tag first; the search's tags ticked by name (one
// that is gone is simply not shown); Add hands back the ticked ones.
TEST_F(TagChoiceTest, TicksByNameAndAddHandsThemBack) {
    addTags({{"経理", "20240301000000"}, {"総務", "20240302000000"}, {"人事", "20240101000000"}});
    auto tags = openTags({QStringLiteral("経理"), QStringLiteral("消えたタグ")});
    const auto& boxes = tags->checkBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("総務"));
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("経理"));
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[2]->isChecked());
    const auto requests = requestsMatching("/service/qvd/tag");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].query.find("order_by=desc"), std::string::npos);
    EXPECT_NE(requests[0].query.find("sort_by=use_time"), std::string::npos);
    boxes[2]->setChecked(true);
    render(tags->window(), "QVDZARP0232Window");
    tags->btnAddTag_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormPickerSearch);
    EXPECT_TRUE(tags->isAdded());
    TagList chosen;
    EXPECT_EQ(tags->loadTagList(&chosen), kOk);
    EXPECT_EQ(names(chosen), (QStringList{QStringLiteral("経理"), QStringLiteral("人事")}));
    EXPECT_EQ(tags->loadTagList(nullptr), kErrBadArgument);
    finish(tags);
}

// Back hands nothing back, and an empty account lists nothing.
TEST_F(TagChoiceTest, BackAndNoTags) {
    auto tags = openTags({QStringLiteral("経理")});
    EXPECT_TRUE(tags->checkBoxes().empty());
    tags->btnBack_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormPickerSearch);
    EXPECT_FALSE(tags->isAdded());
    finish(tags);
}

// A load that meets the end of the session closes with 5.
TEST_F(TagChoiceTest, SessionEndWhileLoading) {
    svc().injectFault("/service/qvd/tag", 1, statusFault(401, 67));
    auto ended = openTags({});
    EXPECT_TRUE(test::spinUntil([&] { return ended->isClosed(); }));
    EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
    finish(ended);
}

// A close while the tags load closes once and shows nothing.
TEST_F(TagChoiceTest, ClosedWhileLoading) {
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/tag", 1, hold);
    const size_t before = requestsMatching("/service/qvd/tag").size();
    auto tags = openTags({}, false);
    ASSERT_TRUE(test::spinUntil([&] { return requestsMatching("/service/qvd/tag").size() > before; }));
    tags->closeSelf(false);
    release = true;
    EXPECT_TRUE(test::spinUntil([&] { return !tags->isTagBusy(); }));
    EXPECT_EQ(closedCount_, 1);
    EXPECT_TRUE(prompter.codes().empty()) << prompter.codes().front();
    finish(tags);
}

}  // namespace
}  // namespace tenmori
