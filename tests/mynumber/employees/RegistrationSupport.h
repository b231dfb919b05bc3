#pragma once

// What the employee registration tests share: screens opened as their
// opener would open them, with their close recorded, and a filled form.

#include <QScrollArea>
#include <QUrlQuery>
#include <memory>
#include <string>

#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/QVDZARP0210AddEmployeeFamilyView.h"
#include "mynumber/employees/QVDZARP0210WindowController.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori::test {

// One family member as typed: a complete member, changed by the setters.
struct TypedMember {
    QString lastName = QStringLiteral("山田");
    QString firstName = QStringLiteral("花子");
    QString lastNameKana = QStringLiteral("ヤマダ");
    QString firstNameKana = QStringLiteral("ハナコ");
    QString year, month, day;  // empty: not chosen

    TypedMember& last(const QString& text) { return lastName = text, *this; }
    TypedMember& first(const QString& text) { return firstName = text, *this; }
    TypedMember& lastKana(const QString& text) { return lastNameKana = text, *this; }
    TypedMember& firstKana(const QString& text) { return firstNameKana = text, *this; }
    TypedMember& born(const QString& y, const QString& m, const QString& d) {
        year = y;
        month = m;
        day = d;
        return *this;
    }
};

inline void chooseItem(QVDComboBox* box, const QString& text) {
    box->setCurrentIndex(text.isEmpty() ? 0 : box->findText(text));
}

inline void typeMember(QVDZARP0210AddEmployeeFamilyView* view, const TypedMember& member) {
    view->txtLastName->setText(member.lastName);
    view->txtFirstName->setText(member.firstName);
    view->txtLastNameKana->setText(member.lastNameKana);
    view->txtFirstNameKana->setText(member.firstNameKana);
    chooseItem(view->cbBirthdayYear, member.year);
    chooseItem(view->cbBirthdayMonth, member.month);
    chooseItem(view->cbBirthdayDay, member.day);
}

// The required fields of a valid employee.
inline void typePerson(QVDZARP0210WindowController& form, const QString& controlNumber = QStringLiteral("K0100")) {
    form.txtControlNumber->setText(controlNumber);
    form.txtLastName->setText(QStringLiteral("山田"));
    form.txtFirstName->setText(QStringLiteral("太郎"));
    form.txtLastNameKana->setText(QStringLiteral("ヤマダ"));
    form.txtFirstNameKana->setText(QStringLiteral("タロウ"));
    form.txtEmail->setText(QStringLiteral("yamada@example.jp"));
    form.txtEmail2->setPlainText(QStringLiteral("yamada@example.jp"));
}

// The decoded fields of an urlencoded body, in their order.
inline std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [key, value] : QUrlQuery(QString::fromStdString(body)).queryItems(QUrl::FullyDecoded)) {
        fields.emplace_back(key.toStdString(), value.toStdString());
    }
    return fields;
}

// Lets the layouts of newly shown blocks reach the scroll areas (each level
// posts its request to the next) before a render.
inline void settleLayouts() {
    for (int i = 0; i < 6; ++i) settleEvents();
}

class RegistrationFixture : public MyNumberFixture {
protected:
    void TearDown() override {
        MyNumberFixture::TearDown();
        svc().clearFaults();
    }

    // A screen opened with the transition id its opener hands it; its close
    // is recorded.
    template <class Window>
    std::shared_ptr<Window> openScreen(int transitionFormId) {
        auto window = makeWindow<Window>();
        watch(*window);
        window->setTransitionFormId(transitionFormId);
        window->showSelf();
        return window;
    }
    template <class Window>
    void watch(Window& window) {
        window.setClosedEvent(closedTarget_, [this, raw = &window](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
    }

    static std::vector<fake::RecordedRequest> registrations() {
        return requestsMatching("/service/qvd/mynumber/employee");
    }
    static std::vector<fake::RecordedRequest> imports() {
        return requestsMatching("/service/qvd/mynumber/employee/csv/import");
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    int closedWith_ = -1;
    bool closedParent_ = false;
};

}  // namespace tenmori::test
