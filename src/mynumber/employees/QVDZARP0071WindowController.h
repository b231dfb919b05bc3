/*
 * Declares the confirmation step between the edit form and the completion screen. The record comes
 * in through setM_InterfaceFrom0070 as a shared hand-over, the disp methods work on its image
 * slots, related-file rows and family members, and page_ and the widget lists hold what is
 * displayed. The sending is split into a start, a worker step and a completion step. That
 * completion step takes no arguments, unlike its counterpart on the delete screen, so an outcome
 * can reach it only through members such as the error code.
 */
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "mynumber/employees/EmployeeEditHandOver.h"
#include "mynumber/employees/QVDMyNumberPreviewHost.h"
#include "mynumber/employees/ReadOnlyRecordPage.h"

namespace tenmori {

// Declaring these types is enough because the header uses them only through pointers and
// references. A shared_ptr member also accepts an incomplete type, since its deleter is fixed
// where the object is created.
class MyNumberEmployeeDetailData;
class QVDButton;
struct SessionIds;
class QVDFamilyInputView;

// The edit confirmation: everything the input form holds, read-only (the
// number only as "登録済" or asterisks), with Back to the form and the edit
// button that sends the record built from the form's hand-over. The form
// stays open underneath; the completion returns the chain to the list.
class QVDZARP0071WindowController : public QVDMyNumberPreviewHost, public mynumber::EmployeeEditConfirmation {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 6;
    static constexpr int kMaxRows = 50;

    explicit QVDZARP0071WindowController(QObject* parent = nullptr);
    ~QVDZARP0071WindowController() override;

    void setM_InterfaceFrom0070(std::shared_ptr<const mynumber::EmployeeHandOver> list) override;

    void windowDidLoad() override;
    void showSelf() override;
    bool handsFileNameToPreview() const override { return true; }

    int dispScreen();
    void btnBack_Click();
    void btnConfirm_Click();
    void asyncEditMyNumberEmployee();
    bool isEditBusy() const { return m_bEditMyNumberEmployeeIsBusy; }
    bool isFinishedEdit() const { return isFinished(); }
    // Borrowed pointer: it is null while no record is held, and the controller keeps the
    // ownership.
    const MyNumberEmployeeDetailData* sentRecord() const { return m_p_cMyNumberEmployeeDetailData.get(); }
    QVDExWindowController* zarp0072Window() const { return m_p_cZARP0072Window.get(); }

    // QPointer entries turn null when Qt destroys the widget, so test each one before use.
    const std::vector<QPointer<QVDZARP0060ImagesView>>& imageSlots() const { return relationContentViews; }
    const std::vector<QPointer<QVDZARP0060RelationFileView>>& relationFileViews() const { return relationRows_; }
    const std::vector<QPointer<QVDFamilyInputView>>& familyViews() const { return familyViews_; }
    const mynumber::RecordPage& page() const { return page_; }

    QVDButton* btnBack = nullptr;
    QVDButton* btnConfirm = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void clearScreen();
    void dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input);
    void dispQVDZARP0060RelationFileView(const mynumber::RelationRowModel& input);
    void dispQVDFamilyInputView(const mynumber::PersonHandOver& member);
    // Worker thread: registers the edited record.
    void bwEditMyNumberEmployee_DoWork(const SessionIds& ids, const MyNumberEmployeeDetailData& record);
    void bwEditMyNumberEmployee_RunWorkerCompleted();
    void openZARP0072Window();
    void closedZARP0072Window();

    std::shared_ptr<const mynumber::EmployeeHandOver> m_InterfaceFrom0070;
    // Shared and const: whoever else holds the record keeps it alive, and nobody can change it
    // through this pointer.
    std::shared_ptr<const MyNumberEmployeeDetailData> m_p_cMyNumberEmployeeDetailData;
    bool m_bEditMyNumberEmployeeIsBusy = false;
    int m_iEditMyNumberEmployeeErrorCode = 0;
    ScreenSlot m_p_cZARP0072Window;

    std::vector<QPointer<QVDZARP0060ImagesView>> relationContentViews;
    std::vector<QPointer<QVDZARP0060RelationFileView>> relationRows_;
    std::vector<QPointer<QVDFamilyInputView>> familyViews_;
    mynumber::RecordPage page_;
};

}  // namespace tenmori
