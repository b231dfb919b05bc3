#pragma once

// What the employee detail and remand tests share: MyNumber records with
// stored pictures on the stand-in, a collection request holding them, and
// the detail screen opened as the employee list or the request detail opens
// it.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "mynumber/MyNumberFixture.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/employees/QVDZARP0060WindowController.h"

namespace tenmori::test {

// PNG bytes of a small picture in one colour.
inline std::string pngBytes(QColor colour, int width = 60, int height = 40) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The stored files of one person: a card picture or none, and identity
// documents.
struct PersonFiles {
    bool card = false;
    int documents = 0;
    QColor colour = QColor(40, 110, 200);
};

// One record to put on the stand-in.
struct DetailRecord {
    std::string status = "1";
    std::string controlType = "0";
    PersonFiles employee;
    std::vector<PersonFiles> family;
    std::string remandComment;
    std::vector<std::string> relationFiles;  // storage item ids
};

// The ids a record got on the stand-in.
struct StoredRecord {
    std::string employeeId;
    std::string requestId;
    std::vector<std::string> cardIds;      // employee's first (when any), then the family's
    std::vector<std::string> documentIds;  // employee's first, then the family's
};

class EmployeeDetailFixture : public MyNumberFixture {
protected:
    void TearDown() override {
        MyNumberFixture::TearDown();
        svc().clearFaults();
    }

    // The record on the stand-in, in a collection request of its own.
    static StoredRecord addRecord(const DetailRecord& record) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberState& my = s.myNumber;
            StoredRecord stored;
            auto storeFiles = [&](fake::MyNumberPerson& person, const PersonFiles& files, const std::string& who) {
                if (files.card) {
                    const std::string id = my.nextId("MF");
                    my.files[id] = {id, who + "-card.png", pngBytes(files.colour)};
                    person.myNumberFiles.push_back(id);
                    stored.cardIds.push_back(id);
                }
                for (int k = 0; k < files.documents; ++k) {
                    const std::string id = my.nextId("MF");
                    my.files[id] = {id, who + "-id.png", pngBytes(files.colour.darker(110 + 20 * k))};
                    person.identityFiles.push_back(id);
                    stored.documentIds.push_back(id);
                }
            };
            fake::MyNumberEmployee e;
            e.employeeId = my.nextId("E");
            e.controlType = record.controlType;
            e.controlNumber = "K" + e.employeeId;
            e.department = record.controlType == "0" ? "経理部" : "";
            e.lastName = "山田";
            e.firstName = "太郎";
            e.lastNameKana = "ヤマダ";
            e.firstNameKana = "タロウ";
            e.email = "yamada@example.jp";
            e.address = "東京都千代田区丸の内1-1-1";
            e.birthday = "1980/04/01";
            e.myNumber = "123456789012";
            e.status = record.status;
            e.remandComment = record.remandComment;
            if (!e.remandComment.empty()) e.remandDate = "2024/05/01 12:00";
            e.relationFiles = record.relationFiles;
            storeFiles(e, record.employee, "employee");
            int order = 0;
            for (const PersonFiles& files : record.family) {
                fake::MyNumberFamily f;
                f.familyId = my.nextId("F");
                f.lastName = "山田";
                f.firstName = "花子" + std::to_string(++order);
                f.lastNameKana = "ヤマダ";
                f.firstNameKana = "ハナコ";
                f.birthday = "1982/07/07";
                f.myNumber = "98765432101" + std::to_string(order);
                storeFiles(f, files, "family");
                e.families.push_back(std::move(f));
            }
            stored.employeeId = e.employeeId;
            my.employeeOrder.push_back(e.employeeId);
            my.employees[e.employeeId] = std::move(e);
            fake::MyNumberCollection request;
            request.requestId = my.nextId("R");
            request.title = "年末調整";
            request.employeeIds = {stored.employeeId};
            stored.requestId = request.requestId;
            my.requests.push_back(request);
            return stored;
        });
    }

    // The detail as the employee list (46) or the request detail (55) opens
    // it; returns once the record is on the screen (or its load failed).
    std::shared_ptr<QVDZARP0060WindowController> openDetail(const StoredRecord& record, int transition) {
        auto detail = makeWindow<QVDZARP0060WindowController>();
        detail->setClosedEvent(closedTarget_, [this, raw = detail.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        detail->setTransitionFormId(transition);
        if (transition == mynumber::kFormRequestDetail) {
            detail->setTitle("年末調整", record.requestId, record.employeeId);
        } else {
            detail->setRequestId(std::string(), record.employeeId);
        }
        detail->showSelf();
        EXPECT_TRUE(spinUntil([&] { return !detail->isLoading(); }));
        return detail;
    }

    // Waits until every identity document of the screen has come or failed.
    static void waitForDocuments(const QVDZARP0060WindowController& detail) {
        EXPECT_TRUE(spinUntil([&] { return detail.completeCount() >= detail.requestCount(); }));
    }

    static size_t requestCountOf(const std::string& pattern) { return requestsMatching(pattern).size(); }
    static std::string downloadPath(const std::string& fileId) {
        return "/service/qvd/mynumber/" + fileId + "/download";
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    int closedWith_ = -1;
    bool closedParent_ = false;
};

}  // namespace tenmori::test
