#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;

namespace tenmori {

class QVDButton;
class QVDTextField;

// The paging bar of a paged list: the four picture buttons First, Back,
// Next and Last ("btnPagingFirst" ... with "Over" and "Invalid"), the page
// field (at most 4 characters) and "/ last page". The list owns the pages:
// it calls setPages after each load, and the bar asks it for a page through
// `onPage`. A page typed into the field is taken when its editing ends
// (Return, Tab, a click on another control); an empty field is left as it
// is. A typed page that is not digits only, below 1 or above the last page
// shows error 1142 and puts the current page back in the field. A click on
// a paging button leaves the field's editing alone (the buttons take the
// focus only by Tab), so the button's page is the one asked for.
class QVDPagingControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 24;
    static constexpr int kPageFieldLength = 4;

    explicit QVDPagingControls(QWidget* parent = nullptr);

    // The page shown and the last page; the buttons follow.
    void setPages(int64_t currentPage, int64_t lastPage);
    int64_t currentPage() const { return currentPage_; }
    int64_t lastPage() const { return lastPage_; }

    // Called with the page the user asked for: a button's page (First,
    // Back, Next, Last; the page shown when the button cannot move), or a
    // valid page typed into the field other than the page shown (`typed`).
    using PageHandler = std::function<void(int64_t page, bool typed)>;
    void setPageHandler(PageHandler handler) { onPage_ = std::move(handler); }

    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    // The end of the page field's editing.
    void controlTextDidEndEditing();

    QVDButton* btnPagingFirst = nullptr;
    QVDButton* btnPagingBack = nullptr;
    QVDButton* btnPagingNext = nullptr;
    QVDButton* btnPagingLast = nullptr;
    QVDTextField* txtCurrentPage = nullptr;
    QLabel* lblLastPage = nullptr;

private:
    void ask(int64_t page, bool typed);

    int64_t currentPage_ = 1;
    int64_t lastPage_ = 1;
    PageHandler onPage_;
};

}  // namespace tenmori
