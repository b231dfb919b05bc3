#include "app/DemoShots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <iterator>
#include <memory>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "autodelete/QVDAutoDeleteListWindowController.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDBackupState2WindowController.h"
#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDRestoreSettings2WindowController.h"
#include "browser/BrowserMenus.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/state/FormTable.h"
#include "core/BackupFolderData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/files/QVDZARP0230WindowController.h"
#include "platform/ui/Ipv6Probe.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/TrayMenuWindow.h"
#include "storage/BackupSettings.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori {

namespace {

// How long the client settles before the pictures (TENMORI_DEMO_SETTLE_MS
// changes it).
constexpr int kSettleMs = 2500;
constexpr int kMenuOpenMs = 500;
// How often the demo looks at the login's progress, and for how long.
constexpr int kWatchMs = 25;
constexpr int kLoginLimitMs = 30000;
constexpr int kLoginWindowUpMs = 3000;

QString shotName(int number, const QString& what) {
    return QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(what);
}

bool saveShot(const QPixmap& picture, const QDir& folder, int number, const QString& what) {
    if (picture.isNull()) return false;
    const QString path = folder.filePath(shotName(number, what));
    if (!picture.save(path)) return false;
    std::printf("shot: %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

QString widgetName(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
    name.replace(QLatin1String("::"), QLatin1String("-"));
    return name;
}

// One run of the demo's pictures after the login: where they go and the
// next picture's number.
struct DemoRun {
    QPointer<QVDAppDelegate> delegate;
    QDir folder;
    int next = 1;

    bool shot(QWidget* widget, const QString& what) {
        return widget != nullptr && saveShot(widget->grab(), folder, next++, what);
    }
};
using DemoRunPtr = std::shared_ptr<DemoRun>;
// A scene pictures one thing and calls `done` once it has (at once, or later
// from the event loop).
using Scene = void (*)(const DemoRunPtr& run, std::function<void()> done);

QVDFolderListWindowController* browserOf(const DemoRun& run) {
    return run.delegate != nullptr
               ? dynamic_cast<QVDFolderListWindowController*>(run.delegate->topWindow(TopWindow::FolderList).get())
               : nullptr;
}

// Calls `step` every kWatchMs until it answers true; once the login limit
// has passed, `late` is true, and that call is the last.
void watch(QObject* owner, std::function<bool(bool late)> step) {
    auto* timer = new QTimer(owner);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, step] {
        *elapsed += kWatchMs;
        if (!step(*elapsed > kLoginLimitMs) && *elapsed <= kLoginLimitMs) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(kWatchMs);
}

// A small text file of the demo's own.
void writeDemoFile(const QString& path, const char* text) {
    if (FILE* file = std::fopen(path.toUtf8().constData(), "wb")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

// With TENMORI_DEMO_TRANSFERS=1: a small local file goes up into the user's
// folder and comes down again into a local folder, both through the storage
// browser; the browser and its downloading window are pictured while the
// download runs (the stand-in holds downloads back for a moment).
void transfersScene(const DemoRunPtr& run, std::function<void()> done) {
    QVDFolderListWindowController* browser = browserOf(*run);
    const std::shared_ptr<FileData> target = run->delegate != nullptr ? run->delegate->records().myfolderData : nullptr;
    if (browser == nullptr || target == nullptr || qEnvironmentVariable("TENMORI_DEMO_TRANSFERS") != "1") {
        done();
        return;
    }
    const QDir work(run->folder.filePath(QStringLiteral("transfers")));
    work.mkpath(QStringLiteral("upload"));
    work.mkpath(QStringLiteral("download"));
    const QString name = QStringLiteral("デモ資料.txt");
    const QString local = work.filePath(QStringLiteral("upload/") + name);
    writeDemoFile(local, "コルヴィ・てんもり デモのアップロード\n");
    // The list shows the user's folder, so the finished upload appears in it.
    browser->fileListFileData()->copy(target.get());
    const int uploaded = browser->asyncUpload({local.toStdString()}, target.get(), nullptr, 3);
    std::printf("upload: %s -> %s (%d)\n", local.toUtf8().constData(), target->getFileName(), uploaded);
    auto step = std::make_shared<int>(0);
    QPointer<QVDFolderListWindowController> watched(browser);
    watch(run->delegate, [=](bool late) {
        if (watched == nullptr) {
            done();
            return true;
        }
        if (*step == 0 && (!watched->isUploading() || late)) {
            QVDListViewItem* row = nullptr;
            for (const auto& item : watched->views.arrayController->items()) {
                if (item->fileName() == name) row = item.get();
            }
            const int downloaded =
                row != nullptr
                    ? watched->asyncDownload(target.get(), {BrowserItem::fromListItem(*row)},
                                             work.filePath(QStringLiteral("download")).toStdString(), "NO_PARAM")
                    : kErrPathMissing;
            std::printf("download: %s -> %s (%d)\n", name.toUtf8().constData(),
                        work.filePath(QStringLiteral("download")).toUtf8().constData(), downloaded);
            *step = downloaded == kOk ? 1 : 3;
        } else if (*step == 1 && ((watched->isDownloading() && watched->downloadingScreenList() != nullptr &&
                                   !watched->downloadingScreenList()->empty()) ||
                                  !watched->workers()->download.busy || late)) {
            // The download runs: the browser's status line and the window.
            watched->tmrMessage_Tick();
            run->shot(watched->window(), QStringLiteral("browser-downloading"));
            if (watched->downloadingScreenList() != nullptr && !watched->downloadingScreenList()->empty()) {
                run->shot(watched->downloadingScreenList()->begin()->second->window(),
                          QStringLiteral("downloading-running"));
            }
            *step = 2;
        } else if (*step == 2 && (!watched->workers()->download.busy || late)) {
            *step = 3;
        }
        // Late: the pictures go on without the transfer.
        if (*step != 3 && !late) return false;
        std::fflush(stdout);
        watched->tmrMessage_Tick();
        done();
        return true;
    });
}

// Waits until `ready` answers true (or the login limit has passed), lets
// the window draw, pictures it as `what`, then calls `done`.
void shotWhenReady(const DemoRunPtr& run, std::function<QWidget*()> ready, const QString& what,
                   std::function<void()> done) {
    watch(run->delegate, [run, ready, what, done](bool late) {
        QWidget* widget = ready();
        if (widget == nullptr && !late) return false;
        QPointer<QWidget> shown(widget);
        QTimer::singleShot(kSettleMs / 5, run->delegate, [run, shown, what, done] {
            if (shown != nullptr) run->shot(shown->window(), what);
            done();
        });
        return true;
    });
}

// Triggers a menu item of the browser when the browser offers it; the
// browser, or null (and nothing triggered) when there is none or the item is
// not offered.
QVDFolderListWindowController* triggerBrowserItem(const DemoRun& run, QAction* BrowserMenus::*item) {
    QVDFolderListWindowController* browser = browserOf(run);
    if (browser == nullptr) return nullptr;
    browser->updateMenu();
    QAction* action = browser->menus.*item;
    if (!action->isVisible()) return nullptr;
    action->trigger();
    return browser;
}

// The auto-delete status list from the browser's settings menu, once a
// page is loaded: the first tab that lists rules (the sample's folder rule
// counts from a start date), so that the picture shows one. The next screen
// of its group closes it.
void autoDeleteListScene(const DemoRunPtr& run, std::function<void()> done) {
    QPointer<QVDFolderListWindowController> watched = triggerBrowserItem(*run, &BrowserMenus::tmiAutoDeleteList);
    if (watched == nullptr) {
        done();
        return;
    }
    shotWhenReady(
        run,
        [watched]() -> QWidget* {
            if (watched == nullptr) return nullptr;
            auto* list = dynamic_cast<QVDAutoDeleteListWindowController*>(
                watched->childScreen(browser::GroupAScreen::AutoDeleteList).get());
            if (list == nullptr || !list->isVisible() || list->isListBusy()) return nullptr;
            if (list->rowCount() == 0 && list->autoDeleteType() < '3') {
                list->btnAutoDeleteType_Click(static_cast<char>(list->autoDeleteType() + 1));
                return nullptr;
            }
            return list->window();
        },
        QStringLiteral("QVDAutoDeleteListWindow"), std::move(done));
}

// The MyNumber handling authority, opened from the browser's menu for an
// administrator of a plan with MyNumber records; pictured once its list has
// come. The MyNumber menu of the next scene takes its place.
void myNumberAuthorityScene(const DemoRunPtr& run, std::function<void()> done) {
    QPointer<QVDFolderListWindowController> watched = triggerBrowserItem(*run, &BrowserMenus::tmiMyNumberAuth);
    if (watched == nullptr) {
        done();
        return;
    }
    QTimer::singleShot(kSettleMs / 2, run->delegate, [run, watched, done] {
        if (watched != nullptr) {
            const auto& screen = watched->childScreen(browser::GroupAScreen::ZARP0010);
            if (screen != nullptr && screen->isWindowLoaded()) {
                run->shot(screen->window(), QStringLiteral("mynumber-authority"));
            }
        }
        done();
    });
}

// The MyNumber menu, opened from the browser's settings menu when the
// account may handle MyNumber records; pictured with the other open windows
// once its employee check has had time to finish.
void myNumberMenuScene(const DemoRunPtr& run, std::function<void()> done) {
    if (triggerBrowserItem(*run, &BrowserMenus::tmiMyNumberInfo) == nullptr) {
        done();
        return;
    }
    QTimer::singleShot(kSettleMs / 2, run->delegate, [done] { done(); });
}

// The employee list, opened from the MyNumber menu when the account has
// employees, once it is loaded; it stays open for the windows' pictures.
// With its search box open the list is two rows high (the rest scroll), so
// it is pictured again with the box folded, where it shows five.
void myNumberListScene(const DemoRunPtr& run, std::function<void()> done) {
    QVDFolderListWindowController* browser = browserOf(*run);
    auto* menu =
        browser != nullptr
            ? dynamic_cast<QVDZARP0030WindowController*>(browser->childScreen(browser::GroupAScreen::ZARP0030).get())
            : nullptr;
    if (menu == nullptr || menu->isMyNumberEmployeeListBusy() || !menu->btnFrom_ZARP0050->isEnabled()) {
        done();
        return;
    }
    menu->btnFrom_ZARP0050->click();
    QPointer<QVDZARP0030WindowController> watched(menu);
    auto shownList = [watched]() -> QVDZARP0050WindowController* {
        auto* list =
            watched != nullptr ? dynamic_cast<QVDZARP0050WindowController*>(watched->zarp0050Window()) : nullptr;
        return list != nullptr && list->isVisible() && !list->isMyNumberEmployeeListBusy() ? list : nullptr;
    };
    shotWhenReady(
        run,
        [shownList]() -> QWidget* {
            QVDZARP0050WindowController* list = shownList();
            return list != nullptr ? list->window() : nullptr;
        },
        QStringLiteral("QVDZARP0050Window"),
        [run, shownList, done = std::move(done)] {
            QVDZARP0050WindowController* list = shownList();
            if (list == nullptr) {
                done();
                return;
            }
            list->btnDispOff_Click();
            shotWhenReady(
                run,
                [shownList]() -> QWidget* {
                    QVDZARP0050WindowController* folded = shownList();
                    return folded != nullptr ? folded->window() : nullptr;
                },
                QStringLiteral("QVDZARP0050Window-folded"),
                [shownList, done] {
                    // The list stays open as it was found.
                    if (QVDZARP0050WindowController* list = shownList()) list->btnDispOn_Click();
                    done();
                });
        });
}

// The demo's own backup when the account backs up nothing yet: a small
// local folder, stored in the automatic backups' area. Whether a folder is
// configured.
bool demoBackupFolder(const DemoRun& run, BackupSettings& settings, const FileData& area) {
    if (settings.getBackupFolderDataCount() > 0) return true;
    const QDir work(run.folder.filePath(QStringLiteral("backup")));
    if (!work.mkpath(QStringLiteral("デモ資料/議事録"))) return false;
    writeDemoFile(work.filePath(QStringLiteral("デモ資料/見積書.csv")), "品名,数量\nノート,3\n");
    writeDemoFile(work.filePath(QStringLiteral("デモ資料/議事録/定例会議.txt")), "第1回 定例会議の議事録\n");
    const std::string path = work.filePath(QStringLiteral("デモ資料")).toStdString();
    const std::string added = currentDigits();
    return changeBackupSettings(&settings, [&](BackupSettings& record) {
               record.setToFolderId(area.getFileId());
               BackupFolderData folder;
               folder.setFolderPath(path.c_str());
               folder.setAddDate(added.c_str());
               return record.addBackupFolderData(&folder);
           }) == kOk;
}

// A backup run of the first configured folder, started from the backup
// settings' run link; once it has ended, its detail from the run history
// ("履歴"), pictured when its files are listed.
void backupRunScene(const DemoRunPtr& run, std::function<void()> done) {
    const std::shared_ptr<SessionContext> session = run->delegate != nullptr ? run->delegate->session() : nullptr;
    BackupSettings* settings = session != nullptr ? session->backupSettings() : nullptr;
    const std::shared_ptr<FileData> area =
        run->delegate != nullptr ? run->delegate->records().autobackupfolderData : nullptr;
    if (settings == nullptr || session->backupManagement() == nullptr || area == nullptr ||
        *area->getFileId() == '\0' || !demoBackupFolder(*run, *settings, *area)) {
        done();
        return;
    }
    QPointer<QVDFolderListWindowController> watched = triggerBrowserItem(*run, &BrowserMenus::tmiSettings);
    if (watched == nullptr) {
        done();
        return;
    }
    auto step = std::make_shared<int>(0);
    auto started = std::make_shared<std::string>();
    watch(run->delegate, [=](bool late) {
        if (watched == nullptr || late) {
            done();
            return true;
        }
        if (*step == 0) {
            auto* screen = dynamic_cast<QVDBackupSettingsWindowController*>(
                watched->childScreen(browser::GroupAScreen::BackupSettings).get());
            if (screen == nullptr || !screen->isVisible() || screen->isFileDetailBusy() ||
                screen->execLinks().empty()) {
                return false;
            }
            screen->lnkExec_LinkClicked(0);
            const BackupFolderData* folder = settings->getBackupFolderData(0);
            *started = folder != nullptr && folder->getClientAutobackupId() != nullptr
                           ? std::string(folder->getClientAutobackupId())
                           : std::string();
            std::printf("backup: %s (%s)\n", folder != nullptr ? folder->getFolderPath() : "", started->c_str());
            *step = started->empty() ? 4 : 1;
        } else if (*step == 1) {
            if (session->backupManagement()->checkExecBackup(started->c_str()) != '0') return false;
            watched->menus.tmiHistory->trigger();
            *step = 2;
        } else if (*step == 2) {
            auto* history = dynamic_cast<QVDBackupStateWindowController*>(
                watched->childScreen(browser::GroupAScreen::BackupState).get());
            if (history == nullptr || !history->isVisible() || history->isLoading() ||
                history->detailButtons().empty()) {
                return false;
            }
            // The newest run comes first; its detail once its files are listed.
            history->detailButtons().front()->click();
            QPointer<QVDBackupStateWindowController> shown(history);
            shotWhenReady(
                run,
                [shown]() -> QWidget* {
                    auto* detail =
                        shown != nullptr
                            ? dynamic_cast<QVDBackupState2WindowController*>(shown->visibleWindowController())
                            : nullptr;
                    return detail != nullptr && detail->isVisible() && detail->listModel()->rowCount() > 0
                               ? detail->window()
                               : nullptr;
                },
                QStringLiteral("QVDBackupState2Window"), done);
            return true;
        }
        if (*step != 4) return false;
        done();
        return true;
    });
}

// The folder tree of the related-file pickers, opened over the employee list
// for related files and moved into the online storage; pictured once the
// storage's roots are listed, then closed.
void folderPickerScene(const DemoRunPtr& run, std::function<void()> done) {
    QVDFolderListWindowController* browser = browserOf(*run);
    auto* menu =
        browser != nullptr
            ? dynamic_cast<QVDZARP0030WindowController*>(browser->childScreen(browser::GroupAScreen::ZARP0030).get())
            : nullptr;
    auto* list = menu != nullptr ? dynamic_cast<QVDZARP0050WindowController*>(menu->zarp0050Window()) : nullptr;
    std::shared_ptr<QVDZARP0230WindowController> picker =
        list != nullptr ? std::dynamic_pointer_cast<QVDZARP0230WindowController>(
                              MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0230))
                        : nullptr;
    if (picker == nullptr) {
        done();
        return;
    }
    list->setSettingsToWindowController(picker.get());
    picker->setRequestType(1);
    picker->showSelf();
    picker->lvFileList_MouseDoubleClick(0);  // the online storage
    shotWhenReady(
        run,
        [picker]() -> QWidget* {
            const bool listed = picker->rootFlg() == QVDZARP0230WindowController::kAreaOnlineStorage &&
                                !picker->isFileListBusy() && !picker->listedItems().empty();
            return listed ? picker->window() : nullptr;
        },
        QStringLiteral("QVDZARP0230Window"),
        [picker, done] {
            picker->closeSelf(false);
            done();
        });
}

// The first stored item, in the listing's order, that has restore points:
// on plan '2' anywhere in the account's security area, otherwise below the
// automatic backups' area. Null when there is none. Runs off the GUI thread
// on copies of the records.
std::shared_ptr<FileData> findRestorableItem(std::shared_ptr<ConnectSettings> connect,
                                             std::shared_ptr<ClientData> client, std::shared_ptr<LoginData> login,
                                             const std::string& areaId) {
    // The demo's account has a handful of stored items; a large one stops
    // looking after these many.
    constexpr int64_t kMostAsked = 50;
    const bool securityPlan = login->getPlan() == '2';
    const std::string sessionId = login->getSessionId() != nullptr ? login->getSessionId() : "";
    if (sessionId.empty() || (!securityPlan && areaId.empty())) return nullptr;
    FileList items;
    int64_t total = 0;
    const int rc =
        securityPlan ? api::getSecuritybackupAllFileList(&items, &total, connect.get(), client.get(), sessionId.c_str(),
                                                         "", nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0)
                     : api::getAllFileList(&items, &total, connect.get(), client.get(), login.get(), sessionId.c_str(),
                                           areaId.c_str(), nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0);
    if (rc != kOk) return nullptr;
    for (int64_t i = 0; i < items.getCount() && i < kMostAsked; ++i) {
        const FileData* item = items.getFileData(i);
        if (item == nullptr || item->getFileId() == nullptr || *item->getFileId() == '\0') continue;
        RestorePointList points;
        const int asked = securityPlan ? api::getSecuritybackupRestorePointList(&points, connect.get(), client.get(),
                                                                                sessionId.c_str(), item->getFileId())
                                       : api::getRestorePointList(&points, connect.get(), client.get(),
                                                                  sessionId.c_str(), item->getFileId());
        if (asked != kOk || points.getCount() == 0) continue;
        auto found = std::make_shared<FileData>();
        found->copy(item);
        return found;
    }
    return nullptr;
}

// The restore wizard's first screen for a stored item that has restore
// points, opened as the browser's "復元" opens it; pictured once its points
// are listed, then closed by its cancel button.
void restoreWizardScene(const DemoRunPtr& run, std::function<void()> done) {
    QPointer<QVDFolderListWindowController> watched = browserOf(*run);
    if (watched == nullptr || run->delegate->records().loginData == nullptr) {
        done();
        return;
    }
    const ClientRecords& records = run->delegate->records();
    auto login = std::make_shared<LoginData>();
    login->copy(records.loginData.get());
    const std::string areaId = records.autobackupfolderData != nullptr && records.autobackupfolderData->getFileId()
                                   ? records.autobackupfolderData->getFileId()
                                   : "";
    auto search = std::make_shared<std::future<std::shared_ptr<FileData>>>(
        std::async(std::launch::async, findRestorableItem, records.connectSettings, records.clientData, login, areaId));
    // The wizard runs modally from the browser's lookup: the pictures are
    // taken from timers, and the scene ends once the wizard and the lookup
    // are over.
    auto finish = [run, watched, done] {
        watch(run->delegate, [watched, done](bool late) {
            if (watched != nullptr && !late &&
                (watched->restoreSettings2Screen() != nullptr || watched->workers()->restorePoint.busy)) {
                return false;
            }
            done();
            return true;
        });
    };
    watch(run->delegate, [=](bool late) {
        if (search->wait_for(std::chrono::seconds(0)) != std::future_status::ready && !late) return false;
        const std::shared_ptr<FileData> item =
            search->wait_for(std::chrono::seconds(0)) == std::future_status::ready ? search->get() : nullptr;
        if (watched == nullptr || item == nullptr || watched->asyncLoadRestorePoint(item.get(), 1) != kOk) {
            std::printf("restore wizard: no item with restore points\n");
            std::fflush(stdout);
            done();
            return true;
        }
        std::printf("restore wizard: %s\n", item->getFileName() != nullptr ? item->getFileName() : "");
        shotWhenReady(
            run,
            [watched]() -> QWidget* {
                auto* first =
                    watched != nullptr
                        ? dynamic_cast<QVDRestoreSettings2WindowController*>(watched->restoreSettings2Screen().get())
                        : nullptr;
                // The modal run shows the window itself.
                if (first == nullptr || !first->window()->isVisible() || first->isVisibleDispProcessingScreen() ||
                    first->cmbRestorePoint->count() == 0) {
                    return nullptr;
                }
                // The user picks the newest point, which offers "次へ".
                if (first->cmbRestorePoint->currentIndex() < 0) first->cmbRestorePoint->setCurrentIndex(0);
                return first->window();
            },
            QStringLiteral("QVDRestoreSettings2Window"),
            [watched, finish] {
                auto* first =
                    watched != nullptr
                        ? dynamic_cast<QVDRestoreSettings2WindowController*>(watched->restoreSettings2Screen().get())
                        : nullptr;
                if (first != nullptr) first->btnBack_Click();
                finish();
            });
        return true;
    });
}

// The backup settings, opened from the browser's "設定" item; pictured with
// the other open windows once its destination has been fetched. Its group
// closes the MyNumber screens pictured before.
void backupSettingsScene(const DemoRunPtr& run, std::function<void()> done) {
    if (triggerBrowserItem(*run, &BrowserMenus::tmiSettings) == nullptr) {
        done();
        return;
    }
    QTimer::singleShot(kSettleMs / 2, run->delegate, [done] { done(); });
}

// Every open window of the client.
void windowsScene(const DemoRunPtr& run, std::function<void()> done) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || qobject_cast<QMenu*>(widget) != nullptr) continue;
        run->shot(widget, widgetName(widget));
    }
    done();
}

// The menu, opened where the user opens it; under a window system also the
// whole screen with it, so that the windows' places show.
void menuScene(const DemoRunPtr& run, std::function<void()> done) {
    QMenu* menu = run->delegate != nullptr ? run->delegate->menu() : nullptr;
    if (menu == nullptr) {
        done();
        return;
    }
    const TrayMenuWindow* window = run->delegate->menuWindow();
    const QPoint at = window != nullptr ? window->menuButton()->mapToGlobal(QPoint(0, window->menuButton()->height()))
                                        : QPoint(40, 40);
    menu->popup(at);
    QTimer::singleShot(kMenuOpenMs, menu, [run, menu, done] {
        run->shot(menu, QStringLiteral("menu"));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                saveShot(screen->grabWindow(0), run->folder, run->next++, QStringLiteral("screen"));
            }
        }
        menu->hide();
        done();
    });
}

