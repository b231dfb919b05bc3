#pragma once

#include "mynumber/MyNumberScreens.h"
#include "mynumber/requests/RequestCompletionScreen.h"

namespace tenmori {

// The new request was registered; the button leads to the request list.
class QVDZARP0122WindowController : public RequestCompletionScreen {
public:
    // What it shows (the message also tells the change made once the
    // sending screen has gone).
    static constexpr Look kLook = {"収集依頼の登録完了",  "収集依頼を登録しました。対象者へ依頼メールが送信されます。",
                                   "imgBtnMyNoClcReqMgt", "imgBtnMyNoClcReqMgtOv",
                                   "収集依頼の管理へ",    mynumber::kFormRequestList};
    explicit QVDZARP0122WindowController(QObject* parent = nullptr) : RequestCompletionScreen(kLook, parent) {}
    // The one button: back to the request list.
    void btnFrom_ZARP0100_Click() { btnDone_Click(); }
};

}  // namespace tenmori
