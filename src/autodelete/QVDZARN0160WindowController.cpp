/*
 * Adds to the shared setting form what is particular to a single folder: its heading, the request
 * for its details and the keys it keeps for the confirmation. The folder is the first entry of
 * items_, and folderId is the one place that reads it. The path comes from the service's answer on
 * a first opening and from autoDeleteSetData_ on a return from the confirmation; both ways end in
 * showFolderPath.
 */
#include "autodelete/QVDZARN0160WindowController.h"

#include <QLabel>

#include "autodelete/AutoDeleteScreens.h"
#include "core/AutoDeleteFileList.h"
#include "core/FileData.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"

namespace tenmori {

// The values match Variant's fields by position, so their order must follow its declaration. The
// notices are broken by hand to fit the form's width.
const AutoDeleteSettingForm::Variant QVDZARN0160WindowController::kVariant{
    autodelete::kFormFolderSettingDone,
    autodelete::kFormFolderSettingBack,
    "1000",
    "AutoDeleteSetting/QVDZARN0160WindowController",
    "-[QVDZARN0160WindowController bwAutoDeleteSet_RunWorkerCompleted:]",
    "下記の注意事項をすべて確認のうえ、チェックボックスにチェックを入れてください。\n"
    "※設定対象フォルダに自動削除設定がされていた場合、フォルダ内の全ファイルとサブフォルダ内の\n"
    "  全ファイルの自動削除設定が解除されます。",
    "※「個々のファイルの保存日にする」を選択した場合、ファイルの保存日は、同名ファイルの\n"
    "  バックアップ、コピーの上書き保存、MS Office onlineの編集、写真加工の上書き保存を実行\n"
    "  した際に更新されますので、ご注意ください。\n"
    "※設定されたフォルダ内の全ファイルとサブフォルダ内の全ファイルが対象となります。（設定\n"
    "  されたフォルダとサブフォルダ自体は削除されません。）",
    "※「一律で設定する」を選択した場合、設定されたフォルダならびにその配下の全フォルダ、全\n"
    "  ファイルも削除されます。",
    false,
};

QVDZARN0160WindowController::QVDZARN0160WindowController(QObject* parent) : AutoDeleteSettingForm(kVariant, parent) {}

QVDZARN0160WindowController::~QVDZARN0160WindowController() = default;

int QVDZARN0160WindowController::buildTop(QWidget* root) {
    deleteTitleView = new QWidget(root);
    deleteTitleView->setGeometry(17, 12, 706, 70);
    auto* title = new QLabel(QStringLiteral("フォルダの自動削除設定"), deleteTitleView);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(0, 0, 706, 28);
    auto* caption = new QLabel(QStringLiteral("設定対象フォルダ："), deleteTitleView);
    caption->setGeometry(0, 38, 130, 24);
    txtFilePath = new QLabel(deleteTitleView);
    txtFilePath->setGeometry(130, 38, 576, 24);
    txtFilePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The title view ends at 12 + 70 = 82; 88 leaves 6 below it.
    return 88;
}

// Gives an empty string when there is no item or the first one is null.
std::string QVDZARN0160WindowController::folderId() const {
    return items_.empty() || items_.front() == nullptr ? std::string() : items_.front()->getFileId();
}

std::string QVDZARN0160WindowController::detailRequestBody() const { return "&file_id[]=" + folderId(); }

// Returns the first folder's rule if a listed folder has auto-delete set to "1", else null. An
// answer without folders clears the path and also gives null.
const AutoDeleteItemData* QVDZARN0160WindowController::detailLoaded(const AutoDeleteFileList& answer) {
    const AutoDeleteFolderListData* first = answer.getFolderListData(0);
    showFolderPath(first != nullptr ? QString::fromUtf8(first->getFilePath()) : QString());
    // Stored so that restoredFromDictionary can show the path without a new answer.
    autoDeleteSetData_.insert(QStringLiteral("folderPath"), folderPath_);
    // The announced count is read as far as the answer holds folders.
    for (int64_t i = 0; i < answer.getFolderCount(); ++i) {
        const AutoDeleteFolderListData* folder = answer.getFolderListData(i);
        if (folder == nullptr) break;
        if (QString::fromUtf8(folder->getAutoDelete()) == QLatin1String("1")) return first;
    }
    return nullptr;
}

void QVDZARN0160WindowController::showFolderPath(const QString& path) {
    folderPath_ = path;
    txtFilePath->setText(shownServicePath(path));
}

void QVDZARN0160WindowController::restoredFromDictionary() {
    showFolderPath(autoDeleteSetData_.value(QStringLiteral("folderPath")).toString());
}

void QVDZARN0160WindowController::writeOwnKeys(QVariantMap* dictionary) {
    dictionary->insert(QStringLiteral("folderPath"), folderPath_);
    // QVDZARN0161WindowController::recordFileIds reads the folder's id back under this key.
    dictionary->insert(QStringLiteral("fileId"), QString::fromStdString(folderId()));
}

std::vector<std::string> QVDZARN0160WindowController::recordFileIds() const { return {folderId()}; }

}  // namespace tenmori