// The demo's pictures after the login, in order. A later picture is one
// more scene here.
constexpr Scene kScenes[] = {
    transfersScene,    autoDeleteListScene, myNumberAuthorityScene, myNumberMenuScene,   myNumberListScene,
    folderPickerScene, backupRunScene,      restoreWizardScene,     backupSettingsScene, windowsScene,
    menuScene};

void runScenes(const DemoRunPtr& run, size_t from = 0) {
    if (run->delegate == nullptr) return;
    if (from == std::size(kScenes)) {
        std::fflush(stdout);
        if (qEnvironmentVariable("TENMORI_DEMO_QUIT") == QLatin1String("1")) run->delegate->exitApplication();
        return;
    }
    kScenes[from](run, [run, from] { runScenes(run, from + 1); });
}

void startScenes(QPointer<QVDAppDelegate> delegate, const QDir& folder, int number) {
    auto run = std::make_shared<DemoRun>();
    run->delegate = delegate;
    run->folder = folder;
    run->next = number;
    runScenes(run);
}

std::shared_ptr<QVDLoginWindowController> loginWindow(QVDAppDelegate& delegate) {
    return std::dynamic_pointer_cast<QVDLoginWindowController>(delegate.topWindow(TopWindow::Login));
}

QString rootNames(const ClientRecords& records) {
    QStringList names;
    for (const auto& folder :
         {records.myfolderData, records.groupfolderData, records.syncfolderData, records.autobackupfolderData}) {
        if (folder != nullptr && *folder->getFileId() != '\0') names << QString::fromUtf8(folder->getFileName());
    }
    return names.join(QStringLiteral(", "));
}

