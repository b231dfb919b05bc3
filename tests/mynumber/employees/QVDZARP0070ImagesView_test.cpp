// An input image slot: its states, the files it takes from the open dialog
// and the drop well, what its preview opens, and the downloads a screen
// keeps few at a time.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "mynumber/MyNumberAttachments.h"
#include "mynumber/MyNumberFileDownloads.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/QVDZARP0070DragDropImageView.h"
#include "mynumber/employees/QVDZARP0070ImagesView.h"
#include "platform/ui/FolderPicker.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using mynumber::PreviewKind;
using mynumber::SlotEmpty;
using mynumber::SlotFromComputer;
using mynumber::SlotFromStorage;
using mynumber::SlotStored;

// What a slot asked of its owner.
class RecordingInputOwner : public QVDZARP0070ImagesViewDelegate {
public:
    // Code and file name are joined into one string, such as "MEPCP114:face.bmp", so a test checks
    // both, and the order of several alerts, with one comparison.
    void alertDrag_Drop(const QString& code, const QString& fileName) override {
        alerts.push_back(code + QLatin1Char(':') + fileName);
    }
    void btnDispToZARP0230_Click(QVDZARP0070ImagesView*) override { ++storagePicks; }
    void openPreviewWindow(QVDZARP0070ImagesView* view) override { previews.push_back(view); }
    // Nothing is fetched here. The request is noted as id#number, and a test plays the arrival
    // itself by handing a picture to selectedImageFile. The number is the third argument the slot
    // got in setStoredFile, so 4 for MF1 comes back as "MF1#4".
    void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0070ImagesView*, int buttonNum) override {
        downloads.push_back(fileId + QLatin1Char('#') + QString::number(buttonNum));
    }
    void corectionViewPosition(QVDZARP0070ImagesView*) override {}

    QStringList alerts;
    QStringList downloads;
    // These pointers are borrowed. They dangle once SetUp replaces the slot or TearDown destroys
    // it, so compare or count them but do not keep them across either.
    std::vector<QVDZARP0070ImagesView*> previews;
    int storagePicks = 0;
};

// Returns the process's resident memory in KiB, taken from the VmRSS line: "VmRSS:" is six
// characters, so mid(6) leaves "  51234 kB", which trims and splits to 51234. The result is -1
// when the file cannot be opened or has no such line, so callers must check for a positive value
// before comparing.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Gives a test one slot wired to a recording owner, plus a folder for the files it chooses or
// drops. The owner is declared before the slot and so outlives it, which keeps the slot's delegate
// pointer valid during destruction.
class InputSlotTest : public test::MyNumberFixture {
protected:
    // Besides the framework's own call, the table tests call this at the start of a row to get a
    // fresh slot and an owner with no records. The temporary folder is a member and is not
    // renewed, so files written before the loop are still there in later rows.
    void SetUp() override {
        test::MyNumberFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        slot_ = std::make_unique<QVDZARP0070ImagesView>();
        // Assigning a new value clears the recorded calls in place; the owner's address does not
        // change, so the pointer given to the slot below stays the right one.
        owner_ = RecordingInputOwner();
        slot_->setDelegate(&owner_);
        slot_->setTitle(QStringLiteral("身元確認用ファイル"));
    }
    void TearDown() override {
        // The widget goes first, while whatever the base fixture set up still exists.
        slot_.reset();
        test::MyNumberFixture::TearDown();
    }

    // A file in the test's folder; `format` writes a real picture.
    QString file(const QString& name, const char* format = nullptr, const QByteArray& bytes = "some bytes") {
        const QString path = dir_.filePath(name);
        if (format != nullptr) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // EXPECT is needed here and below because the function returns a value; the ASSERT
            // macros return without one and compile in void functions only.
            EXPECT_TRUE(image.save(path, format));
        } else {
            // The file object is local to this branch, so it is flushed and closed before the path
            // is returned and the bytes are on disk when the slot opens it.
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        return path;
    }

