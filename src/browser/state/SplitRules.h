#pragma once

namespace tenmori::browser {

// The browser's split views.
enum class SplitKind {
    BodyFooter,  // the body over the footer
    Trees,       // the online-storage tree over the security-area tree
    Other,       // any other split
};

// How a split behaves: which of its panes take a change of the window's
// size, and whether the user may drag its divider.
struct SplitRule {
    bool firstPaneResizes = false;
    bool otherPanesResize = false;
    bool dividerMovable = false;
};

// The rule of a split for the login's plan. `sideBySide`: the panes stand
// side by side (a vertical divider), else one over the other.
//  - The body/footer split gives the window's growth to the body alone; the
//    tree split to both trees on plan '2' and to neither otherwise; any
//    other split to every pane but the first.
//  - A vertical divider may be dragged; a horizontal one stays where it is,
//    except the tree split's on plan '2'.
SplitRule splitRuleFor(SplitKind kind, bool sideBySide, char plan);

}  // namespace tenmori::browser
