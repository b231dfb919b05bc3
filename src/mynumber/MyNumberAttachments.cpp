/*
 * Decides how an attachment is treated from its name, its bytes or the state of its slot. One
 * constant table of extensions drives the kind, the icon, the dialog filter and the acceptance of
 * local files, so a change to it reaches all four. takeLocalFile makes slot content from a path,
 * and slotPreviewTarget turns slot content into the window to open. rowPreviewTarget does the same
 * for rows described by type strings, and documentIconOfContent needs no name at all.
 */
#include "mynumber/MyNumberAttachments.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <array>
#include <string>
#include <string_view>

namespace tenmori::mynumber {

namespace {

struct TypeRow {
    const char* extension;
    AttachmentKind kind;
    const char* icon;
};

// The size is written out and must match the rows: a spare entry would have a null extension.
// Pictures have a null icon, so documentIconOf returns null for them just as for unknown types.
constexpr std::array<TypeRow, 12> kAttachmentTypes = {{
    {"jpg", AttachmentKind::Image, nullptr},
    {"jpeg", AttachmentKind::Image, nullptr},
    {"gif", AttachmentKind::Image, nullptr},
    {"png", AttachmentKind::Image, nullptr},
    {"doc", AttachmentKind::Document, "icnWord"},
    {"docx", AttachmentKind::Document, "icnWord"},
    {"xls", AttachmentKind::Document, "icnExcel"},
    {"xlsx", AttachmentKind::Document, "icnExcel"},
    {"ppt", AttachmentKind::Document, "icnPowerpoint"},
    {"pptx", AttachmentKind::Document, "icnPowerpoint"},
    {"pdf", AttachmentKind::Document, "icnPdf"},
    {"txt", AttachmentKind::Document, "icnFile"},
}};

const TypeRow* typeOf(const QString& name) {
    // Only the part after the last dot counts: "scan.v2.PDF" gives "pdf", and a name without a dot
    // gives an empty suffix that matches no row.
    const QString extension = QFileInfo(name).suffix().toLower();
    for (const TypeRow& row : kAttachmentTypes) {
        if (extension == QLatin1String(row.extension)) return &row;
    }
    return nullptr;
}

// A picture decoded from the file, scaled down to fit the preview edge; the
// reader never holds the whole file.
QImage scaledPicture(QImageReader& reader) {
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kPreviewEdge || size.height() > kPreviewEdge)) {
        // This has to be set before read(). A picture of 4000 x 3000 is decoded as 1600 x 1200;
        // one that fits already keeps its size.
        reader.setScaledSize(size.scaled(kPreviewEdge, kPreviewEdge, Qt::KeepAspectRatio));
    }
    return reader.read();
}

// substr cuts the count to what is there, so input shorter than the prefix compares unequal
// instead of being read past its end.
bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The position of a name in an Office file's own table of parts (a ZIP's
// names are plain, an older file's UTF-16); npos when absent.
size_t findName(std::string_view bytes, std::string_view name, bool utf16) {
    if (!utf16) return bytes.find(name);
    std::string wide;
    // A zero byte after each character makes little-endian UTF-16, which is right only for ASCII
    // names like those in kMarks.
    for (const char c : name) wide.append({c, '\0'});
    return bytes.find(wide);
}

}  // namespace