    // Drops a mime payload on the slot's well; whether the drop was accepted.
    bool drop(QMimeData* mime) {
        // The payload goes straight to the well's takeDrop, without a real drag. This function
        // owns the payload and deletes it afterwards, so a caller must pass a new one for every
        // drop.
        const bool taken = slot_->imageViewWell->takeDrop(mime);
        delete mime;
        return taken;
    }
    // The returned object has no parent; drop() is what frees it.
    static QMimeData* localFiles(const QStringList& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }
    // Two calls give images with equal content, and QImage compares by content, so a test can hand
    // one to the slot and later compare the slot's picture with a second one.
    static QImage picture() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        return image;
    }

    QTemporaryDir dir_;
    RecordingInputOwner owner_;
    std::unique_ptr<QVDZARP0070ImagesView> slot_;
};

// The slot's life as a table: each row runs its steps on a fresh slot and
// says what it holds then.
TEST_F(InputSlotTest, SlotStates) {
    enum class Step { Stored, Downloaded, ChooseImage, ChooseDocument, Remove, Storage, StorageOriginal };
    // The order matters: the test casts the content variant's index to this type, so the names
    // must follow the order of the variant's alternatives, with the empty slot at 0 and the local
    // file at 3.
    enum class Held { Empty, Stored, Storage, Computer };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Held held;
        const char* fileId;  // what the confirmation reads as the slot's file id
        bool original;       // the file id equals the original id
        bool choosers;       // the PC and storage buttons
        bool previewable;
        const char* shot;
    };
    // In the rows, a filled slot has its choosers disabled until its content is removed. A stored
    // file can be previewed once its picture has arrived, whereas local and storage files come
    // with a picture and can be previewed at once.
    const Case cases[] = {
        {"empty", {}, Held::Empty, "", false, true, false, "QVDZARP0070ImagesView-empty"},
        {"stored, downloading",
         {Step::Stored},
         Held::Stored,
         "MF1",
         true,
         false,
         false,
         "QVDZARP0070ImagesView-stored-loading"},
        {"stored",
         {Step::Stored, Step::Downloaded},
         Held::Stored,
         "MF1",
         true,
         false,
         true,
         "QVDZARP0070ImagesView-stored"},
        {"stored, removed",
         {Step::Stored, Step::Downloaded, Step::Remove},
         Held::Empty,
         "",
         false,
         true,
         false,
         nullptr},
        {"stored, replaced by a local picture",
         {Step::Stored, Step::Remove, Step::ChooseImage},
         Held::Computer,
         "",
         false,
         false,
         true,
         "QVDZARP0070ImagesView-local-image"},
        {"a local document",
         {Step::ChooseDocument},
         Held::Computer,
         "",
         false,
         false,
         true,
         "QVDZARP0070ImagesView-local-document"},
        {"a storage file", {Step::Storage}, Held::Storage, "S9", false, false, true, "QVDZARP0070ImagesView-storage"},
        {"removed, the same storage file again",
         {Step::Stored, Step::Remove, Step::StorageOriginal},
         Held::Storage,
         "MF1",
         true,
         false,
         true,
         nullptr},
    };
    // Both files are written once and shared by the rows. The capital extension also makes the
    // local picture row check that the type test ignores case.
    const QString image = file(QStringLiteral("photo.JPG"), "JPG");
    const QString document = file(QStringLiteral("scan.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        RecordingFolderPicker picker;
        // The substitute picker is in place for this row alone, and an answer has to be queued
        // before the click that opens the dialog.
        ScopedFolderPicker scope(picker);
        for (const Step step : c.steps) {
            switch (step) {
                case Step::Stored:
                    slot_->setStoredFile(QStringLiteral("MF1"), QStringLiteral("0"), 3, false);
                    break;
                case Step::Downloaded:
                    // Stands in for the end of the download: the slot already holds MF1 and now
                    // gets the picture that makes its preview usable.
                    slot_->selectedImageFile(picture());
                    break;
                case Step::ChooseImage:
                    picker.answerNext(image);
                    slot_->btnPC->click();
                    break;
                case Step::ChooseDocument:
                    picker.answerNext(document);
                    slot_->btnPC->click();
                    break;
                case Step::Remove:
                    slot_->btmRemove->click();
                    break;
                case Step::Storage:
                    slot_->selectedStorageFile(QStringLiteral("S9"), QStringLiteral("a.png"), true, picture());
                    break;
                case Step::StorageOriginal:
                    // The id is the one the slot was first filled with, so after removal and a new
                    // choice from storage the file id equals the original again, although the
                    // content is now of the storage kind.
                    slot_->selectedStorageFile(QStringLiteral("MF1"), QStringLiteral("card.png"), true, picture());
                    break;
            }
        }
        const mynumber::ImageSlotModel model = slot_->model();
        // An index of 0 must mean empty, 1 stored, 2 storage and 3 local; reordering either the
        // variant or Held breaks this check.
        EXPECT_EQ(static_cast<Held>(model.content.index()), c.held);
        EXPECT_EQ(mynumber::fileIdOf(model.content), QLatin1String(c.fileId));
        // The test for an empty original comes first because a slot that never held a file has an
        // empty id on both sides, and "" equal to "" would wrongly count as the original file.
        EXPECT_EQ(!model.fileInfoOriginal.isEmpty() && mynumber::fileIdOf(model.content) == model.fileInfoOriginal,
                  c.original);
        EXPECT_EQ(slot_->btnPC->isEnabled(), c.choosers);
        EXPECT_EQ(slot_->btnServer->isEnabled(), c.choosers);
        // isVisibleTo asks whether the button would show if the slot were shown; isVisible would
        // be false for a slot that is not on screen.
        EXPECT_EQ(slot_->btmRemove->isVisibleTo(slot_.get()), c.held != Held::Empty);
        EXPECT_EQ(slot_->btnPreview->isVisibleTo(slot_.get()) && slot_->btnPreview->isEnabled(), c.previewable);
        if (const auto* local = std::get_if<SlotFromComputer>(&model.content)) {
            // Only the path and a preview are kept.
            EXPECT_TRUE(local->localPath == image || local->localPath == document);
            EXPECT_FALSE(slot_->picture().isNull());
        }
        EXPECT_TRUE(owner_.alerts.isEmpty());
        if (c.shot != nullptr) render(slot_.get(), c.shot);
        owner_.alerts.clear();
    }
}

