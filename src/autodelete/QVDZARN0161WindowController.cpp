/*
 * Confirms one folder's rule through AutoDeleteConfirmForm, adding only its own variant values and
 * the id to record.
 */
#include "autodelete/QVDZARN0161WindowController.h"

#include "autodelete/AutoDeleteScreens.h"

namespace tenmori {

const AutoDeleteConfirmForm::Variant QVDZARN0161WindowController::kVariant{
    autodelete::kFormFolderSettingBack,
    "1000",
    "AutoDeleteSetting/QVDZARN0161WindowController",
    "-[QVDZARN0161WindowController bwAutoDeleteSet_RunWorkerCompleted:]",
    false,
};

QVDZARN0161WindowController::QVDZARN0161WindowController(QObject* parent) : AutoDeleteConfirmForm(kVariant, parent) {}

QVDZARN0161WindowController::~QVDZARN0161WindowController() = default;

std::vector<std::string> QVDZARN0161WindowController::recordFileIds(const QVariantMap& dictionary) const {
    // The folder setting's writeOwnKeys stores this key. If it is missing, the result is one empty
    // id, not an empty list.
    return {dictionary.value(QStringLiteral("fileId")).toString().toStdString()};
}

}  // namespace tenmori
