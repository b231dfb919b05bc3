#pragma once

// The employee input screen's tests share this: records put on the stand-in
// (with family members) and the screen opened as the list opens it.
#include <QBuffer>
#include <QImage>

#include "mynumber/MyNumberFixture.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"

namespace tenmori::test {

inline constexpr const char* kStoredNumber = "123456789018";

// PNG bytes of an 80 by 50 picture in one colour. The fill is needed because a new QImage has
// uninitialised pixels, and the buffer writes straight into `bytes`.
inline std::string pictureBytes(QColor colour) {
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// What a record on the stand-in holds for a test.
struct Record {
    std::string controlType = "0";
    std::string myNumber = kStoredNumber;
    int identityFiles = 0;         // stored pictures
    int missingIdentityFiles = 0;  // ids whose download fails (after the stored ones)
    bool cardFile = false;
    std::string birthday;
    std::vector<std::string> relationFiles;  // storage ids
    std::vector<fake::MyNumberFamily> families;

    Record& type(const char* value) {
        controlType = value;
        return *this;
    }
    Record& number(const char* value) {
        myNumber = value;
        return *this;
    }
    // Sets both counts at once. `identity(2, 1)` gives three ids, of which the first two have a
    // stored picture and the last has none.
    Record& identity(int stored, int missing = 0) {
        identityFiles = stored;
        missingIdentityFiles = missing;
        return *this;
    }
    Record& born(const char* value) {
        birthday = value;
        return *this;
    }
    // A family member with readings; `number` "" for none, `identity`
    // stored identity pictures.
    Record& member(const char* last, const char* first, const char* born, const char* number = "", int identity = 0) {
        fake::MyNumberFamily f;
        f.lastName = last;
        f.firstName = first;
        f.lastNameKana = "ヤマダ";
        f.firstNameKana = "タロウ";
        f.birthday = born;
        f.myNumber = number;
        // Only the number of entries counts here; `addRecord` replaces each empty string with the
        // id of a stored picture. `identity` must not be negative, as the cast would turn it into
        // a huge size.
        f.identityFiles.assign(static_cast<std::size_t>(identity), std::string());
        families.push_back(std::move(f));
        return *this;
    }
};

class EmployeeInputTest : public MyNumberFixture {
protected:
    // Faults a test has set stay in force while the base fixture tears down and are cleared only
    // after that.
    void TearDown() override {
        MyNumberFixture::TearDown();
        svc().clearFaults();
    }

    static std::string addRecord(const Record& r) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberState& my = s.myNumber;
            fake::MyNumberEmployee e;
            e.employeeId = my.nextId("E");
            e.controlType = r.controlType;
            e.controlNumber = "K-0100";
            e.department = r.controlType == "0" ? "経理部" : "";
            e.lastName = "山田";
            e.firstName = "花子";
            e.lastNameKana = "ヤマダ";
            e.firstNameKana = "ハナコ";
            e.email = "hanako@example.jp";
            e.address = "東京都千代田区1-1";
            e.birthday = r.birthday;
            e.myNumber = r.myNumber;
            auto store = [&](const std::string& name, QColor colour) {
                const std::string id = my.nextId("MF");
                my.files[id] = {id, name, pictureBytes(colour)};
                return id;
            };
            if (r.cardFile) e.myNumberFiles.push_back(store("card.png", Qt::darkBlue));
            for (int i = 0; i < r.identityFiles; ++i) e.identityFiles.push_back(store("id.png", Qt::darkGreen));
            // Takes an id without adding an entry to `my.files`, so there is no file behind it to
            // download.
            for (int i = 0; i < r.missingIdentityFiles; ++i) e.identityFiles.push_back(my.nextId("GONE"));
            e.relationFiles = r.relationFiles;
            // Copies each member, because the record is const while the family id and file ids are
            // filled in here. The same `Record` can therefore be added again and gets new ids.
            for (fake::MyNumberFamily f : r.families) {
                f.familyId = my.nextId("F");
                for (std::string& file : f.identityFiles) file = store("family-id.png", Qt::darkRed);
                e.families.push_back(std::move(f));
            }
            my.employeeOrder.push_back(e.employeeId);
            // Copied before `e` is moved into the map, since the id serves as key and return value
            // and the moved-from string can no longer be relied on.
            const std::string id = e.employeeId;
            my.employees[id] = std::move(e);
            return id;
        });
    }

    // The screen as the list opens it; `wait`: until the record and the
    // stored pictures have arrived.
    std::shared_ptr<QVDZARP0070WindowController> openInput(const std::string& employeeId, bool wait = true) {
        auto input = makeWindow<QVDZARP0070WindowController>();
        // The handler holds a raw pointer: a shared_ptr stored in the screen's own event would
        // keep the screen alive through itself.
        input->setClosedEvent(closedTarget_, [this, raw = input.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        input->setTransitionFormId(mynumber::kFormEmployeeList);
        input->setRequestId("", employeeId);
        input->showSelf();
        // With `wait` false the test gets the screen while it may still be loading, and can call
        // `waitIdle` later.
        if (wait) waitIdle(*input);
        return input;
    }
    static void waitIdle(const QVDZARP0070WindowController& input) {
        EXPECT_TRUE(spinUntil([&] {
            // The record, the number and the pictures are loaded separately, so all three have to
            // be finished. A timeout is reported as a failure but does not stop the test.
            return !input.isMyNumberEmployeeDetailBusy() && !input.isGetMyNumberBusy() && input.pendingDownloads() == 0;
        }));
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // Stays -1 until the closed event has run, which tells an open screen from a closed one.
    int closedWith_ = -1;
    bool closedParent_ = false;
};

}  // namespace tenmori::test
