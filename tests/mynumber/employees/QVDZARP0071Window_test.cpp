// The edit confirmation and its completion: what the service receives for
// each state of a slot, the sole proprietor, the results, the completion's
// notice, and renders.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/EmployeeEditRecord.h"
#include "mynumber/employees/EmployeeInputSupport.h"
#include "mynumber/employees/FamilyBlockSupport.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "mynumber/employees/QVDFamilyInputView.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0070ImagesView.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "mynumber/employees/QVDZARP0072WindowController.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"

namespace tenmori {
namespace {

using mynumber::EmployeeHandOver;
using mynumber::PersonHandOver;

// Paints one flat colour over the whole image, since a new QImage holds undefined pixels until it
// is filled. The colours only keep the slots apart in renders.
QImage swatch(QColor colour) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Builds the hand-over list by hand, opens the confirmation on it, sends, and reads back what the
// fake service received. Element 0 of a list is the person being edited, and elements 1 and up are
// family members.
class EditConfirmationTest : public test::EmployeeInputTest {
protected:
    // The hand-over of a stored employee as the form makes it: the number
    // kept, the given slots, one row.
    static std::unique_ptr<PersonHandOver> employee(const std::string& id, const char* typeLabel = "従業員") {
        auto person = std::make_unique<PersonHandOver>();
        mynumber::PersonScreenData& d = person->kSCREENDATA;
        d.employee = true;
        d.employeeId = id;
        // The label decides the type: "従業員" gives "0", and anything else gives "1", a misspelt
        // label included.
        d.controlType = QString::fromUtf8(typeLabel) == QStringLiteral("従業員") ? "0" : "1";
        d.controlTypeLabel = QString::fromUtf8(typeLabel);
        d.controlNumber = QStringLiteral("K-0100");
        d.department = QStringLiteral("経理部");
        d.email = QStringLiteral("hanako@example.jp");
        d.address = QStringLiteral("大阪府大阪市北区2-2");
        d.lastName = QStringLiteral("山田");
        d.firstName = QStringLiteral("花子");
        d.lastNameKana = QStringLiteral("ヤマダ");
        d.firstNameKana = QStringLiteral("ハナコ");
        d.birthYear = QStringLiteral("1980");
        d.birthMonth = QStringLiteral("04");
        d.birthDay = QStringLiteral("01");
        // Both number fields get the same value, which stands for an unchanged number; the
        // confirmation then shows "登録済" instead of digits. Compare member(), where the second
        // field stays empty and the number is shown as asterisks.
        d.myNumber.set(test::kStoredNumber);
        d.myNumber0060.set(test::kStoredNumber);
        return person;
    }
    // Makes one family member with two image slots, the first empty and the second a storage pick
    // with a picture. Pass "" as the number for a member without one. The title takes its digit
    // from the first letter of the name: "A" gives 家族情報1, any other gives 家族情報2.
    static std::unique_ptr<PersonHandOver> member(const char* first, const char* familyId, const char* number) {
        auto person = std::make_unique<PersonHandOver>();
        mynumber::PersonScreenData& d = person->kSCREENDATA;
        d.familyId = familyId;
        d.familyTitle = QStringLiteral("家族情報%1").arg(first[0] == 'A' ? 1 : 2);
        d.lastName = QStringLiteral("山田");
        d.firstName = QString::fromUtf8(first);
        d.lastNameKana = QStringLiteral("ヤマダ");
        d.firstNameKana = QStringLiteral("タロウ");
        d.myNumber.set(number);
        d.myNumber0060.set("");
        person->kKAKUNINIMAGES.push_back({mynumber::SlotEmpty{}, QString()});
        person->kKAKUNINIMAGES.push_back({mynumber::SlotFromStorage{QStringLiteral("S77"), QStringLiteral("id.png"),
                                                                    QStringLiteral("0"), swatch(Qt::darkRed)},
                                          QString()});
        return person;
    }

