#pragma once

#include "mynumber/MyNumberScreens.h"
#include "mynumber/requests/RequestCompletionScreen.h"

namespace tenmori {

// The target's request password was re-issued; the button leads back to the request detail.
class QVDZARP0261WindowController : public RequestCompletionScreen {
public:
    // What it shows (the message also tells the change made once the
    // sending screen has gone).
    static constexpr Look kLook = {"収集依頼パスワードの再発行完了",
                                   "収集依頼パスワードを再発行しました。",
                                   "imgBtnClcSitMgtByTtl",
                                   "imgBtnClcSitMgtByTtlOv",
                                   "収集状況の確認へ",
                                   mynumber::kFormRequestDetail};
    explicit QVDZARP0261WindowController(QObject* parent = nullptr) : RequestCompletionScreen(kLook, parent) {}
    // The one button: back to the request detail.
    void btnBack_Click() { btnDone_Click(); }
};

}  // namespace tenmori
