#pragma once

#include "mynumber/employees/QVDZARP0072WindowController.h"

namespace tenmori {

// The delete completion: as the edit completion, with its own caption.
class QVDZARP0081WindowController : public QVDZARP0072WindowController {
public:
    using QVDZARP0072WindowController::QVDZARP0072WindowController;

protected:
    QString completionTitle() const override;
    QString completionMessage() const override;
};

}  // namespace tenmori
