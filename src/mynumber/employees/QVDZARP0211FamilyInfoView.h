#pragma once

#include <QWidget>

class QLabel;

namespace tenmori {

class MyNumberEmployeeFamilyData;

// One family member on the registration confirmation, read-only:
// "家族情報<n>", the name, its reading and the birthday.
class QVDZARP0211FamilyInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 784;
    static constexpr int kHeight = 120;

    explicit QVDZARP0211FamilyInfoView(QWidget* parent = nullptr);

    void setLayoutWith(const MyNumberEmployeeFamilyData& member, int order);

    QLabel* lblTitle = nullptr;
    QLabel* lblFullName = nullptr;
    QLabel* lblFullNameKana = nullptr;
    QLabel* lblBirthday = nullptr;

private:
    int m_p_iOrder = 0;
};

}  // namespace tenmori
