#pragma once

#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "browser/BrowserDialogOutcomes.h"
#include "browser/BrowserItem.h"

namespace tenmori {

class FileData;
class QVDExWindowController;
class RestorePointList;

// What the browser hands a screen it opens by form id, besides the shared
// records and the location.
struct ChildScreenParams {
    // The MyNumber screens (forms 40 and 44): opened from the browser's menu.
    bool menuStart = false;
    // The new Office document (form 29): the listed folder; the exclusive
    // control screen (form 30): the document.
    std::string fileId;
    // The exclusive control screen: the user editing the document.
    std::string nickname;
    // The restore wizard and the generation-download settings opened for
    // the restore points of an item: the item, its path as the screen shows
    // it, and the points.
    std::shared_ptr<const FileData> fileData;
    std::string filePath;
    std::shared_ptr<const RestorePointList> restorePointList;
    // The auto-delete settings and confirmation screens (forms 87 to 90):
    // the items, the values entered so far (empty at first), the mail-notice
    // choice and the thumbnails carried between the file screens.
    BrowserItems items{};
    QVariantMap autoDeleteSetData{};
    char autoDeleteMailNotice = 0;
    QVariantList imageList{};
    // The sync-folder screens: the folder listed (where a new folder goes,
    // the parent of the one changed or deleted) and the first selected item
    // (its file id in `fileId`); the detail screen gets the whole selection
    // in `items`.
    std::shared_ptr<const FileData> parentFileData{};
    BrowserItem selectListViewItem{};
};

// What a screen reports when it closed, besides its open-form id: the
// Office screens tell whether to open a document (the new document's
// openFlg, the exclusive control's openCopyFlg) and which.
struct ChildScreenOutcome {
    bool proceed = false;
    std::string fileId;
    // The auto-delete screens: the values entered, the mail-notice choice,
    // the thumbnails; the confirmation screens: the setting was made.
    QVariantMap autoDeleteSetData{};
    char autoDeleteMailNotice = 0;
    QVariantList imageList{};
    bool isAutoDeleteSet = false;
    // The sync-folder screens: the folder created (with its parent folder
    // attached), the folder deleted or left, and the name a changed folder
    // has now (empty when nothing was changed).
    std::shared_ptr<const FileData> addFileData{};
    std::shared_ptr<const FileData> deleteFileData{};
    std::string chgFolderName{};
    // A sync folder was created but could not be read back: the browser
    // lists its folder again, so that the folder shows as the service lists it.
    bool reloadList = false;
};

// How the browser makes and talks to one screen of another library. Only
// `make` is required; the other hooks are for the screens that have such
// members of their own.
struct ChildScreenFactory {
    std::function<std::shared_ptr<QVDExWindowController>()> make;
    // Hands the screen its own values, after the shared records and before
    // it is shown.
    std::function<void(QVDExWindowController& screen, const ChildScreenParams& params)> prepare;
    // Reads what the screen reports, in its closed reaction.
    std::function<ChildScreenOutcome(const QVDExWindowController& screen)> outcome;
    // Whether the screen is busy with work that must not be cut off (the
    // about window exporting the log): it is then only hidden.
    std::function<bool(const QVDExWindowController& screen)> isBusy;
};

// The screens the browser opens by form id that other libraries build
// (settings and history tabs, about, auto-delete, MyNumber, Office, sync
// folders). The
// executable registers them at start (app/Forms.cpp); tests register
// recording windows. A form without a factory opens nothing. GUI thread.
class ChildScreenFactories {
public:
    // The one table of the process.
    static ChildScreenFactories& shared();

    void set(int formId, ChildScreenFactory factory) { factories_[formId] = std::move(factory); }
    void remove(int formId) { factories_.erase(formId); }
    void clear() { factories_.clear(); }
    // Null when none is registered.
    const ChildScreenFactory* find(int formId) const {
        auto it = factories_.find(formId);
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::map<int, ChildScreenFactory> factories_;
};

}  // namespace tenmori
