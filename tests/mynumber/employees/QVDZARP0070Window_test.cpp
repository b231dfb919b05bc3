// The employee input screen: the loaded record and its layout, the number
// area, the e-mail confirmation, Back, the load's failures and the stored
// identity pictures that hold Next back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>

#include "common/EventWait.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/BirthYearComboBox.h"
#include "mynumber/employees/EmployeeInputSupport.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "platform/ui/Clock.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDLink.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori {
namespace {

using test::EmployeeInputTest;
using test::kStoredNumber;
using test::pictureBytes;
using test::Record;

// The record decides the layout: control type, the number area, the slots and
// the add buttons.
TEST_F(EmployeeInputTest, RecordsGiveTheirLayout) {
    struct Case {
        const char* name;
        Record record;
        size_t slotCount;
        bool addSlot;
        bool department;  // and the family blocks
        bool numberStored;
        const char* shot;
    };
    const Case cases[] = {
        {"employee with a number", {}, 2, true, true, true, "QVDZARP0070Window-hidden"},
        {"no number", Record().number(""), 2, true, true, false, nullptr},
        {"sole proprietor", Record().type("1"), 2, true, false, true, "QVDZARP0070Window-proprietor"},
        {"four identity files", Record().identity(4), 5, true, true, true, nullptr},
        {"five identity files", Record().identity(5), 6, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto input = openInput(addRecord(c.record));
        ASSERT_TRUE(input->isRecordShown());
        EXPECT_EQ(input->kakuninContentViews().size(), c.slotCount);
        EXPECT_EQ(input->btnAddKakunin->isEnabled(), c.addSlot);
        EXPECT_EQ(input->lblControlType->text(),
                  c.department ? QStringLiteral("従業員") : QStringLiteral("個人事業主"));
        EXPECT_EQ(input->departmentRow->isVisibleTo(input->window()), c.department);
        EXPECT_EQ(input->familyInfoView->isVisibleTo(input->window()), c.department);
        EXPECT_EQ(input->btnAddFamilyInfo->isEnabled(), c.department);
        EXPECT_EQ(input->txtLastName->text(), QStringLiteral("山田"));
        EXPECT_EQ(input->txtEmail2->toPlainText(), QStringLiteral("hanako@example.jp"));
        // A stored number is masked behind keep; without one the entry is open at once.
        EXPECT_EQ(input->lblEmployeeMyNumber->isVisibleTo(input->window()), c.numberStored);
        EXPECT_EQ(input->rdoButtonKojin->isVisibleTo(input->window()), c.numberStored);
        EXPECT_EQ(input->kojinNoRow->isVisibleTo(input->window()), !c.numberStored);
        EXPECT_EQ(input->lblSettingMyNumber->text(), c.numberStored ? QString() : QStringLiteral("未設定"));
        EXPECT_EQ(input->isChangeSelected(), !c.numberStored);
        if (c.numberStored) {
            EXPECT_EQ(input->lblEmployeeMyNumber->text(), QLatin1String(QVDZARP0070WindowController::kMaskedNumber));
        }
        // The slots: the number slot first, then the identity slots.
        EXPECT_EQ(input->kakuninContentViews().front()->title(), QStringLiteral("個人番号確認用ファイル"));
        EXPECT_EQ(input->kakuninContentViews().back()->title(), QStringLiteral("身元確認用ファイル"));
        EXPECT_TRUE(input->btnNext->isEnabled());
        EXPECT_TRUE(prompter.codes().empty());
        if (c.shot != nullptr) render(input->window(), c.shot);
        finish(input);
    }
}

// Each list's title stands at the list's top, the employee's and a
// member's; the typed-again e-mail is as high as the e-mail above it.
TEST_F(EmployeeInputTest, TitlesAndFieldsLineUp) {
    auto input = openInput(addRecord(Record().member("山田", "太郎", "1985/07/23")));
    ASSERT_EQ(input->famillyContentViews().size(), 1u);
    test::settleEvents();
    QWidget* window = input->window();
    const auto top = [window](const QWidget* widget) { return widget->mapTo(window, QPoint(0, 0)).y(); };
    const auto titled = [](const QWidget* area, const char* text) -> const QLabel* {
        for (const QLabel* label : area->findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(text)) return label;
        }
        return nullptr;
    };
    const QVDZARP0070FamilyInputView* member = input->famillyContentViews()[0];
    const struct {
        const char* name;
        const QWidget* area;
        const char* title;
        const QWidget* list;
    } cases[] = {
        {"the employee's slots", input->relationInfoview, "確認用ファイル", input->svKakuninView},
        {"the employee's related files", input->relationInfoview, "関連ファイル", input->flKanrenFilesView},
        {"the member's slots", member, "確認用ファイル", member->svKakuninView},
        {"the member's related files", member, "関連ファイル", member->flKanrenFilesView},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QLabel* title = titled(c.area, c.title);
        ASSERT_NE(title, nullptr);
        // One line high at the list's top: a taller label would draw its
        // text centred, halfway down the list.
        EXPECT_EQ(top(title), top(c.list));
        EXPECT_EQ(title->height(), title->sizeHint().height());
    }
    EXPECT_EQ(input->txtEmail2->height(), input->txtEmail->height());
    EXPECT_EQ(input->txtEmail2->width(), input->txtEmail->width());
    const QRect line = input->txtEmail2->cursorRect(input->txtEmail2->textCursor());
    EXPECT_TRUE(input->txtEmail2->viewport()->rect().contains(line)) << line.y() << "+" << line.height();
    input->svInputView->ensureWidgetVisible(input->svKakuninView);
    render(window, "QVDZARP0070Window-slots");
    finish(input);
}

TEST_F(EmployeeInputTest, TheBirthdayFillsItsListsAndTheYearListOpensAt1980) {
    auto input = openInput(addRecord(Record().born("1985/07/23")));
    EXPECT_EQ(input->comboBoxBirthYear->currentText(), QStringLiteral("1985"));
    EXPECT_EQ(input->comboBoxBirthMonth->currentText(), QStringLiteral("07"));
    EXPECT_EQ(input->comboBoxBirthDay->currentText(), QStringLiteral("23"));
    finish(input);

    auto empty = openInput(addRecord(Record()));
    QVDComboBox* year = empty->comboBoxBirthYear;
    ASSERT_EQ(year->currentIndex(), 0);
    year->showPopup();
    EXPECT_EQ(year->view()->currentIndex().data().toString(), QStringLiteral("1980"));
    year->hidePopup();
    // Opening the list chooses nothing.
    EXPECT_EQ(year->currentIndex(), 0);
    finish(empty);
}

// Next waits for every identity picture the form downloads, a failing one
// included; the failure itself is silent.
TEST_F(EmployeeInputTest, NextWaitsForTheLastIdentityDownload) {
    const std::string id = addRecord(Record().identity(3, 1));
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/mynumber/MF[0-9]+/download", 1, hold);
    auto input = openInput(id, false);
    ASSERT_TRUE(test::spinUntil([&] { return input->isRecordShown(); }));
    // One download is held; the others (the failing one among them) end.
    ASSERT_TRUE(test::spinUntil([&] { return input->pendingDownloads() == 1; }));
    EXPECT_FALSE(input->btnNext->isEnabled());
    release = true;
    waitIdle(*input);
    EXPECT_TRUE(input->btnNext->isEnabled());
    EXPECT_TRUE(prompter.codes().empty());
    // The pictures are in their slots; the missing one shows the placeholder.
    const auto& shown = input->kakuninContentViews();
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 1; i <= 3; ++i) EXPECT_FALSE(shown[i]->picture().isNull()) << i;
    EXPECT_TRUE(shown[4]->picture().isNull());
    EXPECT_FALSE(shown[4]->btnPreview->isEnabled());
    // At most three downloads of the screen ran at once.
    EXPECT_EQ(requestsMatching("/service/qvd/mynumber/[A-Z]+[0-9]+/download").size(), 4u);
    finish(input);
}

