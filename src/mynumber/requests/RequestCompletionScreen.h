#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The completion screens of the request chains: a heading, one line of
// text and one button that closes the chain with the parent-close flag and
// the id of the screen the administrator goes back to.
class RequestCompletionScreen : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 260;

    struct Look {
        const char* heading;
        const char* message;
        const char* image;
        const char* hover;
        const char* caption;
        int closeWith;  // the open-form id the button closes with
    };

    explicit RequestCompletionScreen(const Look& look, QObject* parent = nullptr);

    // The one button.
    void btnDone_Click();
    QVDButton* btnDone = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    void windowDidLoad() override;

private:
    Look look_;
};

}  // namespace tenmori