// The number slot's switch asks for the stored picture and says what it
// does: show, then hide once the picture is there.
TEST_F(InputSlotTest, TheNumberSlotsSwitch) {
    // The last argument makes this the slot with a show and hide switch, and 4 is the number the
    // owner gets back with the download request.
    slot_->setStoredFile(QStringLiteral("MF1"), QStringLiteral("0"), 4, true);
    ASSERT_TRUE(slot_->btnDispSwitch->isVisibleTo(slot_.get()));
    EXPECT_EQ(slot_->btnDispSwitch->text(), QStringLiteral("表示"));
    slot_->btnDispSwitch->click();
    // The list has exactly one entry, so filling the slot asked for nothing by itself; the click
    // did.
    EXPECT_EQ(owner_.downloads, QStringList{QStringLiteral("MF1#4")});
    // The test plays the owner's part when the file arrives: first the picture, then the switch.
    // The caption checked next depends on both having been done.
    slot_->selectedImageFile(picture());
    slot_->setDispSwitch();
    EXPECT_EQ(slot_->btnDispSwitch->text(), QStringLiteral("非表示"));
    EXPECT_EQ(slot_->btnPreview->text(), QStringLiteral("拡大表示"));
    render(slot_.get(), "QVDZARP0070ImagesView-number-shown");
    slot_->btnDispSwitch->click();
    EXPECT_EQ(slot_->btnDispSwitch->text(), QStringLiteral("表示"));
    // Hiding sends no second request; the count is still the one from the first click.
    EXPECT_EQ(owner_.downloads.size(), 1);
}