TEST_F(EmployeeInputTest, TheStoredNumberIsShownAndMaskedAndClearedOnClose) {
    auto input = openInput(addRecord(Record()));
    input->btnShowEmployeeMyNumber->click();
    waitIdle(*input);
    EXPECT_TRUE(input->isNumberShown());
    EXPECT_EQ(input->lblEmployeeMyNumber->text(), QLatin1String(kStoredNumber));
    render(input->window(), "QVDZARP0070Window-shown");
    input->btnShowEmployeeMyNumber->click();
    EXPECT_FALSE(input->isNumberShown());
    EXPECT_EQ(input->lblEmployeeMyNumber->text(), QLatin1String(QVDZARP0070WindowController::kMaskedNumber));

    // Shown again, then the screen closes: nothing of the number stays.
    input->btnShowEmployeeMyNumber->click();
    waitIdle(*input);
    input->rdoChangeOn->click();
    input->txtkojinNo->setText(QStringLiteral("987654321098"));
    input->closeSelf(true, mynumber::kFormEmployeeList);
    EXPECT_EQ(input->lblEmployeeMyNumber->text(), QLatin1String(QVDZARP0070WindowController::kMaskedNumber));
    EXPECT_TRUE(input->txtkojinNo->text().isEmpty());
    EXPECT_STREQ(input->kojinNoInput().get(), "");
    EXPECT_STREQ(input->employeeMyNumber().get(), "");
    EXPECT_STREQ(input->employeeMyNumber0060().get(), "");
    finish(input);
}