// Follows a login under way until the root folders are loaded, picturing
// the Folders window on the way; then the pictures of what is open.
void watchLogin(QPointer<QVDAppDelegate> delegate, const QDir& folder, int number) {
    auto* watch = new QTimer(delegate);
    auto elapsed = std::make_shared<int>(0);
    auto foldersShot = std::make_shared<bool>(false);
    auto next = std::make_shared<int>(number);
    QObject::connect(watch, &QTimer::timeout, watch, [delegate, folder, watch, elapsed, foldersShot, next] {
        if (delegate == nullptr) return;
        *elapsed += kWatchMs;
        const std::shared_ptr<QVDExWindowController> folders = delegate->topWindow(TopWindow::Folders);
        if (folders != nullptr && folders->isVisible() && !*foldersShot) {
            *foldersShot = saveShot(folders->window()->grab(), folder, (*next)++, QStringLiteral("QVDFoldersWindow"));
        }
        const QString roots = rootNames(delegate->records());
        const bool loaded = !roots.isEmpty() && folders == nullptr;
        if (!loaded && *elapsed < kLoginLimitMs) return;
        watch->stop();
        watch->deleteLater();
        if (loaded) {
            const char* login = delegate->records().loginData->getLoginId();
            std::printf("logged in: %s\nroot folders: %s\n", login == nullptr ? "" : login, roots.toUtf8().constData());
        } else {
            std::fprintf(stderr, "tenmori: the login did not reach the root folders\n");
        }
        std::fflush(stdout);
        const int from = *next;
        QTimer::singleShot(kSettleMs / 5, delegate, [delegate, folder, from] { startScenes(delegate, folder, from); });
    });
    watch->start(kWatchMs);
}

}  // namespace

