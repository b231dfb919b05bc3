#pragma once

#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "core/TagList.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"

class QCheckBox;
class QScrollArea;
class QVBoxLayout;

namespace tenmori {

class QVDButton;

// The tag choice of the search picker: every tag of the account, the most
// recently used first, the search's tags ticked (by name). Add hands the
// ticked tags back, Back hands nothing back; both close with 71 (back to the
// search). Closes with 5 when the session ended while the tags loaded.
class QVDZARP0232WindowController : public QVDMyNumberWindowController, public MyNumberTagPicker {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 420;
    static constexpr int kRowHeight = 24;

    explicit QVDZARP0232WindowController(QObject* parent = nullptr);
    ~QVDZARP0232WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    void setSelectTagList(const QStringList& tags) override { selectedTagList_ = tags; }
    bool isAdded() const override { return m_bAdded; }
    int loadTagList(TagList* tags) const override;

    void asyncLoadTagList();
    bool isTagBusy() const { return m_bTagIsBusy; }
    void btnAddTag_Click();
    void btnBack_Click();
    const std::vector<QCheckBox*>& checkBoxes() const { return a_chkSelectList; }

    QScrollArea* pnlTagList = nullptr;
    QVDButton* btnAddTag = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void bwTag_RunWorkerCompleted(int code, const TagList& tags);
    void dispTagList();

    TagList m_p_cTagList;
    std::vector<QCheckBox*> a_chkSelectList;
    QStringList selectedTagList_;
    bool m_bAdded = false;
    std::atomic<bool> m_bTagIsBusy{false};
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    bool closedQuietly_ = false;
};

}  // namespace tenmori