TEST_F(EmployeeInputTest, ChangeThenKeepDropsTheTypedNumber) {
    auto input = openInput(addRecord(Record()));
    EXPECT_FALSE(input->kojinNoRow->isVisibleTo(input->window()));
    input->rdoChangeOn->click();
    EXPECT_TRUE(input->kojinNoRow->isVisibleTo(input->window()));
    EXPECT_EQ(input->txtkojinNo->echoMode(), QLineEdit::Password);
    input->txtkojinNo->setText(QStringLiteral("987654321098"));
    EXPECT_STREQ(input->kojinNoInput().get(), "987654321098");
    // The reveal button switches the echo both ways.
    input->btnTxtkojinNo->click();
    EXPECT_EQ(input->txtkojinNo->echoMode(), QLineEdit::Normal);
    input->btnTxtkojinNo->click();
    EXPECT_EQ(input->txtkojinNo->echoMode(), QLineEdit::Password);
    input->btnTxtkojinNo->click();

    input->rdoChangeOff->click();
    EXPECT_FALSE(input->isChangeSelected());
    EXPECT_FALSE(input->kojinNoRow->isVisibleTo(input->window()));
    EXPECT_STREQ(input->kojinNoInput().get(), "");
    // Change again: the entry is empty and hidden behind bullets.
    input->rdoChangeOn->click();
    EXPECT_TRUE(input->txtkojinNo->text().isEmpty());
    EXPECT_EQ(input->txtkojinNo->echoMode(), QLineEdit::Password);
    // The stored number stays what was loaded.
    EXPECT_STREQ(input->employeeMyNumber0060().get(), kStoredNumber);
    finish(input);
}

