/*
 * Builds a one-row paging bar and turns button clicks and typed page numbers into page requests.
 * Both routes end in ask, which passes the page to the handler and changes nothing in the bar. The
 * stored page pair changes only in setPages, which also refreshes the buttons, the field and the
 * last page label. The click handlers and the check of a typed page work from that stored pair, so
 * it must be set again after a page has loaded.
 */
#include "ui/QVDPagingControls.h"

#include <QLabel>
#include <cerrno>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"

namespace tenmori {

namespace {

constexpr int kButtonWidth = 28;
constexpr int kFieldWidth = 44;
constexpr int kGap = 3;

QVDButton* pagingButton(QWidget* parent, const QString& name, int x) {
    auto* button = new QVDButton(parent);
    button->setNormalImage(imageNamed(name.toUtf8().constData()));
    button->setHoverImage(imageNamed((name + QStringLiteral("Over")).toUtf8().constData()));
    button->setInvalidImage(imageNamed((name + QStringLiteral("Invalid")).toUtf8().constData()));
    button->setImage(button->getNormalImage());
    button->setHoverChanged(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(x, 0, kButtonWidth, QVDPagingControls::kHeight);
    return button;
}

}  // namespace

QVDPagingControls::QVDPagingControls(QWidget* parent) : QWidget(parent) {
    resize(kWidth, kHeight);
    // Left edge of the next control: First lands at 0, Back at 31, the field at 62 and the label
    // at 109.
    int x = 0;
    btnPagingFirst = pagingButton(this, QStringLiteral("btnPagingFirst"), x);
    x += kButtonWidth + kGap;
    btnPagingBack = pagingButton(this, QStringLiteral("btnPagingBack"), x);
    x += kButtonWidth + kGap;
    txtCurrentPage = new QVDTextField(this);
    txtCurrentPage->setMaxLength(kPageFieldLength);
    txtCurrentPage->setAlignment(Qt::AlignRight);
    txtCurrentPage->setGeometry(x, 0, kFieldWidth, kHeight);
    x += kFieldWidth + kGap;
    lblLastPage = new QLabel(this);
    lblLastPage->setTextFormat(Qt::PlainText);
    lblLastPage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // The label takes what is left before the two right-hand buttons: 200 - 109 - 62 = 29 wide.
    lblLastPage->setGeometry(x, 0, kWidth - x - 2 * (kButtonWidth + kGap), kHeight);
    // Counted back from the right edge: Next sits at 141 and Last at 172, ending exactly at 200.
    x = kWidth - 2 * kButtonWidth - kGap;
    btnPagingNext = pagingButton(this, QStringLiteral("btnPagingNext"), x);
    btnPagingLast = pagingButton(this, QStringLiteral("btnPagingLast"), x + kButtonWidth + kGap);
    connect(btnPagingFirst, &QVDButton::clicked, this, [this] { btnPagingFirst_Click(); });
    connect(btnPagingBack, &QVDButton::clicked, this, [this] { btnPagingBack_Click(); });
    connect(btnPagingNext, &QVDButton::clicked, this, [this] { btnPagingNext_Click(); });
    connect(btnPagingLast, &QVDButton::clicked, this, [this] { btnPagingLast_Click(); });
    connect(txtCurrentPage, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    // Must come after the controls are made, since setPages writes to all six.
    setPages(1, 1);
}

void QVDPagingControls::setPages(int64_t currentPage, int64_t lastPage) {
    currentPage_ = currentPage;
    lastPage_ = lastPage;
    const PagingBar bar = pagingBarFor(currentPage, lastPage);
    btnPagingFirst->setEnabled(bar.firstEnabled);
    btnPagingBack->setEnabled(bar.backEnabled);
    btnPagingNext->setEnabled(bar.nextEnabled);
    btnPagingLast->setEnabled(bar.lastEnabled);
    // Setting the text from code does not raise editingFinished, so this cannot come back as a
    // typed page.
    txtCurrentPage->setText(QString::number(currentPage));
    lblLastPage->setText(QStringLiteral("/ ") + QString::number(lastPage));
}

void QVDPagingControls::ask(int64_t page, bool typed) {
    // Calling an empty std::function throws, so a request made before a handler is set is dropped
    // here.
    if (onPage_) onPage_(page, typed);
}

void QVDPagingControls::btnPagingFirst_Click() { ask(1, false); }

void QVDPagingControls::btnPagingBack_Click() { ask(currentPage_ > 1 ? currentPage_ - 1 : currentPage_, false); }

void QVDPagingControls::btnPagingNext_Click() {
    ask(currentPage_ < lastPage_ ? currentPage_ + 1 : currentPage_, false);
}

void QVDPagingControls::btnPagingLast_Click() { ask(lastPage_, false); }

void QVDPagingControls::controlTextDidEndEditing() {
    if (txtCurrentPage->text().isEmpty()) return;
    int64_t page = 0;
    // `page` is used only when the answer is Load; an answer other than Load or Invalid asks for
    // nothing.
    const PageJump jump = checkPageJump(txtCurrentPage->text().toStdString(), currentPage_, lastPage_, &page);
    if (jump == PageJump::Invalid) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPageNumber), nullptr, "errno", errno);
        QVDCommon::displayError(kErrPageNumber);
        txtCurrentPage->setText(QString::number(currentPage_));
        return;
    }
    if (jump == PageJump::Load) ask(page, true);
}

}  // namespace tenmori