void prepareDemo() {
    const QByteArray account = qgetenv("TENMORI_DEMO_SCHEDULED_ACCOUNT");
    if (!account.isEmpty()) {
        BackupSettings settings(account.constData());
        if (settings.load() == kOk && !settings.isInitialized()) {
            settings.setAutoBackupFlg(false);
            settings.setBackupTimingFlg('1');
            settings.setBackupTimingHour1(3);
            settings.setBackupTimingMin1(0);
            if (settings.save() != kOk) std::fprintf(stderr, "tenmori: cannot write the demo's backup settings\n");
        }
    }
    const QByteArray line = qgetenv("TENMORI_DEMO_IPV6_LINE");
    if (!line.isEmpty()) {
        // Lives as long as the process.
        static RecordingIpv6Probe probe;
        probe.setLineAddress(line.toStdString());
        Ipv6Probe::install(&probe);
    }
}

void scheduleDemoShots(QVDAppDelegate& delegate) {
    const QString path = qEnvironmentVariable("TENMORI_DEMO_SHOTS");
    if (path.isEmpty()) return;
    QDir folder(path);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tenmori: cannot make %s\n", path.toUtf8().constData());
        return;
    }
    bool given = false;
    const int settle = qEnvironmentVariableIntValue("TENMORI_DEMO_SETTLE_MS", &given);
    QPointer<QVDAppDelegate> watched(&delegate);
    const QString loginId = qEnvironmentVariable("TENMORI_DEMO_LOGIN");
    const QString password = qEnvironmentVariable("TENMORI_DEMO_PASSWORD");
    const int settleMs = given && settle >= 0 ? settle : kSettleMs;
    // Waits for the login window: a remembered login starts as it shows.
    auto* waiting = new QTimer(&delegate);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(
        waiting, &QTimer::timeout, waiting, [watched, folder, loginId, password, settleMs, waiting, elapsed] {
            if (watched == nullptr) return;
            *elapsed += kWatchMs;
            const std::shared_ptr<QVDLoginWindowController> window = loginWindow(*watched);
            const bool shown = window != nullptr && window->isVisible();
            if (!shown && *elapsed < kLoginWindowUpMs) return;
            waiting->stop();
            waiting->deleteLater();
            if (shown && (window->isVisibleDispProcessingScreen() || window->isLoginBusy())) {
                const bool shot =
                    saveShot(window->window()->grab(), folder, 1, QStringLiteral("QVDLoginWindow-automatic"));
                watchLogin(watched, folder, shot ? 2 : 1);
                return;
            }
            if (shown && !loginId.isEmpty() && !password.isEmpty()) {
                // Typed as a user would, then the login button.
                window->txtLoginId->setText(loginId);
                window->txtLoginPass->setText(password);
                const bool shot = saveShot(window->window()->grab(), folder, 1, QStringLiteral("QVDLoginWindow-typed"));
                window->btnNext_Click();
                watchLogin(watched, folder, shot ? 2 : 1);
                return;
            }
            QTimer::singleShot(std::max(0, settleMs - *elapsed), watched,
                               [watched, folder] { startScenes(watched, folder, 1); });
        });
    waiting->start(kWatchMs);
}

}  // namespace tenmori
