#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <string_view>
#include <variant>

namespace tenmori {

// The attachments of a MyNumber person (the individual-number card file and
// the identity files) as the input screens hold them: one typed state per
// slot, the rules for the file types a slot takes, the cheap preview of a
// local file and which window a preview opens. No widgets here.
namespace mynumber {

// ---- what a slot holds ---------------------------------------------------------

// Nothing chosen.
struct SlotEmpty {};
// The file stored with the record on the service; the picture once it was
// downloaded (null until then): the file's own picture, or the icon of its
// type for a document.
struct SlotStored {
    QString fileId;
    QString previewFlag;  // "1" when the service can preview the file
    QImage picture;
};
// A file of the online storage: its id, name and preview flag, and the
// preview picture the service served for it.
struct SlotFromStorage {
    QString fileId;
    QString fileName;
    QString previewFlag;
    QImage picture;
};
// A file of this computer: the only content that is uploaded. The slot keeps
// the path and a scaled preview (an image) or the icon of its type (a
// document), never the file's bytes.
struct SlotFromComputer {
    QString localPath;
    QImage picture;
    const char* iconName = nullptr;  // set for a document
};
using SlotContent = std::variant<SlotEmpty, SlotStored, SlotFromStorage, SlotFromComputer>;

// One slot as the confirmation reads it: its content and the id of the
// stored file it was loaded with, which a removal keeps (choosing the same
// storage file again counts as unchanged).
struct ImageSlotModel {
    SlotContent content;
    QString fileInfoOriginal;
};

// The "fileID" of a slot's file description: the stored or storage file id,
// else "".
QString fileIdOf(const SlotContent& content);
bool isFilled(const SlotContent& content);

// ---- file types ----------------------------------------------------------------

enum class AttachmentKind {
    Image,     // jpg, jpeg, gif, png: shown as the picture
    Document,  // doc, docx, xls, xlsx, ppt, pptx, pdf, txt: shown as its type's icon
    Other,     // not taken
};
// By the name's extension in either letter case.
AttachmentKind attachmentKindOf(const QString& name);
// The icon image of a document type ("icnWord", "icnExcel", "icnPowerpoint",
// "icnPdf", "icnFile"); null for any other name.
const char* documentIconOf(const QString& name);
// The document icon for downloaded bytes that are no picture, told by their
// content: a PDF, a Word, Excel or PowerPoint file of either generation, and
// the plain file icon ("icnFile") for text and anything else.
const char* documentIconOfContent(std::string_view bytes);
// The open dialog's filter: the twelve types in either letter case.
QString attachmentFileFilter();

// The pictures are decoded scaled to fit this size: a large photo never sits
// whole in memory.
inline constexpr int kPreviewEdge = 1600;

// What taking a local file into a slot found.
enum class LocalFileCheck {
    Taken,       // the content was made
    Unreadable,  // 2021
    NotAllowed,  // 3237: a type outside the twelve that is a picture, or a chosen file of another type
    Ignored,     // a dropped file that is neither: nothing happens
};
// Checks a local file and makes its slot content: an image is checked and
// decoded scaled from the file, a document is checked for reading and gets
// its icon. `dropped`: a file of another type that is no picture is ignored
// (a chosen one is refused with 3237).
LocalFileCheck takeLocalFile(const QString& path, bool dropped, SlotFromComputer* content);

// ---- previews ------------------------------------------------------------------

enum class PreviewKind { None, ImageViewer, PagedPreview, FileDetail };
struct PreviewTarget {
    PreviewKind kind = PreviewKind::None;
    QString fileId;
    QString fileName;
    QString fileServer;
    bool securitySpace = false;  // the file detail of a manual backup
    bool operator==(const PreviewTarget&) const = default;
};
// A slot's preview button: a stored file shows its picture (flag "0" or
// none) or the paged preview of the MyNumber store ("my"); a storage file by
// its name's extension (images in the viewer, documents in the paged
// preview of the online storage); a local file its picture or its icon.
PreviewTarget slotPreviewTarget(const SlotContent& content);
// A related-file row or a read-only slot: type "1" the paged preview, "0"
// with move type "0" the image viewer, "0" otherwise the file detail (of
// the security area when the path runs through the manual backups).
PreviewTarget rowPreviewTarget(const QString& type, const QString& moveType, const QString& fileId, const QString& path,
                               const QString& fileServer);

}  // namespace mynumber
}  // namespace tenmori
