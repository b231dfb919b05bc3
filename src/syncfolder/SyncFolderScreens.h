#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <string>

#include "ui/FormFactories.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;
class QVDWindowController;
class SyncFolderSettingData;
struct SessionIds;

// The screens of the sync folders, as the library's own screens open one
// another: each opener makes its child from this table, so that the change
// screens (subclasses of the creation screens) open their own children.
namespace syncfolder {

enum Screen : int {
    kZARM0100 = 100,  // creation
    kZARM0101 = 101,  // creation confirmation
    kZARM0110 = 110,  // change
    kZARM0111 = 111,  // change confirmation
    kZARM0120 = 120,  // deletion
    kZARM0130 = 130,  // detail
    kZARM0140 = 140,  // withdrawal
    kZARM0200 = 200,  // member entry by login id and e-mail
    kZARM0210 = 210,  // member pick from the history
};

// The form group of every sync-folder screen.
inline constexpr int kFormGroup = 1;
// The transition form id of a screen the detail screen opened.
inline constexpr int kTransitionFromDetail = 83;

// The row colours of the member lists.
inline const QColor kRowTint = QColor::fromRgbF(0.9333f, 0.9686f, 0.9725f);
inline const QColor kRowMarked = QColor::fromRgbF(1.0f, 0.9176f, 0.9176f);
inline const QColor kRowPlain = Qt::white;

// The capacity as the confirmations ("設定する　%@MB" / "設定しない") and
// the detail and deletion screens ("設定あり　%@MB" / "設定なし") show it.
QString confirmationCapacityText(const char* limitCapacity, const char* usedCapacity);
QString detailCapacityText(const char* limitCapacity, const char* usedCapacity);

// The refusals of a creation or change that the user corrects on the entry
// screen: a name in use, a capacity above the contract, a member refused.
bool returnsToEntries(int code);

// The error text of a code with its "%s" filled in order.
QString messageWith(int code, const char* first, const char* second = nullptr);

// Reads the settings of the sync folder `fileId` into `setting` (on a
// worker thread): kOk, or the code to show, the session ended first for
// the codes that end it.
int fetchSyncFolderDetail(SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                          LoginData* loginData, const SessionIds& ids, const std::string& fileId);

// Shows `child`'s window over `parent`'s as a window of its own that Qt
// keeps as the parent's child and runs application-modal, so that neither
// the parent's modal run nor its being hidden blocks it. The parent's
// parent lets go of it when the child closes (takeChild) and in its
// destructor (releaseChildWindow).
void adoptChildWindow(QVDWindowController& parent, QVDWindowController& child);
// Lets go of a child's window before the parent's window goes.
void releaseChildWindow(QVDWindowController* child);

// Takes a closed child out of the parent's field and lets go of its window:
// the child may live on a little (its closed events still to fire) after
// the parent and the parent's window have gone.
template <class Child>
std::shared_ptr<Child> takeChild(std::shared_ptr<Child>& field) {
    std::shared_ptr<Child> child = std::move(field);
    field.reset();
    releaseChildWindow(child.get());
    return child;
}

}  // namespace syncfolder

// The library's table of screens; registerSyncFolderScreens fills it.
FormFactories& syncFolderScreens();
// Registers every sync-folder screen by its syncfolder::Screen key.
void registerSyncFolderScreens(FormFactories& screens);

// A new screen of the library's table of the given type; null when none is
// registered for the key or it is of another type.
template <class Screen>
std::shared_ptr<Screen> makeSyncFolderScreen(int key) {
    return std::dynamic_pointer_cast<Screen>(syncFolderScreens().make(key));
}

}  // namespace tenmori