// The e-mail confirmation: a tab goes on to the address, a line break
// selects the whole text, neither stays in the text; paste is refused.
TEST_F(EmployeeInputTest, TheEmailConfirmationTakesNoTabsLineBreaksOrPastes) {
    auto input = openInput(addRecord(Record()));
    QVDTextView* field = input->txtEmail2;
    const QString address = QStringLiteral("hanako@example.jp");
    struct Case {
        const char* name;
        int caret;  // -1: the end; -2: everything selected
        QString typed;
        QString text;
        bool toAddress;
        bool allSelected;
        int caretAfter;  // -1: not checked
    };
    const Case cases[] = {
        {"tab at the end", -1, QStringLiteral("\t"), address, true, false, -1},
        {"line break at the end", -1, QStringLiteral("\n"), address, false, true, -1},
        {"tab inside", 6, QStringLiteral("\t"), address, false, false, 6},
        {"only a tab left", -2, QStringLiteral("\t"), address, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setPlainText(address);
        input->txtControlNumber->setFocus();
        QTextCursor cursor = field->textCursor();
        if (c.caret == -2) {
            cursor.select(QTextCursor::Document);
        } else {
            cursor.setPosition(c.caret == -1 ? static_cast<int>(address.size()) : c.caret);
        }
        field->setTextCursor(cursor);
        field->textCursor().insertText(c.typed);
        EXPECT_EQ(field->toPlainText(), c.text);
        EXPECT_EQ(input->window()->focusWidget() == input->txtAddress, c.toAddress);
        EXPECT_EQ(field->textCursor().selectedText() == address, c.allSelected);
        if (c.caretAfter >= 0) {
            EXPECT_EQ(field->textCursor().position(), c.caretAfter);
        }
    }
    prompter.clear();
    field->paste();
    ASSERT_EQ(prompter.count(), 1);
    std::string expected;
    formatErrorMessage(&expected, kErrPastedConfirmation, "確認用のメールアドレス");
    EXPECT_EQ(prompter.last().text.toStdString(), expected);
    EXPECT_EQ(field->toPlainText(), address);
    finish(input);
}

TEST_F(EmployeeInputTest, NextNeedsTheRequiredFields) {
    auto input = openInput(addRecord(Record()));
    ASSERT_TRUE(input->btnNext->isEnabled());
    for (QLineEdit* field :
         std::initializer_list<QLineEdit*>{input->txtControlNumber, input->txtLastName, input->txtFirstName,
                                           input->txtLastNameKana, input->txtFirstNameKana, input->txtEmail}) {
        const QString kept = field->text();
        field->setText(QStringLiteral(" \n"));
        EXPECT_FALSE(input->btnNext->isEnabled()) << field->placeholderText().toStdString();
        field->setText(kept);
        EXPECT_TRUE(input->btnNext->isEnabled());
    }
    input->txtEmail2->setPlainText(QString());
    EXPECT_FALSE(input->btnNext->isEnabled());
    // Optional fields may be empty.
    input->txtEmail2->setPlainText(input->txtEmail->text());
    input->txtDepartment->clear();
    input->txtAddress->clear();
    EXPECT_TRUE(input->btnNext->isEnabled());
    finish(input);
}

TEST_F(EmployeeInputTest, BackAsksBeforeLeaving) {
    auto input = openInput(addRecord(Record()));
    input->txtAddress->setText(QStringLiteral("大阪府"));
    prompter.answerNext(false);
    input->btnBack->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QString::fromUtf8(getErrorMessage(tenmori::kAskLeaveInput)));
    EXPECT_FALSE(input->isClosed());
    EXPECT_EQ(input->txtAddress->text(), QStringLiteral("大阪府"));
    prompter.answerNext(true);
    input->btnBack->click();
    EXPECT_TRUE(input->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(closedParent_);
    finish(input);
}

TEST_F(EmployeeInputTest, FailedLoads) {
    struct Case {
        const char* name;
        int status, serviceError;
        int shown;
        int closedWith;  // -1: stays open with the empty form
    };
    const Case cases[] = {
        {"no MyNumber authority", 409, 130, kErrNoMyNumberAuthority, 0},
        {"maintenance", 503, -1, kErrMaintenance, 5},
        {"account suspended", 401, 67, kErrAccountSuspended, 5},
        {"the record is gone", 404, -1, kErrSystem, -1},
    };
    const std::string id = addRecord(Record().identity(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        closedWith_ = -1;
        svc().injectFault("/service/qvd/mynumber/employee/.*", 1, statusFault(c.status, c.serviceError));
        auto input = openInput(id);
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.shown});
        EXPECT_EQ(closedWith_, c.closedWith);
        EXPECT_FALSE(input->isRecordShown());
        if (c.closedWith < 0) {
            // Only Back leaves the empty form.
            EXPECT_FALSE(input->isClosed());
            EXPECT_TRUE(input->txtLastName->text().isEmpty());
            EXPECT_FALSE(input->btnNext->isEnabled());
            EXPECT_FALSE(input->svInputView->isEnabled());
            EXPECT_TRUE(input->btnBack->isEnabled());
            EXPECT_TRUE(input->kakuninContentViews().empty());
        }
        finish(input);
        svc().clearFaults();
    }
}

TEST_F(EmployeeInputTest, ALoadEndingAfterCloseIsDropped) {
    const std::string id = addRecord(Record().identity(2));
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/mynumber/employee/.*", 1, hold);
    auto input = openInput(id, false);
    ASSERT_TRUE(input->isMyNumberEmployeeDetailBusy());
    input->closeSelf(true, mynumber::kFormEmployeeList);
    release = true;
    // The worker and its (skipped) completion let go of the screen.
    EXPECT_TRUE(test::spinUntil([&] { return input.use_count() == 1; }));
    EXPECT_TRUE(input->txtLastName->text().isEmpty());
    EXPECT_TRUE(input->kakuninContentViews().empty());
    EXPECT_TRUE(requestsMatching("/service/qvd/mynumber/MF[0-9]+/download").empty());
    EXPECT_TRUE(prompter.codes().empty());
    finish(input);
}

