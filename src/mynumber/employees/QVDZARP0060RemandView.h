#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace tenmori {

class QVDLabel;

// The date and reason of the last time the record was sent back.
class QVDZARP0060RemandView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 98;

    explicit QVDZARP0060RemandView(QWidget* parent = nullptr);
    ~QVDZARP0060RemandView() override;

    void setRemand(const QString& date, const QString& reason);

    // ---- outlets ------------------------------------------------------------
    QVDLabel* lblRemandDay = nullptr;
    QPlainTextEdit* txtRemandReason = nullptr;
};

}  // namespace tenmori
