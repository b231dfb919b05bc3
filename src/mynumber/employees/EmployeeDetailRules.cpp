/*
 * Pure decision helpers for the employee detail screens: which status buttons apply, which viewer
 * opens a file, and how names and reasons are trimmed. They keep no state and can be called in any
 * order. Values they do not recognise yield disabled buttons or no viewer instead of an error.
 */
#include "mynumber/employees/EmployeeDetailRules.h"

namespace tenmori::employee_detail {

namespace {

constexpr int kToolTipLimit = 1000;

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace

StatusButtons statusButtonsFor(const std::string& status) {
    StatusButtons buttons;
    buttons.approve = status == "1";
    buttons.remand = status == "1";
    buttons.deny = status == "0" || status == "1" || status == "2";
    return buttons;
}

ViewerTarget viewerFor(const QString& fileServer, const QString& previewKind, const QString& path,
                       const QString& fileId, const QString& moveType) {
    ViewerTarget target;
    target.fileServer = fileServer;
    if (previewKind == QLatin1String("0") && moveType == QLatin1String("0")) {
        target.viewer = Viewer::Image;
        // An image slot with an empty path passes on no id, even if the caller supplied one.
        target.fileId = path.isEmpty() ? QString() : fileId;
    } else if (previewKind == QLatin1String("0")) {
        target.viewer = Viewer::FileDetail;
        target.fileId = fileId;
        target.fileName = lastComponent(path);
        // The folder must directly follow a double slash: "a//手動バックアップ/b.pdf" sets the flag and
        // gives the name "b.pdf".
        target.securitySpace = path.contains(QStringLiteral("//手動バックアップ/"));
    } else if (previewKind == QLatin1String("1")) {
        target.viewer = Viewer::PagedPreview;
        target.fileId = fileId;
        target.fileName = lastComponent(path);
    }
    return target;
}

QString linkToolTip(const QString& name) {
    if (name.size() <= kToolTipLimit) return name;
    return name.left(kToolTipLimit) + QStringLiteral("…");
}

QString trimBlanksAndTabs(const QString& text) {
    // White space without the line breaks: tabs and the space separators.
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    // The range is half-open; for all-blank text first reaches last, so the second loop stops and
    // the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text.at(first))) ++first;
    while (last > first && blank(text.at(last - 1))) --last;
    return text.mid(first, last - first);
}

bool hasReason(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace tenmori::employee_detail