const char* documentIconOfContent(std::string_view bytes) {
    if (startsWith(bytes, "%PDF-")) return "icnPdf";
    const bool zip = startsWith(bytes, std::string_view("PK\x03\x04", 4));
    const bool compound = startsWith(bytes, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    if (!zip && !compound) return "icnFile";
    // The part named first tells the program.
    struct Mark {
        std::string_view zipName;
        std::string_view compoundName;
        const char* icon;
    };
    constexpr std::array<Mark, 3> kMarks = {{
        {"word/", "WordDocument", "icnWord"},
        {"xl/", "Workbook", "icnExcel"},
        {"ppt/", "PowerPoint Document", "icnPowerpoint"},
    }};
    const char* icon = "icnFile";
    size_t first = std::string_view::npos;
    for (const Mark& mark : kMarks) {
        // At most one of zip and compound is true, so the choice of name and the UTF-16 flag
        // always agree.
        const size_t at = findName(bytes, zip ? mark.zipName : mark.compoundName, compound);
        // npos is the largest size_t, so an absent name never wins and "icnFile" remains when none
        // is found. With "word/" at 4000 and "xl/" at 900 the second replaces the first, and the
        // icon is Excel's.
        if (at < first) {
            first = at;
            icon = mark.icon;
        }
    }
    return icon;
}

QString fileIdOf(const SlotContent& content) {
    if (const auto* stored = std::get_if<SlotStored>(&content)) return stored->fileId;
    if (const auto* storage = std::get_if<SlotFromStorage>(&content)) return storage->fileId;
    return QString();
}

bool isFilled(const SlotContent& content) { return !std::holds_alternative<SlotEmpty>(content); }

AttachmentKind attachmentKindOf(const QString& name) {
    const TypeRow* row = typeOf(name);
    return row == nullptr ? AttachmentKind::Other : row->kind;
}

const char* documentIconOf(const QString& name) {
    const TypeRow* row = typeOf(name);
    return row == nullptr ? nullptr : row->icon;
}

QString attachmentFileFilter() {
    QStringList patterns;
    for (const TypeRow& row : kAttachmentTypes) {
        const QString extension = QLatin1String(row.extension);
        // Each row adds two patterns, such as "*.jpg" and "*.JPG".
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return QStringLiteral("ファイル (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The content is written only when the result is Taken; with any other result the caller's object
// stays as it was. All three fields are set together, so a reused object keeps nothing of its
// former file.
LocalFileCheck takeLocalFile(const QString& path, bool dropped, SlotFromComputer* content) {
    const TypeRow* row = typeOf(path);
    if (row == nullptr) {
        // A picture of another type (a BMP) is named; anything else dropped
        // is simply not taken.
        QImageReader probe(path);
        // canRead judges the file's content, not its name. A dropped BMP is thus NotAllowed and a
        // dropped folder Ignored, while a chosen file is NotAllowed either way.
        if (probe.canRead() || !dropped) return LocalFileCheck::NotAllowed;
        return LocalFileCheck::Ignored;
    }
    if (row->kind == AttachmentKind::Document) {
        QFile file(path);
        // Opening only proves that the file can be read; no bytes are taken, and it closes when
        // `file` goes out of scope. The isFile test turns away a folder named like "a.pdf".
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return LocalFileCheck::Unreadable;
        content->localPath = path;
        content->picture = QImage();
        content->iconName = row->icon;
        return LocalFileCheck::Taken;
    }
    QImageReader reader(path);
    // Applies the orientation stored in a photo. The size limit is a square, so a picture turned
    // by 90 degrees still fits it.
    reader.setAutoTransform(true);
    QImage picture = scaledPicture(reader);
    // A null picture covers a missing file as well as one whose content cannot be decoded.
    if (picture.isNull()) return LocalFileCheck::Unreadable;
    content->localPath = path;
    content->picture = std::move(picture);
    content->iconName = nullptr;
    return LocalFileCheck::Taken;
}

PreviewTarget slotPreviewTarget(const SlotContent& content) {
    if (const auto* stored = std::get_if<SlotStored>(&content)) {
        // Any flag other than "0" or empty leads to the paged preview.
        if (stored->previewFlag.isEmpty() || stored->previewFlag == QLatin1String("0")) {
            return {PreviewKind::ImageViewer, stored->fileId, QString(), QStringLiteral("my")};
        }
        return {PreviewKind::PagedPreview, stored->fileId, QString(), QStringLiteral("my")};
    }
    if (const auto* storage = std::get_if<SlotFromStorage>(&content)) {
        // The name alone decides here; the preview flag of a storage file is not consulted.
        switch (attachmentKindOf(storage->fileName)) {
            case AttachmentKind::Image:
                return {PreviewKind::ImageViewer, storage->fileId, QString(), QString()};
            case AttachmentKind::Document:
                return {PreviewKind::PagedPreview, storage->fileId, QString(), QString()};
            case AttachmentKind::Other:
                return {};
        }
    }
    if (std::holds_alternative<SlotFromComputer>(content)) {
        // A picture, or the icon that stands for a document.
        return {PreviewKind::ImageViewer, QString(), QString(), QString()};
    }
    return {};
}

PreviewTarget rowPreviewTarget(const QString& type, const QString& moveType, const QString& fileId, const QString& path,
                               const QString& fileServer) {
    // The last path part is the name: "a/b/c.pdf" gives "c.pdf".
    const QString name = path.isEmpty() ? QString() : path.section(QLatin1Char('/'), -1);
    // Type "1" is settled first, so the move type matters only for type "0".
    if (type == QLatin1String("1")) return {PreviewKind::PagedPreview, fileId, name, fileServer};
    if (type != QLatin1String("0")) return {};
    if (moveType == QLatin1String("0")) {
        // Without a path the viewer gets an empty file id, even if the row has one.
        return {PreviewKind::ImageViewer, path.isEmpty() ? QString() : fileId, QString(), fileServer};
    }
    return {PreviewKind::FileDetail, fileId, name, fileServer, path.contains(QStringLiteral("//手動バックアップ/"))};
}

}  // namespace tenmori::mynumber