// The pickers and previews come from the MyNumber table and run modally;
// the screen stays open under them and takes them back when they close.
TEST_F(EmployeeInputTest, PickersAndPreviewsFromTheTable) {
    using S = MyNumberScreen;
    test::RecordingMyNumberScreens children({S::ZARP0230, S::ZARP0280, S::ZARP0290});
    // A modal child runs its own loop: it is closed from inside that loop,
    // as the user would, after the screen recorded it as its visible child;
    // its closed handler runs shortly after the loop has ended and lets go
    // of the child.
    auto closeModal = [&](S screen, int formId, QVDZARP0070WindowController* input) {
        QTimer::singleShot(0, [&children, screen, formId, input] {
            auto child = children.screen(screen);
            ASSERT_NE(child, nullptr);
            EXPECT_TRUE(child->isModalWindow());
            if (screen != S::ZARP0230) {
                EXPECT_EQ(input->previewWindow(), child.get());
            }
            child->finish(true, formId);
        });
    };
    auto input = openInput(addRecord(Record().identity(2)));
    // The service previews its stored files page by page.
    closeModal(S::ZARP0290, mynumber::kFormEmployeeInput, input.get());
    input->kakuninContentViews()[2]->btnPreview->click();
    EXPECT_TRUE(test::spinUntil([&] { return children.screen(S::ZARP0290) == nullptr; }));
    EXPECT_EQ(input->previewWindow(), nullptr);
    // The storage picker for a slot, then for related files.
    QVDZARP0070ImagesView* identity = input->kakuninContentViews()[1];
    identity->btmRemove->click();
    closeModal(S::ZARP0230, mynumber::kFormEmployeeInput, input.get());
    identity->btnServer->click();
    EXPECT_TRUE(test::spinUntil([&] { return children.screen(S::ZARP0230) == nullptr; }));
    closeModal(S::ZARP0230, mynumber::kFormEmployeeInput, input.get());
    input->flBtnTuika->click();
    EXPECT_TRUE(test::spinUntil([&] { return children.screen(S::ZARP0230) == nullptr; }));
    EXPECT_EQ(children.log,
              (test::MyNumberScreenLog{"open:290", "close:290", "open:230", "close:230", "open:230", "close:230"}));
    EXPECT_FALSE(input->isClosed());

    // A child closing with the end of the session closes the screen too.
    closeModal(S::ZARP0230, 5, input.get());
    identity->btnServer->click();
    EXPECT_TRUE(test::spinUntil([&] { return input->isClosed(); }));
    EXPECT_EQ(closedWith_, 5);
    finish(input);
}

// A related file's link opens its preview and comes back one second after
// the preview closed, without holding the screen.
TEST_F(EmployeeInputTest, ARelatedFileLinkComesBackASecondAfterItsPreview) {
    using S = MyNumberScreen;
    test::RecordingMyNumberScreens children({S::ZARP0290});
    RecordingClock clock;
    ScopedClock clockScope(clock);
    Record record;
    record.relationFiles = {addFile("", "見積.pdf", "%PDF-1.4")};
    auto input = openInput(addRecord(record));
    ASSERT_EQ(input->kanrenFilesContentViews().size(), 1u);
    QVDZARP0070RelationFileView* row = input->kanrenFilesContentViews().front();
    EXPECT_EQ(row->tagNo(), 1u);
    EXPECT_TRUE(row->fileName().endsWith(QStringLiteral("見積.pdf")));
    ASSERT_TRUE(row->flFileName->getLinkEnabled());
    QTimer::singleShot(0, [&children] { children.screen(S::ZARP0290)->finish(true, mynumber::kFormEmployeeInput); });
    row->flFileName_LinkClicked();
    EXPECT_TRUE(test::spinUntil([&] { return children.screen(S::ZARP0290) == nullptr; }));
    EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:290", "close:290"}));
    EXPECT_FALSE(row->flFileName->getLinkEnabled());
    clock.advance(QVDZARP0070WindowController::kLinkReenableMs - 1);
    EXPECT_FALSE(row->flFileName->getLinkEnabled());
    clock.advance(1);
    EXPECT_TRUE(row->flFileName->getLinkEnabled());
    // Releasing the row takes it off the form.
    row->flBtnKaijyo->click();
    EXPECT_TRUE(input->kanrenFilesContentViews().empty());
    EXPECT_TRUE(input->flBtnTuika->isEnabled());
    finish(input);
}

