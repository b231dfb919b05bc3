#pragma once

#include <optional>
#include <span>

namespace tenmori {

// What a MyNumber screen does when a child it opened has closed.
//
// The rule every screen follows: the child's open-form id names the screen
// that shows itself next. The screen's own id, or a close without the
// parent-close flag, shows the screen again; any other id with the
// parent-close flag closes the screen too, with that id and the flag, so the
// id travels up the chain until the screen it names shows itself (5 goes up
// to the login screen; 3219's id 0 up to the storage browser). Each screen
// lists its exceptions per child in a table of its own: an id there gets the
// screen's own action instead (open another child, ...).
enum class ClosedReaction {
    ShowSelf,        // show this screen again (and reload what it shows)
    CloseWithChild,  // close this screen with the child's id and the parent-close flag
    Exception,       // the screen's own action from its table
};

// One exception of a screen's table: for this open-form id, this action.
template <class Action>
struct ClosedRoute {
    int openFormId;
    Action action;
};

template <class Action>
struct ClosedDecision {
    ClosedReaction step = ClosedReaction::ShowSelf;
    // Set for ClosedReaction::Exception.
    std::optional<Action> action;
};

// The decision for a child that closed with `childFormId` and
// `childParentClose`, for a screen whose own id is `ownFormId` (0 when it has
// none its children come back with) and whose exceptions for that child are
// `exceptions`.
template <class Action>
constexpr ClosedDecision<Action> decideClosed(int childFormId, bool childParentClose, int ownFormId,
                                              std::span<const ClosedRoute<Action>> exceptions) {
    for (const ClosedRoute<Action>& route : exceptions) {
        if (route.openFormId == childFormId) return {ClosedReaction::Exception, route.action};
    }
    if ((ownFormId != 0 && childFormId == ownFormId) || !childParentClose)
        return {ClosedReaction::ShowSelf, std::nullopt};
    return {ClosedReaction::CloseWithChild, std::nullopt};
}

// The action type of a screen without exceptions for a child.
enum class NoClosedException {};

}  // namespace tenmori
