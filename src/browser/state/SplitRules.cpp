/*
 * Turns the kind of split, its direction and the plan into three flags that start as false, so
 * each case sets just what it allows; off plan '2', stacked trees keep all three false.
 */
#include "browser/state/SplitRules.h"

namespace tenmori::browser {

SplitRule splitRuleFor(SplitKind kind, bool sideBySide, char plan) {
    const bool securityPlan = plan == '2';
    SplitRule rule;
    switch (kind) {
        case SplitKind::BodyFooter:
            rule.firstPaneResizes = true;
            break;
        case SplitKind::Trees:
            rule.firstPaneResizes = securityPlan;
            rule.otherPanesResize = securityPlan;
            break;
        case SplitKind::Other:
            rule.otherPanesResize = true;
            break;
    }
    rule.dividerMovable = sideBySide || (kind == SplitKind::Trees && securityPlan);
    return rule;
}

}  // namespace tenmori::browser
