#pragma once

#include "mynumber/MyNumberScreens.h"
#include "mynumber/requests/RequestCompletionScreen.h"

namespace tenmori {

// The request was cancelled; the button leads to the request list.
class QVDZARP0141WindowController : public RequestCompletionScreen {
public:
    // What it shows (the message also tells the change made once the
    // sending screen has gone).
    static constexpr Look kLook = {"収集依頼の取り消し完了", "収集依頼を取り消しました。", "imgBtnMyNoClcReqMgt",
                                   "imgBtnMyNoClcReqMgtOv",  "収集依頼の管理へ",           mynumber::kFormRequestList};
    explicit QVDZARP0141WindowController(QObject* parent = nullptr) : RequestCompletionScreen(kLook, parent) {}
    // The one button: back to the request list.
    void btnFrom_ZARP0100_Click() { btnDone_Click(); }
};

}  // namespace tenmori