// Stored identity files that are documents (a PDF, a workbook) show the icon
// of their type, and their preview is the paged preview of the MyNumber
// store.
TEST_F(EmployeeInputTest, StoredDocumentsShowTheirIconAndPreviewPageByPage) {
    const std::string id = addRecord(Record().identity(2));
    const std::vector<std::string> files =
        svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees[id].identityFiles; });
    ASSERT_EQ(files.size(), 2u);
    replaceStoredFile(files[0], "scan.pdf", test::pdfBytes());
    replaceStoredFile(files[1], "list.xlsx", test::xlsxBytes());
    test::RecordingMyNumberScreens children({});
    std::weak_ptr<test::RecordingPagedPreview> preview;
    MyNumberScreenTable::shared().set(MyNumberScreen::ZARP0290, [&] {
        auto made = makeShared<test::RecordingPagedPreview>(&children.log);
        preview = made;
        return made;
    });
    auto input = openInput(id);
    const struct {
        size_t slot;
        const char* icon;
    } cases[] = {{1, "icnPdf"}, {2, "icnExcel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        QVDZARP0070ImagesView* slot = input->kakuninContentViews().at(c.slot);
        EXPECT_EQ(slot->picture(), imageNamed(c.icon).toImage());
        ASSERT_TRUE(slot->btnPreview->isVisibleTo(slot) && slot->btnPreview->isEnabled());
        QTimer::singleShot(0, [&] {
            auto shown = preview.lock();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->fileId, QString::fromStdString(files[c.slot - 1]));
            EXPECT_EQ(shown->fileServer, QStringLiteral("my"));
            shown->finish(true, mynumber::kFormEmployeeInput);
        });
        slot->btnPreview->click();
        EXPECT_TRUE(test::spinUntil([&] { return preview.expired(); }));
    }
    EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:290", "close:290", "open:290", "close:290"}));
    EXPECT_TRUE(prompter.codes().empty());
    render(input->svKakuninView->widget(), "QVDZARP0070Window-documents");
    finish(input);
}

// A storage file's preview picture comes from its preview URL only when that
// URL points at the service; otherwise the file's preview is downloaded.
TEST_F(EmployeeInputTest, APreviewUrlOfAnotherHostIsNotFetched) {
    const struct {
        const char* url;
        bool fetchable;
    } urls[] = {
        {"/preview/F1.png", true},
        {"//elsewhere.example/F1.png", false},
        {"https://elsewhere.example/F1.png", false},
        {"http://elsewhere.example/F1.png", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& u : urls)
        EXPECT_EQ(mynumber::isFetchablePreviewUrl(QString::fromUtf8(u.url)), u.fetchable) << u.url;

    auto input = openInput(addRecord(Record()));
    const std::string fileId = addFile("", "photo.png", pictureBytes(Qt::red));
    svc().withState([&](fake::ServiceState& s) {
        s.office.detailImages[fileId] = pictureBytes(Qt::red);
        return 0;
    });
    std::unique_ptr<FileData> file = recordOf(fileId);
    file->setPreviewUrl("https://elsewhere.example/steal.png");
    QVDZARP0070ImagesView* slot = input->kakuninContentViews()[1];
    MyNumberScreenTable::shared().clear();
    input->btnDispToZARP0230_Click(slot);  // no picker in the table: only the slot is remembered
    registerMyNumberScreens();
    input->asyncLoadImage(*file);
    EXPECT_TRUE(test::spinUntil([&] { return !input->isLoadImageBusy(); }));
    EXPECT_EQ(requestsMatching("/service/qvd/file/" + fileId + "/download").size(), 1u);
    EXPECT_TRUE(requestsMatching(".*steal.*").empty());
    ASSERT_TRUE(std::holds_alternative<mynumber::SlotFromStorage>(slot->content()));
    EXPECT_EQ(std::get<mynumber::SlotFromStorage>(slot->content()).fileId, QString::fromStdString(fileId));
    EXPECT_FALSE(slot->picture().isNull());
    finish(input);
}

}  // namespace
}  // namespace tenmori
