#pragma once

#include <QString>
#include <string>

namespace tenmori::employee_detail {

// Texts of the error table these screens ask and warn with.
inline constexpr int kMsgTooLong = 3225;              // "%sは%s文字以内で入力してください。"
inline constexpr int kMsgConfirmStatusChange = 3240;  // "ステータスを%sに変更します。..."
inline constexpr int kMsgConfirmDelete = 3241;        // "%sを削除します。..."
inline constexpr int kMsgConfirmLeave = 3242;  // "画面を移動すると入力／編集した情報がクリアされます。..."

// The employee detail's status buttons for a record's approval status:
// Approve and Remand only for "1" (unconfirmed), Deny for "0", "1" and "2".
struct StatusButtons {
    bool approve = false;
    bool remand = false;
    bool deny = false;
};
StatusButtons statusButtonsFor(const std::string& status);

// The viewer an attachment or a related file opens in.
enum class Viewer {
    None,          // a preview kind the client has no viewer for
    Image,         // the attachment image viewer, with the picture the slot holds
    FileDetail,    // the file detail with its image
    PagedPreview,  // the paged preview of the stored file
};

// What the viewer is handed.
struct ViewerTarget {
    Viewer viewer = Viewer::None;
    QString fileId;
    QString fileName;  // the path's last component
    QString fileServer;
    bool securitySpace = false;  // the path lies in the manual-backup area
};

// The viewer for a preview kind ("0" image, "1" paged preview) and a move
// type ("0" from an image slot, "1" from a related-file link).
ViewerTarget viewerFor(const QString& fileServer, const QString& previewKind, const QString& path,
                       const QString& fileId, const QString& moveType);

// The tooltip of a related-file link: the name, cut to its first 1000
// characters followed by "…" when longer.
QString linkToolTip(const QString& name);

// The twelve asterisks shown in place of an individual number.
inline const QString kMaskedNumber = QStringLiteral("************");

// The remand reason: blanks and tabs (not line breaks) trimmed at both ends.
QString trimBlanksAndTabs(const QString& text);
// Whether the reason holds anything but white space and line breaks.
bool hasReason(const QString& text);
// The longest reason, in UTF-16 units.
inline constexpr int kRemandReasonLimit = 200;

}  // namespace tenmori::employee_detail