    // Takes the list pointer by value, so moving it on leaves the caller's own pointer valid.
    // ResultsAndASingleSend relies on this: it changes its list after one round and opens a second
    // confirmation on it.
    std::shared_ptr<QVDZARP0071WindowController> openConfirmation(std::shared_ptr<EmployeeHandOver> list) {
        auto confirmation = makeWindow<QVDZARP0071WindowController>();
        // The callback holds a raw pointer because a shared one, stored inside the window it
        // points to, would keep that window alive for good. It copies the form to open next and
        // the parent-close flag at the moment of closing, so tests can check them later through
        // closedWith_ and closedParent_.
        confirmation->setClosedEvent(closedTarget_, [this, raw = confirmation.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        // The hand-over goes in before showSelf, so the window has its data by the time it is
        // shown.
        confirmation->setM_InterfaceFrom0070(std::move(list));
        confirmation->showSelf();
        return confirmation;
    }

    // Clicks confirm and waits until no edit is running. The end of the wait doesn't mean the edit
    // was accepted, so callers go on to check the prompts or the received parts. A timeout fails
    // the test but returns only from this helper, and the caller carries on.
    static void send(QVDZARP0071WindowController& confirmation) {
        confirmation.btnConfirm->click();
        ASSERT_TRUE(test::spinUntil([&] { return !confirmation.isEditBusy(); }));
    }

    // Maps each part's name to its content, with "file:" put in front when the part carries a
    // filename, so an uploaded file can't be mistaken for a text field. For a repeated name the
    // last part wins.
    static std::map<std::string, std::string> receivedParts() {
        return svc().withState([](fake::ServiceState& s) {
            std::map<std::string, std::string> parts;
            for (const auto& part : s.myNumber.lastEditParts) {
                parts[part.name] = part.filename.empty() ? part.content : "file:" + part.content;
            }
            return parts;
        });
    }
};

// Every state of the number slot, and a storage pick in the first identity
// slot, as the service receives them.
TEST_F(EditConfirmationTest, SlotStatesReachTheServiceAsPartsAndLabels) {
    // The directory and its file are deleted when this object goes out of scope, so it has to
    // outlive the rounds that send the file.
    QTemporaryDir dir;
    const QString localPath = dir.filePath(QStringLiteral("my card.png"));
    {
        // The inner block closes the file, which flushes its bytes to disk before anything reads
        // it.
        QFile file(localPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PICTURE-BYTES");
    }
    // The digit after the id tells a kept file from a new pick. A slot whose file is the one
    // already registered, F1, gives "F1,1" even if it was picked again from the storage, while
    // another pick such as S9 gives "S9,0".
    const struct {
        const char* name;
        mynumber::SlotContent content;
        const char* expectedId;     // "mynumber_file_id", "" when absent
        const char* expectedBytes;  // "mynumber_file", "" when absent
        bool placeholder;           // shown as "registered", no preview
    } cases[] = {
        {"stored and kept", mynumber::SlotStored{"F1", "0", swatch(Qt::blue)}, "F1,1", "", true},
        {"stored, replaced by a local file with a blank in its path",
         mynumber::SlotFromComputer{localPath, swatch(Qt::green), nullptr}, "", "file:PICTURE-BYTES", false},
        {"a storage pick", mynumber::SlotFromStorage{"S9", "scan.png", "0", swatch(Qt::gray)}, "S9,0", "", false},
        {"removed, then the same file from the storage",
         mynumber::SlotFromStorage{"F1", "card.png", "0", swatch(Qt::gray)}, "F1,1", "", true},
        {"empty", mynumber::SlotEmpty{}, "", "", false},
    };
    const std::string id = addRecord(test::Record());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_shared<EmployeeHandOver>();
        list->push_back(employee(id));
        // The string beside the content is the id registered for this slot before the edit. It is
        // "F1" in each round, so the outcome depends on the content alone. The next slot has an
        // empty one, hence "S5,0" further down.
        list->front()->kKAKUNINIMAGES.push_back({c.content, QStringLiteral("F1")});
        list->front()->kKAKUNINIMAGES.push_back(
            {mynumber::SlotFromStorage{"S5", "passport.png", "0", swatch(Qt::yellow)}, QString()});
        list->front()->kKANRENFILES.push_back(
            {QStringLiteral("owner:/a.txt"), 1, true, QStringLiteral("R1"), QStringLiteral("0"), QStringLiteral("1")});
        auto confirmation = openConfirmation(list);
        EXPECT_EQ(confirmation->page().lblEmployeeMyNumber->text(), QStringLiteral("登録済"));
        EXPECT_EQ(confirmation->page().lblBirthDay->text(), QStringLiteral("1980/04/01"));
        const auto& shown = confirmation->imageSlots();
        ASSERT_EQ(shown.size(), 2u);
        // A preview is expected only for a filled slot that isn't shown as registered: yes for the
        // local file and for S9, no for both F1 cases and for the empty slot. isVisibleTo asks
        // about the button relative to its slot, whatever the state of the windows above.
        EXPECT_EQ(shown[0]->btnPreview->isVisibleTo(shown[0]), !c.placeholder && mynumber::isFilled(c.content));
        send(*confirmation);
        EXPECT_TRUE(prompter.codes().empty());
        const auto parts = receivedParts();
        // Gives "" for a part that wasn't sent, so an absent part and an empty one look alike
        // here. Where absence itself matters, the parts are counted instead.
        auto valueOf = [&](const char* name) {
            const auto it = parts.find(name);
            return it == parts.end() ? std::string() : it->second;
        };
        EXPECT_EQ(valueOf("mynumber_file_id"), c.expectedId);
        EXPECT_EQ(valueOf("mynumber_file"), c.expectedBytes);
        EXPECT_EQ(valueOf("identity_file_id_01"), "S5,0");
        EXPECT_EQ(valueOf("relations_file_id[]"), "R1");
        EXPECT_EQ(valueOf("address"), "大阪府大阪市北区2-2");
        EXPECT_EQ(parts.count("family_id_1"), 0u);
        finish(confirmation);
    }
}

// Family members go with an employee only; a sole proprietor sends neither
// a department nor members, even with blocks in the form.
TEST_F(EditConfirmationTest, FamilyAndDepartmentOnlyForAnEmployee) {
    for (const char* label : {"従業員", "個人事業主"}) {
        SCOPED_TRACE(label);
        const bool isEmployee = std::string(label) == "従業員";
        // The record starts with one stored member. The 2 and the 0 expected at the end both
        // differ from that, so an edit that left the stored family untouched would fail in either
        // round.
        const std::string id = addRecord(test::Record().member("山田", "一郎", "2010/01/01"));
        auto list = std::make_shared<EmployeeHandOver>();
        list->push_back(employee(id, label));
        // A control number of its own: the record of the other round holds "K-0100".
        list->front()->kSCREENDATA.controlNumber = isEmployee ? QStringLiteral("K-0200") : QStringLiteral("K-0201");
        list->front()->kKAKUNINIMAGES.push_back({mynumber::SlotEmpty{}, QString()});
        list->push_back(member("A", "", "987654321098"));
        list->push_back(member("B", "", ""));
        auto confirmation = openConfirmation(list);
        // The blocks follow the list without its first element: list element 1 is
        // familyViews()[0], and its parts carry the suffix _1.
        EXPECT_EQ(confirmation->familyViews().size(), isEmployee ? 2u : 0u);
        EXPECT_EQ(confirmation->page().lblDepartment->isVisibleTo(confirmation->window()), isEmployee);
        if (isEmployee) {
            const QVDFamilyInputView& first = *confirmation->familyViews()[0];
            // The number 987654321098 appears as twelve asterisks, one per digit; a member without
            // a number shows an empty label rather than a mask.
            EXPECT_EQ(first.lblEmployeeMyNumber->text(), QStringLiteral("************"));
            EXPECT_EQ(confirmation->familyViews()[1]->lblEmployeeMyNumber->text(), QString());
            ASSERT_EQ(first.imageSlots().size(), 2u);
            EXPECT_TRUE(first.imageSlots()[1]->hasPicture());
            confirmation->window()->resize(confirmation->window()->size());
            render(confirmation->window(), "QVDZARP0071Window-family");
        }
        send(*confirmation);
        const auto parts = receivedParts();
        EXPECT_EQ(parts.count("family_id_1"), isEmployee ? 1u : 0u);
        EXPECT_EQ(parts.count("mynumber_1"), isEmployee ? 1u : 0u);
        // The second member has no number: none is sent for it.
        EXPECT_EQ(parts.count("mynumber_2"), 0u);
        // Holds for a sole proprietor whether the department part is absent or sent empty. The
        // count comes first because at() throws on a missing name.
        EXPECT_EQ(parts.count("department") && !parts.at("department").empty(), isEmployee);
        const size_t members =
            svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees[id].families.size(); });
        EXPECT_EQ(members, isEmployee ? 2u : 0u);
        finish(confirmation);
    }
}

// A document (no picture) shows its type's icon in the confirmation as in
// the form: a stored one and one from this computer, the employee's and a
// member's alike.
TEST_F(EditConfirmationTest, DocumentsShowTheirIcons) {
    // One stored identity file each for the employee and the member. With the number slot in
    // front, each side then has two slots: index 0 for the number, index 1 for the stored file.
    const std::string id = addRecord(test::Record().identity(1).member("山田", "太郎", "1985/07/23", "", 1));
    svc().withState([&](fake::ServiceState& s) {
        fake::MyNumberEmployee& e = s.myNumber.employees.at(id);
        // Turns the stored files into PDFs by changing both name and content. This has to happen
        // before the form is opened, so that the form meets documents from the start.
        for (const std::string& file : {e.identityFiles.at(0), e.families.at(0).identityFiles.at(0)}) {
            s.myNumber.files.at(file).name = "scan.pdf";
            s.myNumber.files.at(file).content = test::pdfBytes();
        }
        return 0;
    });
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("個人番号カード.pdf"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::pdfBytes().c_str());
    }
    // Unlike the other tests, this one goes through the real form, so the hand-over is the one the
    // form makes and both windows can be compared slot by slot.
    auto input = openInput(id);
    ASSERT_EQ(input->famillyContentViews().size(), 1u);
    const std::vector<QVDZARP0070ImagesView*>& employeeSlots = input->kakuninContentViews();
    const std::vector<QVDZARP0070ImagesView*>& memberSlots = input->famillyContentViews()[0]->kakuninContentViews();
    ASSERT_EQ(employeeSlots.size(), 2u);
    ASSERT_EQ(memberSlots.size(), 2u);
    // The number slots, empty, take a document from this computer.
    ASSERT_TRUE(employeeSlots[0]->takeLocalFile(local, false));
    ASSERT_TRUE(memberSlots[0]->takeLocalFile(local, false));
    input->btnNext->click();
    // Read straight after the click, with no wait: the form is expected to open the confirmation
    // within the click itself. The cast gives access to its page and slots, and yields null if no
    // such window was opened.
    auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(input->zarp0071Window());
    ASSERT_NE(confirmation, nullptr);
    ASSERT_EQ(confirmation->familyViews().size(), 1u);
    const auto& employeeShown = confirmation->imageSlots();
    const auto& memberShown = confirmation->familyViews()[0]->imageSlots();
    ASSERT_EQ(employeeShown.size(), 2u);
    ASSERT_EQ(memberShown.size(), 2u);
    // Compared as a QImage because QPixmap has no equality operator; the pictures of the
    // confirmation are converted for the same reason.
    const QImage icon = imageNamed("icnPdf").toImage();
    const struct {
        const char* name;
        const QVDZARP0070ImagesView* inForm;
        const QVDZARP0060ImagesView* confirmed;
    } cases[] = {
        {"the employee's stored document", employeeSlots[1], employeeShown[1]},
        {"a member's stored document", memberSlots[1], memberShown[1]},
        {"the employee's document from this computer", employeeSlots[0], employeeShown[0]},
        {"a member's document from this computer", memberSlots[0], memberShown[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inForm->picture(), icon);
        EXPECT_EQ(c.confirmed->picture().toImage(), icon);
        EXPECT_EQ(c.confirmed->imageViewWell->image().toImage(), icon);
        EXPECT_TRUE(c.confirmed->btnPreview->isVisibleTo(c.confirmed));
    }
    // Scrolls the member's block into view so that the render shows it.
    confirmation->page().svInputView->ensureWidgetVisible(confirmation->familyViews()[0]);
    render(confirmation->window(), "QVDZARP0071Window-family-documents");
    finish(input);
}

// Each family block is as tall as its content: names, birthday, number and
// related files apart, the slot column inside the block.
TEST_F(EditConfirmationTest, FamilyBlocksHoldTheirRowsAndSlots) {
    auto list = std::make_shared<EmployeeHandOver>();
    list->push_back(employee(addRecord(test::Record())));
    list->push_back(member("A", "", "987654321098"));
    list->push_back(member("B", "", ""));
    // Starts at 1 to skip the employee, so only the members get a related file and each block has
    // a row for it to lay out.
    for (std::size_t i = 1; i < list->size(); ++i) {
        (*list)[i]->kKANRENFILES.push_back({QStringLiteral("user01:/人事/扶養控除申告書.pdf"), 1, true,
                                            QStringLiteral("S5"), QStringLiteral("0"), QStringLiteral("1")});
    }
    auto confirmation = openConfirmation(list);
    ASSERT_EQ(confirmation->familyViews().size(), 2u);
    {
        // As filled: a render or the first paint may come before the event loop runs.
        SCOPED_TRACE("as filled");
        test::expectBlocksLaidOut(confirmation->familyViews());
    }
    confirmation->page().svInputView->ensureWidgetVisible(confirmation->familyViews()[1]);
    render(confirmation->window(), "QVDZARP0071Window-family-blocks");
    // This trace lasts to the end of the test, whereas the first sits in a block of its own so
    // that its label doesn't carry over to the checks here.
    SCOPED_TRACE("in a narrower page");
    // The layout is checked again after the width changes, since block heights that fit the first
    // width need not fit a smaller one.
    test::narrowPage(confirmation->page().svInputView);
    test::expectBlocksLaidOut(confirmation->familyViews());
    finish(confirmation);
}

// 3218 returns to the form (48); a refusal that is no session end stays;
// two clicks while sending send once.
TEST_F(EditConfirmationTest, ResultsAndASingleSend) {
    const std::string id = addRecord(test::Record());
    // With two records holding the same control number, sending the first one unchanged is refused
    // as taken.
    addRecord(test::Record());  // holds "K-0100" too
    auto list = std::make_shared<EmployeeHandOver>();
    list->push_back(employee(id));
    auto confirmation = openConfirmation(list);
    send(*confirmation);
    EXPECT_EQ(prompter.codes(), std::vector<int>{tenmori::kErrControlNumberTaken});
    EXPECT_TRUE(confirmation->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeInput);
    EXPECT_TRUE(closedParent_);
    finish(confirmation);

    // Drops the prompts and requests of the refused round, so the checks below count only the
    // second one.
    prompter.clear();
    svc().clearRequests();
    // The stored record and the hand-over both move to "K-0999", which leaves "K-0100" to the
    // other record alone and lets this edit through.
    svc().withState([&](fake::ServiceState& s) { s.myNumber.employees[id].controlNumber = "K-0999"; });
    (*list)[0]->kSCREENDATA.controlNumber = QStringLiteral("K-0999");
    // Keeps the service from answering until it turns true. Both clicks must come before that: if
    // the first request were already answered, the second click would no longer fall within a
    // running send and the test would prove nothing.
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/mynumber/employee/" + id, 1, hold);
    confirmation = openConfirmation(list);
    confirmation->btnConfirm->click();
    confirmation->btnConfirm->click();
    release = true;
    // Waits for the completion window, which shows that the held edit went through, before the
    // requests are counted.
    ASSERT_TRUE(test::spinUntil([&] { return confirmation->zarp0072Window() != nullptr; }));
    size_t edits = 0;
    for (const auto& request : svc().requests()) {
        // Counts only POSTs to this employee's own path, so other requests made by the windows
        // don't disturb the result.
        if (request.method == "POST" && request.path == "/service/qvd/mynumber/employee/" + id) ++edits;
    }
    EXPECT_EQ(edits, 1u);
    EXPECT_TRUE(prompter.codes().empty());
    finish(confirmation);
}

// The completion posts the list's notice and the chain closes with 46.
TEST_F(EditConfirmationTest, CompletionReturnsToTheList) {
    const std::string id = addRecord(test::Record());
    auto list = std::make_shared<EmployeeHandOver>();
    list->push_back(employee(id));
    auto confirmation = openConfirmation(list);
    send(*confirmation);
    auto* completion = dynamic_cast<QVDZARP0072WindowController*>(confirmation->zarp0072Window());
    ASSERT_NE(completion, nullptr);
    // The confirmation stays alive but hidden while the completion is shown. It still has to close
    // afterwards and report which form comes next.
    EXPECT_FALSE(confirmation->window()->isVisible());
    render(completion->window(), "QVDZARP0072Window");
    // The spy has to exist before the click, because it records only signals emitted after its
    // creation.
    QSignalSpy notices(&MyNumberNotices::shared(), &MyNumberNotices::closedCompRegistWindow);
    completion->btnGoToZARP0050->click();
    // Closing the completion must carry through to the confirmation. Its closing runs the callback
    // set in openConfirmation, which fills the closedWith_ checked below.
    ASSERT_TRUE(test::spinUntil([&] { return confirmation->isClosed(); }));
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(confirmation->isFinishedEdit());
    finish(confirmation);
}

}  // namespace
}  // namespace tenmori
