#pragma once

// What the tests of the collection-request screens share: requests on the
// stand-in, the queries a screen sent, and a screen's close recorded.

#include <QUrlQuery>
#include <memory>
#include <string>
#include <vector>

#include "mynumber/MyNumberFixture.h"
#include "mynumber/requests/RequestTable.h"

namespace tenmori::test {

class RequestScreensFixture : public MyNumberFixture {
protected:
    void TearDown() override {
        MyNumberFixture::TearDown();
        svc().clearFaults();
    }

    // `count` requests "依頼<n>" on the stand-in (the last added comes first
    // in the list), each targeting `targets`; their ids in order.
    static std::vector<std::string> addRequests(int count, const std::vector<std::string>& targets = {},
                                                const std::string& titlePrefix = "依頼") {
        return svc().withState([&](fake::ServiceState& s) {
            std::vector<std::string> ids;
            for (int i = 1; i <= count; ++i) {
                fake::MyNumberCollection c;
                c.requestId = s.myNumber.nextId("R");
                c.title = titlePrefix + std::to_string(i);
                c.purpose = "年末調整のため";
                c.requestStart = "2026/12/01";
                c.requestEnd = "2026/12/31";
                c.comment = "期限までに入力してください。";
                c.createDate = "2026/11/20 10:15:00";
                c.employeeIds = targets;
                ids.push_back(c.requestId);
                s.myNumber.requests.push_back(std::move(c));
            }
            return ids;
        });
    }

    static void setEmployeeStatus(const std::string& employeeId, const std::string& status) {
        svc().withState([&](fake::ServiceState& s) {
            s.myNumber.employees.at(employeeId).status = status;
            return 0;
        });
    }

    // The queries of the requests to `pathPattern` since the last call with
    // the same `seen`.
    static std::vector<QUrlQuery> queriesSince(const std::string& pathPattern, size_t* seen) {
        std::vector<QUrlQuery> queries;
        const auto all = requestsMatching(pathPattern);
        for (size_t i = *seen; i < all.size(); ++i) queries.emplace_back(QString::fromStdString(all[i].query));
        *seen = all.size();
        return queries;
    }
    static std::string value(const QUrlQuery& query, const char* key) {
        return query.queryItemValue(QString::fromUtf8(key), QUrl::FullyDecoded).toStdString();
    }

    // Watches a screen's close: its open-form id and parent-close flag.
    template <class Window>
    void watchClose(const std::shared_ptr<Window>& window) {
        window->setClosedEvent(closedTarget_, [this, raw = window.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
    }

    // The texts of a table's rows in one column.
    static std::vector<std::string> column(const RequestTableModel& model, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < model.count(); ++row) texts.push_back(model.text(row, column).toStdString());
        return texts;
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    int closedWith_ = -1;
    bool closedParent_ = false;
};

}  // namespace tenmori::test
