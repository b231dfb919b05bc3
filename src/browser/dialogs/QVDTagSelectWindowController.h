#pragma once

#include <QCheckBox>
#include <atomic>
#include <memory>
#include <vector>

#include "ui/QVDExWindowController.h"

class QScrollArea;
class QWidget;

namespace tenmori {

class QVDButton;
class TagList;

// Lists every tag of the account, most recently used first, as check boxes;
// the tags of the opener's list (setSelectTagList) are shown checked. Add
// closes it with isAdded() true and the checked tags ready (loadTagList);
// Cancel closes it with isAdded() false. The list is fetched on a worker as
// the window loads; a failure follows the error rule, the list staying
// empty. It works while a modal window runs and stays above it.
class QVDTagSelectWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDTagSelectWindowController(QObject* parent = nullptr);
    ~QVDTagSelectWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    // Takes ownership of the tags to show checked (null: none).
    void setSelectTagList(std::unique_ptr<TagList> list);
    bool isAdded() const { return m_bAdded; }
    // Appends copies of the checked tags with a name, in the account's
    // order. 0, 9005 for a null list, or the list's failure.
    int loadTagList(TagList* list) const;

    void btnAddTag_Click();
    void btnCancel_Click();

    // The fetch of the account's tags (order "desc", key "use_time").
    void asyncLoadTagList();
    bool isTagBusy() const { return m_tagWorker->busy.load(); }
    // The check boxes, one per tag in the account's order.
    void dispTagList();
    const std::vector<QCheckBox*>& checkBoxes() const { return a_chkSelectList; }
    // The account's tags as last fetched.
    const TagList& accountTagList() const { return *m_p_cTagList; }

    QVDButton* picTagSelect = nullptr;
    QScrollArea* pnlTagList = nullptr;
    QVDButton* btnAddTag = nullptr;
    QVDButton* btnCancel = nullptr;

    // Row geometry of the list.
    static constexpr int kRowHeight = 24;
    static constexpr int kCheckBoxHeight = 14;
    static constexpr int kScrollerWidth = 17;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // The worker's fields: they outlive the window.
    struct TagWorker {
        std::atomic<bool> busy{false};
        std::atomic<bool> cancellationPending{false};
        std::atomic<int> errorCode{0};
    };
    struct Fetched;

    void bwTag_RunWorkerCompleted(const std::shared_ptr<Fetched>& fetched);

    std::unique_ptr<TagList> m_p_cTagList;
    std::unique_ptr<TagList> selectedTagList;
    std::vector<QCheckBox*> a_chkSelectList;
    QWidget* listDocument_ = nullptr;
    bool m_bAdded = false;
    std::shared_ptr<TagWorker> m_tagWorker;
};

}  // namespace tenmori
