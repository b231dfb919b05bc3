#pragma once

#include "mynumber/employees/QVDZARP0072WindowController.h"

namespace tenmori {

// The delete completion: as the edit completion, with its own caption.
class QVDZARP0081WindowController : public QVDZARP0072WindowController {
public:
    using QVDZARP0072WindowController::QVDZARP0072WindowController;
    static constexpr const char* kMessage = "従業員・個人事業主の情報を削除しました。";

protected:
    QString completionTitle() const override;
    QString completionMessage() const override;
};

}  // namespace tenmori
