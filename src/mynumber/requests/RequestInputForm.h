#pragma once

#include <QRectF>
#include <vector>

#include "mynumber/requests/RequestInputChecks.h"
#include "mynumber/requests/RequestTargetTable.h"

class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDExWindowController;

// The form of the new request and of the request edit: blocks 772 points
// wide from the top inside a scroll area (the screen's own first blocks,
// then the target heading with the select button, the target list, the
// period and the comment). Without targets the list block is left out.
class RequestInputForm {
public:
    static constexpr int kBlockWidth = 772;
    static constexpr int kCaptionWidth = 110;
    // The target list block at least: a few rows under the paging bar.
    static constexpr int kMinListHeight = 180;

    RequestInputForm(QWidget* window, const QRectF& frame);

    // The screen's Back (left) and Next (right) buttons below the form of a
    // window `windowWidth` wide; Next starts enabled.
    struct BackNext {
        QVDButton* back = nullptr;
        QVDButton* next = nullptr;
    };
    static BackNext addBackNext(QWidget* window, int windowWidth);

    // A block of `height` with its caption (may be null) at the left.
    QWidget* addBlock(int height, const char* caption);
    // The standard blocks after the screen's own.
    void addTargetBlocks(RequestTargetTable::Columns columns);
    void addPeriodBlock();
    void addCommentBlock();

    // Lays the blocks out from the top, the list block only with targets
    // and as high as the room the other blocks leave (kMinListHeight at
    // least), and scrolls to the top.
    void layout();
    bool hasListLayout() const;

    // What a closing target selection hands back: its ticked entries merged
    // into the targets under `key` (the list from page 1). False when it
    // brought none (Back, or Add with nothing ticked).
    bool mergeSelection(const QVDExWindowController* selection,
                        RequestTargetPages::Key key = RequestTargetPages::Key::ControlNumber);

    QScrollArea* scrInputView = nullptr;
    QWidget* form = nullptr;
    QVDButton* btnTargetSelect = nullptr;
    QWidget* vwTargetView = nullptr;
    RequestTargetTable* targets = nullptr;
    request_input::DateCombos from{};
    request_input::DateCombos to{};
    QPlainTextEdit* txtComment = nullptr;

private:
    // The height the form shows without scrolling.
    int roomHeight() const;

    std::vector<QWidget*> blocks_;
};

}  // namespace tenmori