TEST_F(InputSlotTest, TheOpenDialogOffersTheTwelveTypesInEitherCase) {
    RecordingFolderPicker picker;
    ScopedFolderPicker scope(picker);
    // Even a cancelled dialog is recorded, so the filter can be examined without choosing a file,
    // and the slot must still be empty afterwards.
    picker.cancelNext();
    slot_->btnPC->click();
    ASSERT_EQ(picker.count(), 1);
    const RecordingFolderPicker::Request& request = picker.requests().front();
    EXPECT_EQ(request.kind, RecordingFolderPicker::Kind::OpenFiles);
    EXPECT_FALSE(request.multiple);
    for (const char* type : {"jpg", "jpeg", "gif", "png", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf", "txt"}) {
        const QString lower = QStringLiteral("*.") + QLatin1String(type);
        // The pattern must be followed by a space or the closing bracket. Without that, "*.doc"
        // would be found inside "*.docx" and a missing type would go unnoticed.
        EXPECT_TRUE(request.filter.contains(lower + QLatin1Char(' ')) || request.filter.contains(lower + ')')) << type;
        EXPECT_TRUE(request.filter.contains(lower.toUpper())) << type;
    }
    EXPECT_FALSE(request.filter.contains(QStringLiteral("bmp"), Qt::CaseInsensitive));
    EXPECT_TRUE(std::holds_alternative<SlotEmpty>(slot_->content()));

    // A chosen file of another type is refused by name; an unreadable picture too.
    picker.answerNext(file(QStringLiteral("notes.csv")));
    slot_->btnPC->click();
    picker.answerNext(file(QStringLiteral("broken.png"), nullptr, "no picture at all"));
    slot_->btnPC->click();
    // The two refusals differ: notes.csv fails on its extension, while broken.png has an accepted
    // extension and fails when it is decoded. Neither leaves anything in the slot.
    EXPECT_EQ(owner_.alerts,
              (QStringList{QStringLiteral("MEPCP114:notes.csv"), QStringLiteral("MECPZ411:broken.png")}));
    EXPECT_TRUE(std::holds_alternative<SlotEmpty>(slot_->content()));
}

// The well takes one local file; the whole decision is made when it lands.
// A filled slot refuses a picture and takes a document in place of its
// content.
TEST_F(InputSlotTest, Drops) {
    struct Case {
        const char* name;
        // A function rather than a ready object, because drop() deletes the payload; it is built
        // when its row runs. The lambdas refer to the paths below by reference and must not
        // outlive the test.
        std::function<QMimeData*()> payload;
        bool filledBefore;
        bool accepted;
        const char* alert;  // "" for none
    };
    const QString png = file(QStringLiteral("face.png"), "PNG");
    // This is a real, readable picture, so its refusal can come from the type and not from a
    // decoding error.
    const QString bmp = file(QStringLiteral("face.bmp"), "BMP");
    const QString zip = file(QStringLiteral("papers.zip"), nullptr, QByteArrayLiteral("PK\x03\x04 not a picture"));
    const QString broken = file(QStringLiteral("broken.jpg"), nullptr, "no picture at all");
    // Refusals come in two sorts. A BMP and an unreadable picture are reported by code and name; a
    // ZIP, two files, a remote URL and a picture on a filled slot are turned down without an
    // alert.
    const Case cases[] = {
        {"a picture on an empty slot", [&] { return localFiles({png}); }, false, true, ""},
        {"a BMP", [&] { return localFiles({bmp}); }, false, false, "MEPCP114:face.bmp"},
        {"a ZIP", [&] { return localFiles({zip}); }, false, false, ""},
        {"an unreadable picture", [&] { return localFiles({broken}); }, false, false, "MECPZ411:broken.jpg"},
        {"two files",
         [&] {
             // The same valid picture twice: either one alone would be taken, so the number of
             // files is what refuses the drop.
             return localFiles({png, png});
         },
         false, false, ""},
        {"a remote URL",
         [] {
             auto* mime = new QMimeData;
             mime->setUrls({QUrl(QStringLiteral("https://example.jp/face.png"))});
             return mime;
         },
         false, false, ""},
        {"a picture on a filled slot", [&] { return localFiles({png}); }, true, false, ""},
        {"a document on a filled slot", [&] { return localFiles({file(QStringLiteral("a.pdf"))}); }, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.filledBefore) {
            slot_->setStoredFile(QStringLiteral("MF1"), QStringLiteral("0"), 1, false);
            // The picture is delivered as well, so the slot is completely filled and the refused
            // drop can be checked for leaving both the id and the picture alone.
            slot_->selectedImageFile(picture());
        }
        EXPECT_EQ(drop(c.payload()), c.accepted);
        // With no alerts the joined text is empty and matches the "" of the table; a second,
        // unexpected alert would show up after a comma.
        EXPECT_EQ(owner_.alerts.join(QLatin1Char(',')), QLatin1String(c.alert));
        if (c.filledBefore && c.accepted) {
            // The document replaced the stored file; the original id stays.
            ASSERT_TRUE(std::holds_alternative<SlotFromComputer>(slot_->content()));
            EXPECT_STREQ(std::get<SlotFromComputer>(slot_->content()).iconName, "icnPdf");
            EXPECT_EQ(slot_->fileInfoOriginal(), QStringLiteral("MF1"));
            EXPECT_TRUE(slot_->btnPreview->isEnabled());
        } else if (c.filledBefore) {
            // Nothing changed: the stored file stays, with its picture.
            ASSERT_TRUE(std::holds_alternative<SlotStored>(slot_->content()));
            EXPECT_EQ(mynumber::fileIdOf(slot_->content()), QStringLiteral("MF1"));
            EXPECT_EQ(slot_->picture(), picture());
        } else {
            // On an empty slot, acceptance and a local file as content must go together: a refused
            // drop may not leave a half-taken file behind.
            EXPECT_EQ(std::holds_alternative<SlotFromComputer>(slot_->content()), c.accepted);
        }
    }
}

// A large document is taken by its path: it is never read into memory, not
// even for its preview.
TEST_F(InputSlotTest, ALargeDocumentStaysOnDisk) {
    const QString path = dir_.filePath(QStringLiteral("huge.PDF"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Resizing gives the file its 200 MiB without the test holding that much data, which would
        // distort the memory measured below.
        ASSERT_TRUE(out.resize(qint64{200} * 1024 * 1024));
    }
    // Measured after the file exists, so that the difference covers just the choosing and the
    // preview.
    const long before = residentKiB();
    // A result of -1 stops the test here, since a difference from it would mean nothing.
    ASSERT_GT(before, 0);
    RecordingFolderPicker picker;
    ScopedFolderPicker scope(picker);
    picker.answerNext(path);
    slot_->btnPC->click();
    ASSERT_TRUE(std::holds_alternative<SlotFromComputer>(slot_->content()));
    slot_->btnPreview->click();
    ASSERT_EQ(owner_.previews.size(), 1u);
    // A local document goes to the image viewer with the small picture the slot keeps, not to the
    // paged preview.
    const mynumber::PreviewTarget target = mynumber::slotPreviewTarget(slot_->content());
    EXPECT_EQ(target.kind, PreviewKind::ImageViewer);
    const QImage shown = slot_->picture();
    EXPECT_FALSE(shown.isNull());
    EXPECT_LT(shown.sizeInBytes(), 4 * 1024 * 1024);
    // Both sides are in KiB, so the limit is 32 MiB. Reading the document in would add about
    // 204800 KiB, far above it, while ordinary allocations have room below.
    EXPECT_LT(residentKiB() - before, 32 * 1024);
}

// A large photo is decoded scaled: the slot never holds it at full size.
TEST_F(InputSlotTest, ALargePhotoIsKeptScaled) {
    const QString path = dir_.filePath(QStringLiteral("big.png"));
    // At four bytes a pixel this is 60,000,000 bytes in full size, which is what the slot must not
    // keep.
    QImage big(5000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkYellow);
    ASSERT_TRUE(big.save(path, "PNG"));
    big = QImage();
    ASSERT_TRUE(slot_->takeLocalFile(path, false));
    const QImage kept = slot_->picture();
    EXPECT_LE(std::max(kept.width(), kept.height()), mynumber::kPreviewEdge);
    // Checks the 5:3 shape in whole numbers: 500 by 300 would give 1500 on both sides. The
    // comparison is exact, so a scaled size that is one pixel off in either direction fails.
    EXPECT_EQ(kept.width() * 3, kept.height() * 5);
}

// Downloaded bytes that are no picture name the icon of their document.
TEST(InputAttachments, DocumentIconsByContent) {
    // Builds just enough of a ZIP for detection, not a readable archive. The length 8 must be
    // given because the literal contains zero bytes and would otherwise end at the first. With the
    // 22 zeros the first header is 30 bytes long, the fixed part before an entry's name; the part
    // name that decides the type follows later.
    const auto zip = [](const char* part) {
        std::string bytes("PK\x03\x04\x14\x00\x06\x00", 8);
        return bytes + std::string(22, '\0') + "[Content_Types].xml<Types/>" + bytes + part;
    };
    // The 8 signature bytes and 504 zeros fill 512 bytes, and the stream name follows directly.
    // Names are stored in UTF-16, low byte first, so a zero is added after each letter: "Workbook"
    // becomes 16 bytes.
    const auto compound = [](const char* stream) {
        std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        bytes += std::string(504, '\0');
        for (const char* c = stream; *c != '\0'; ++c) bytes.append({*c, '\0'});
        return bytes;
    };
    // The container alone decides nothing: the same ZIP start leads to Word, PowerPoint or, with
    // an unknown part, the general file icon, which plain text gets too.
    const struct {
        const char* name;
        std::string bytes;
        const char* icon;
    } cases[] = {
        {"PDF", test::pdfBytes(), "icnPdf"},
        {"workbook", test::xlsxBytes(), "icnExcel"},
        {"Word document", zip("word/document.xml"), "icnWord"},
        {"presentation", zip("ppt/presentation.xml"), "icnPowerpoint"},
        {"older Word document", compound("WordDocument"), "icnWord"},
        {"older workbook", compound("Workbook"), "icnExcel"},
        {"older presentation", compound("PowerPoint Document"), "icnPowerpoint"},
        {"other ZIP", zip("readme.txt"), "icnFile"},
        {"text", "氏名,住所\n", "icnFile"},
    };
    for (const auto& c : cases) EXPECT_STREQ(mynumber::documentIconOfContent(c.bytes), c.icon) << c.name;
}

TEST(InputAttachments, PreviewTargets) {
    // The pixels are left unset; the checks below look at the kind, id and server of a target and
    // not at the picture.
    const QImage picture(4, 4, QImage::Format_RGB32);
    // For a stored file the flag decides: "1" gives the paged preview, "0" or an absent flag the
    // image viewer. For a storage file the flag is not enough, since the CSV carries "1" and still
    // opens nothing. Stored files name the server "my", storage files an empty one.
    const struct {
        const char* name;
        mynumber::SlotContent content;
        PreviewKind kind;
        const char* fileId;
        const char* server;
    } contents[] = {
        {"stored, no preview flag", SlotStored{"MF1", "0", picture}, PreviewKind::ImageViewer, "MF1", "my"},
        {"stored, flag absent", SlotStored{"MF1", "", picture}, PreviewKind::ImageViewer, "MF1", "my"},
        {"stored, previewable", SlotStored{"MF1", "1", picture}, PreviewKind::PagedPreview, "MF1", "my"},
        {"storage PDF in capitals", SlotFromStorage{"S1", "SCAN.PDF", "1", picture}, PreviewKind::PagedPreview, "S1",
         ""},
        {"storage JPG", SlotFromStorage{"S2", "face.JPG", "0", picture}, PreviewKind::ImageViewer, "S2", ""},
        {"storage CSV", SlotFromStorage{"S3", "list.csv", "1", picture}, PreviewKind::None, "", ""},
        {"local", SlotFromComputer{"/tmp/a.png", picture, nullptr}, PreviewKind::ImageViewer, "", ""},
        {"empty", SlotEmpty{}, PreviewKind::None, "", ""},
    };
    for (const auto& s : contents) {
        const mynumber::PreviewTarget target = mynumber::slotPreviewTarget(s.content);
        EXPECT_EQ(target.kind, s.kind) << s.name;
        EXPECT_EQ(target.fileId, QLatin1String(s.fileId)) << s.name;
        EXPECT_EQ(target.fileServer, QLatin1String(s.server)) << s.name;
    }
    const QString manual = QStringLiteral("//手動バックアップ/PC1/a.png");
    // The move type separates the two uses of kind "0": "1" opens the file detail with the name
    // cut from the path, "0" the image viewer without a name, and without an id either when the
    // path is empty. An unknown kind gives a default target.
    const struct {
        const char* type;
        const char* moveType;
        QString path;
        mynumber::PreviewTarget target;
    } rows[] = {
        {"1", "1", QStringLiteral("/書類/見積.pdf"), {PreviewKind::PagedPreview, "F1", "見積.pdf", "srv"}},
        {"0", "1", QStringLiteral("/書類/a.png"), {PreviewKind::FileDetail, "F1", "a.png", "srv", false}},
        {"0", "1", manual, {PreviewKind::FileDetail, "F1", "a.png", "srv", true}},
        {"0", "0", QStringLiteral("/書類/a.png"), {PreviewKind::ImageViewer, "F1", "", "srv"}},
        {"0", "0", QString(), {PreviewKind::ImageViewer, "", "", "srv"}},
        {"2", "1", QStringLiteral("/a"), {}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(mynumber::rowPreviewTarget(QLatin1String(r.type), QLatin1String(r.moveType), QStringLiteral("F1"),
                                             r.path, QStringLiteral("srv")),
                  r.target)
            << r.type << r.moveType << r.path.toStdString();
    }
}

TEST(InputAttachments, KindsByExtensionInEitherCase) {
    // The text after the last dot counts: "h.png.exe" is no picture, and "png" without a dot has
    // no extension at all.
    const struct {
        const char* name;
        mynumber::AttachmentKind kind;
        const char* icon;
    } cases[] = {
        {"a.jpeg", mynumber::AttachmentKind::Image, nullptr},
        {"A.GIF", mynumber::AttachmentKind::Image, nullptr},
        {"b.Docx", mynumber::AttachmentKind::Document, "icnWord"},
        {"c.XLS", mynumber::AttachmentKind::Document, "icnExcel"},
        {"d.pptx", mynumber::AttachmentKind::Document, "icnPowerpoint"},
        {"e.pdf", mynumber::AttachmentKind::Document, "icnPdf"},
        {"f.TXT", mynumber::AttachmentKind::Document, "icnFile"},
        {"g.bmp", mynumber::AttachmentKind::Other, nullptr},
        {"png", mynumber::AttachmentKind::Other, nullptr},
        {"h.png.exe", mynumber::AttachmentKind::Other, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mynumber::attachmentKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
        // The string comparison treats two null pointers as equal but null and "" as different, so
        // pictures and refused types must return null, not an empty name.
        EXPECT_STREQ(mynumber::documentIconOf(QString::fromUtf8(c.name)), c.icon) << c.name;
    }
}

TEST(InputDownloads, AtMostAFewRunAtOnceAndEachFinishStartsTheNext) {
    mynumber::DownloadQueue queue;
    std::vector<int> started;
    // A job starts inside enqueue while there is a free place, so 0, 1 and 2 have run when the
    // loop ends and 3 and 4 wait. The index is captured by value because the later jobs run after
    // the loop.
    for (int i = 0; i < 5; ++i) queue.enqueue([&started, i] { started.push_back(i); });
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.running(), mynumber::kParallelFileDownloads);
    EXPECT_EQ(queue.waiting(), 2);
    // The freed place goes to job 3 at once, so three are running again and one is left waiting.
    queue.finished();
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3}));
    queue.finished();
    // The call before this one started job 4; now nothing waits, so the number running drops from
    // 3 to 2.
    queue.finished();
    EXPECT_EQ(started.size(), 5u);
    EXPECT_EQ(queue.running(), 2);
    queue.finished();
    queue.finished();
    queue.finished();  // one too many does not go below zero
    EXPECT_EQ(queue.running(), 0);
    // After the extra finish the queue must still work from zero: a new job starts immediately. A
    // count below zero would later let more jobs run together than the limit allows.
    queue.enqueue([&started] { started.push_back(9); });
    EXPECT_EQ(started.back(), 9);
}

}  // namespace
}  // namespace tenmori
