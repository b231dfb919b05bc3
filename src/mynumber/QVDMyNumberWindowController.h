#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "mynumber/ClosedRule.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/MyNumberTargets.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDWindow;

// The base of the MyNumber screens: what openers hand every screen, the
// standard way of opening a child from the MyNumber screen table, the
// closed-handler rule and the error rule with 3219.
//
// Opening a child: makeChild (made from the table, the closed handler
// registered, the shared settings handed over, placed at this window),
// then the child's own values, then showChild (shown, recorded as the
// visible child, this screen hidden). The closed handler calls childClosed
// with the child's slot, this screen's own id and its exceptions for that
// child, and acts on the exception it returns.
class QVDMyNumberWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // The child slot of an opener: at most one child of a kind.
    using ScreenSlot = std::shared_ptr<QVDExWindowController>;

    explicit QVDMyNumberWindowController(QObject* parent = nullptr);
    ~QVDMyNumberWindowController() override;

    // What the employee screens are opened with: the collection request (may
    // be empty) and the employee.
    virtual void setRequestId(const std::string& requestId, const std::string& employeeId);
    const std::string& requestId() const { return m_sRequestId; }
    const std::string& employeeId() const { return m_sEmployeeId; }
    // The title of the collection request a screen is opened for (the request
    // detail hands it to the employee detail with the ids).
    virtual void setRequestTitle(const std::string& title) { m_sRequestTitle = title; }
    const std::string& requestTitle() const { return m_sRequestTitle; }

    // Set by the storage browser before the first show of the screens it
    // opens from its menu.
    bool bMenuStart() const { return m_bMenuStart; }
    void setBMenuStart(bool menuStart) { m_bMenuStart = menuStart; }

    // The target employees a request screen is opened with (sorted by their
    // "number").
    virtual void setTargetList(const MyNumberTargetEntries& targets) { m_targetList = targets; }
    const MyNumberTargetEntries& targetList() const { return m_targetList; }

    // Whether the screen completed its change before it closed: the
    // detail's isFinishedChange, the edit's isFinishedEdit, the delete's
    // isFinishedDelete. The openers read it in their closed handlers.
    bool isFinished() const { return m_bIsFinished; }
    void setFinished(bool finished) { m_bIsFinished = finished; }

    // Closing the screen closes the child it shows first.
    void windowWillClose() override;

    // The MyNumber error rule for a result the screen shows: the window
    // framework's rule (the code shown; 9006, 1132, 1133 close with the
    // parent-close flag and 5), and 3219 (no MyNumber authority; the error
    // box withdrew it) closes with the parent-close flag and the id unchanged,
    // so the whole chain closes up to the storage browser. True when the
    // screen is closing.
    bool applyMyNumberErrorRule(int code);

protected:
    // The standard opening of a child: null (and the slot left empty) when
    // the slot is taken or the table has no such screen. `closed` runs on the
    // GUI thread when the child has closed.
    std::shared_ptr<QVDExWindowController> makeChild(MyNumberScreen screen, ScreenSlot& slot,
                                                     std::function<void()> closed);
    // Shows the child made by makeChild, records it as the visible child and
    // hides this screen.
    void showChild(QVDExWindowController& child);

    // The standard part of a closed handler: nothing when this screen has
    // closed already; otherwise the child's closed event is released, this
    // window moves to the child's last location, the slot is emptied, and the
    // rule decides: show again, close with the child's id, or (returned) the
    // exception's action for the caller to take.
    template <class Action>
    std::optional<Action> childClosed(ScreenSlot& slot, int ownFormId,
                                      std::span<const ClosedRoute<Action>> exceptions) {
        const ScreenSlot child = takeClosedChild(slot);
        if (child == nullptr) return std::nullopt;
        const ClosedDecision<Action> decision =
            decideClosed(child->getOpenFormId(), child->getParentClose(), ownFormId, exceptions);
        if (decision.step == ClosedReaction::Exception) return decision.action;
        actOnClosed(*child, decision.step);
        return std::nullopt;
    }
    // A child without exceptions.
    void childClosed(ScreenSlot& slot, int ownFormId) { childClosed<NoClosedException>(slot, ownFormId, {}); }

    std::string m_sRequestId;
    std::string m_sEmployeeId;
    std::string m_sRequestTitle;
    bool m_bMenuStart = false;
    MyNumberTargetEntries m_targetList;
    bool m_bIsFinished = false;

private:
    ScreenSlot takeClosedChild(ScreenSlot& slot);
    void actOnClosed(const QVDExWindowController& child, ClosedReaction step);
};

}  // namespace tenmori
