#pragma once

#include "autodelete/AutoDeleteConfirmForm.h"

namespace tenmori {

// The confirmation of a folder's auto-delete rule. Back closes with 87 (the
// browser reopens the folder setting with the values entered).
class QVDZARN0161WindowController : public AutoDeleteConfirmForm {
    Q_OBJECT
public:
    static const Variant kVariant;
    explicit QVDZARN0161WindowController(QObject* parent = nullptr);
    ~QVDZARN0161WindowController() override;

protected:
    std::vector<std::string> recordFileIds(const QVariantMap& dictionary) const override;
    void buildOwnRows(QWidget* /*values*/) override {}
    QSize windowSize() const override { return QSize(740, 560); }
};

}  // namespace tenmori
