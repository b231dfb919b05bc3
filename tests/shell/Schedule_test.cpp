// The automatic backup schedule: the minute a slot is due, the tick's
// waiting and skipped entries, the chain of folder runs, the adjustment of
// the history after a login or a wake-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <set>
#include <thread>

#include "ShellTestSupport.h"
#include "common/TestEnv.h"
#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "shell/BackupSchedule.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/SessionEnd.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// 2024-01-18 is a Thursday.
QDateTime at(int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 1, day), QTime(hour, minute, second));
}

// A backup registry that runs nothing by itself: the test ends each run.
class RecordingBackupManagement final : public QVDBackupManagement {
public:
    struct Run {
        std::string id;
        std::string folder;
        std::string fromFileId;
        char status = 0;
        char execution = 0;
    };
    std::vector<Run> runs;
    std::map<std::string, char> modes;
    int nolinkDeletes = 0;
    // The ids announced, and for each run started whether its id was.
    std::vector<std::string> announced;
    std::vector<bool> startedAnnounced;

    char checkExecBackup(const char* id) override {
        auto it = modes.find(id == nullptr ? "" : id);
        return it == modes.end() ? '0' : it->second;
    }
    // Checked and counted in one step, as the engine does; announced runs
    // count as going.
    char announceBackup(const char* id, char mode) override {
        const char going = checkExecBackup(id);
        if (going == '0') {
            modes[id] = mode;
            announced.push_back(id);
        }
        return going;
    }
    void withdrawBackup(const char* id) override { modes.erase(id); }
    int execBackup(const HistoryData* entry, char execution, CompletedHandler completed, QVariant) override {
        runs.push_back({entry->getClientAutobackupId(), entry->getFromFolder(), entry->getFromFileId(),
                        entry->getStatus(), execution});
        startedAnnounced.push_back(std::find(announced.begin(), announced.end(), entry->getClientAutobackupId()) !=
                                   announced.end());
        modes[entry->getClientAutobackupId()] = execution;
        going_.push_back({entry->getClientAutobackupId(), std::move(completed)});
        return 0;
    }
    void cancelBackup(const char*) override {}
    void closeAllErrorSkipDialogs() override {}
    void nolinkBackupFolderDataDelete() override { ++nolinkDeletes; }
    std::optional<std::string> getForceDisplayClientAutobackupId() const override { return std::nullopt; }
    void setForceDisplayClientAutobackupId(const char*) override {}

    // Ends the oldest run going, as the engine does: the entry completed,
    // the run's own end, then the schedule's handler.
    void finishRun(QVDAppDelegate* app) {
        ASSERT_FALSE(going_.empty());
        auto [id, completed] = std::move(going_.front());
        going_.pop_front();
        modes.erase(id);
        if (HistoryData* entry = app->session()->backupHistoryList()->findHistoryData('2', id.c_str())) {
            entry->setStatus('1');
            entry->setEndAt("20240118235959");
        }
        app->backupRunEnded();
        completed(QVariant());
    }
    int going() const { return static_cast<int>(going_.size()); }

private:
    std::deque<std::pair<std::string, CompletedHandler>> going_;
};

struct Slot {
    int hour;
    int minute;
};

// A logged-in client with a schedule and folders, on a test clock.
struct ScheduleClient {
    RecordingClock clock{at(18, 8, 55)};
    ScopedClock installed{clock};
    ShellFixture fixture;
    std::shared_ptr<RecordingBackupManagement> backups = std::make_shared<RecordingBackupManagement>();
    TestDelegate* app = nullptr;

    ScheduleClient(char kind, std::vector<Slot> times, std::vector<std::string> folders,
                   std::vector<int> weekdays = {}) {
        static int accounts = 0;
        fixture.services.backupManagementFactory = [this] { return backups; };
        app = &fixture.make();
        // With the sleep and wake handlers.
        app->applicationDidFinishLaunching();
        fixture.settle();
        fixture.logIn(("S" + std::to_string(++accounts)).c_str());
        EXPECT_EQ(app->makeSessionRecords(), 0);
        BackupSettings& s = settings();
        s.setAutoBackupFlg(true);
        s.setBackupTimingFlg(kind);
        for (int day : weekdays) {
            const std::array<void (BackupSettings::*)(bool), 7> setters = {
                &BackupSettings::setBackupTimingWeekMonday,    &BackupSettings::setBackupTimingWeekTuesday,
                &BackupSettings::setBackupTimingWeekWednesday, &BackupSettings::setBackupTimingWeekThursday,
                &BackupSettings::setBackupTimingWeekFriday,    &BackupSettings::setBackupTimingWeekSaturday,
                &BackupSettings::setBackupTimingWeekSunday};
            (s.*setters[day])(true);
        }
        for (int slot = 1; slot <= 3; ++slot) {
            const bool used = slot <= static_cast<int>(times.size());
            s.setBackupTimingHour(slot, used ? times[slot - 1].hour : 99);
            s.setBackupTimingMin(slot, used ? times[slot - 1].minute : 99);
        }
        s.setToFolderId("TOFOLDER");
        for (const std::string& path : folders) {
            BackupFolderData folder;
            folder.setFolderPath(path.c_str());
            folder.setAddDate("20231201120000");
            EXPECT_EQ(s.addBackupFolderData(&folder), 0);
        }
        EXPECT_EQ(s.save(), 0);
    }

    BackupSettings& settings() { return *app->session()->backupSettings(); }
    HistoryList& history() { return *app->session()->backupHistoryList(); }
    ActiveTime& activeTime() { return *app->session()->activeTime(); }

    // The history, first entry first: "<status> <start> <folder>".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int64_t i = 0; i < history().getCount(); ++i) {
            const HistoryData* e = history().getHistoryData(i);
            out.push_back(std::string(1, e->getStatus()) + " " + e->getStartAt() + " " + e->getFromFolder());
        }
        return out;
    }
    // The history as it was saved for the account.
    std::vector<std::string> savedRows() {
        HistoryList saved;
        EXPECT_EQ(getBackupHistoryList(&saved, app->session()->accountId().c_str(), -1, 0), 0);
        std::vector<std::string> out;
        for (int64_t i = 0; i < saved.getCount(); ++i) {
            const HistoryData* e = saved.getHistoryData(i);
            out.push_back(std::string(1, e->getStatus()) + " " + e->getStartAt() + " " + e->getFromFolder());
        }
        return out;
    }
    std::vector<std::string> runFolders() const {
        std::vector<std::string> out;
        for (const auto& run : backups->runs) out.push_back(run.folder);
        return out;
    }
    // A tick at `time`.
    void tickAt(const QDateTime& time) {
        clock.setNow(time);
        app->tmrBackup_Tick();
    }
    // The previous tick was at `time`.
    void activeAt(const QDateTime& time) {
        ActiveTime& a = activeTime();
        a.setYear(time.date().year());
        a.setMonth(time.date().month());
        a.setDay(time.date().day());
        a.setHour(time.time().hour());
        a.setMinute(time.time().minute());
        a.setSecond(time.time().second());
        ASSERT_EQ(a.save(), 0);
    }
    // Ends the run going and waits for the chain's session check.
    void finishRun() {
        backups->finishRun(app);
        fixture.settle();
    }
};

// ---- the minute a slot is due ----------------------------------------------------------

TEST(BackupSchedule, FindsTheDueMinuteForDailyAndWeeklySlotsAndLateTicks) {
    BackupSchedule daily;
    daily.on = true;
    daily.kind = '1';
    daily.hours[0] = 9;
    daily.minutes[0] = 0;
    daily.hours[2] = 17;
    daily.minutes[2] = 30;
    BackupSchedule weekly = daily;
    weekly.kind = '2';
    weekly.hours[0] = 12;
    weekly.weekdays[0] = true;  // Monday
    weekly.weekdays[3] = true;  // Thursday
    weekly.hours[2] = 23;
    weekly.minutes[2] = 59;
    BackupSchedule unchosen = daily;
    unchosen.kind = '0';

    struct Case {
        const char* name;
        const BackupSchedule* schedule;
        QDateTime after;  // the previous tick (invalid: none)
        QDateTime now;
        std::optional<QDateTime> due;
    };
    const QDateTime none;
    const Case cases[] = {
        {"daily, on the minute", &daily, none, at(18, 9, 0, 30), at(18, 9, 0)},
        {"daily, third slot", &daily, none, at(18, 17, 30, 59), at(18, 17, 30)},
        {"daily, a minute later", &daily, none, at(18, 9, 1), std::nullopt},
        {"weekly, Thursday at noon", &weekly, none, at(18, 12, 0, 10), at(18, 12, 0)},
        {"weekly, Friday at noon", &weekly, none, at(19, 12, 0, 10), std::nullopt},
        {"weekly, Monday at noon", &weekly, none, at(22, 12, 0), at(22, 12, 0)},
        {"kind not chosen", &unchosen, none, at(18, 9, 0), std::nullopt},
        {"late tick after a skipped one", &daily, at(18, 8, 58, 40), at(18, 9, 1, 5), at(18, 9, 0)},
        {"tick late by the whole limit", &daily, at(18, 8, 55, 59), at(18, 9, 0, 1), at(18, 9, 0)},
        {"gap beyond the limit: only this minute", &daily, at(18, 8, 50), at(18, 9, 1), std::nullopt},
        {"second tick in the same minute", &daily, at(18, 9, 0, 5), at(18, 9, 0, 50), std::nullopt},
        {"clock set back: this minute counts", &daily, at(18, 9, 30), at(18, 9, 0, 20), at(18, 9, 0)},
        {"late across midnight: Thursday's slot", &weekly, at(18, 23, 58, 30), at(19, 0, 1), at(18, 23, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dueMinuteSince(*c.schedule, c.after, c.now, QVDAppDelegate::kLateTickMinutes), c.due);
    }
}

// The night the clocks go back in Berlin (27 October 2024: 03:00 summer
// time becomes 02:00 winter time) the hour from 02:00 passes twice. A tick
// late in either pass finds the slot of that pass, and the change itself is
// crossed in real minutes; the hour skipped in spring holds no 02:30. An
// invalid time is never due.
TEST(BackupSchedule, CountsRealMinutesAcrossTheClockChanges) {
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } zoneReset;
    ScopedEnv zone("TZ", "Europe/Berlin");
    ::tzset();
    BackupSchedule daily;
    daily.on = true;
    daily.kind = '1';
    daily.hours[0] = 2;
    daily.minutes[0] = 30;
    daily.hours[1] = 2;
    daily.minutes[1] = 59;
    BackupSchedule weekly = daily;
    weekly.kind = '2';
    weekly.weekdays[6] = true;  // Sunday
    // Instants given in UTC, shown in local time.
    auto utc = [](int month, int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), Qt::UTC).toLocalTime();
    };
    ASSERT_EQ(utc(10, 27, 0, 30).time(), QTime(2, 30)) << "no zone data for Europe/Berlin";
    ASSERT_EQ(utc(10, 27, 1, 30).time(), QTime(2, 30));

    struct Case {
        const char* name;
        const BackupSchedule* schedule;
        QDateTime after;
        QDateTime now;
        std::optional<QDateTime> due;
    };
    const Case cases[] = {
        {"summer-time pass, a tick late", &daily, utc(10, 27, 0, 28, 5), utc(10, 27, 0, 32, 10), utc(10, 27, 0, 30)},
        {"winter-time pass, a tick late", &daily, utc(10, 27, 1, 28, 5), utc(10, 27, 1, 32, 10), utc(10, 27, 1, 30)},
        {"weekly, winter-time pass", &weekly, utc(10, 27, 1, 27), utc(10, 27, 1, 31), utc(10, 27, 1, 30)},
        {"across the change", &daily, utc(10, 27, 0, 57), utc(10, 27, 1, 1), utc(10, 27, 0, 59)},
        {"the hour skipped in spring", &daily, utc(3, 31, 0, 58), utc(3, 31, 1, 1), std::nullopt},
        {"an invalid time", &weekly, QDateTime(), QDateTime(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> due =
            dueMinuteSince(*c.schedule, c.after, c.now, QVDAppDelegate::kLateTickMinutes);
        ASSERT_EQ(due.has_value(), c.due.has_value());
        if (due) {
            EXPECT_EQ(due->toSecsSinceEpoch(), c.due->toSecsSinceEpoch()) << due->toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_FALSE(weekly.dueAt(QDateTime()));
}

// ---- the tick and the chain ---------------------------------------------------------------

TEST(ScheduleTick, StartsTheFoldersOneAfterAnotherFromWaitingEntries) {
    ScheduleClient client('1', {{9, 0}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 8, 59, 30));
    EXPECT_TRUE(client.backups->runs.empty());
    const ActiveTime& active = client.activeTime();
    EXPECT_EQ(QDateTime(QDate(active.getYear(), active.getMonth(), active.getDay()),
                        QTime(active.getHour(), active.getMinute(), active.getSecond())),
              at(18, 8, 59, 30));

    client.tickAt(at(18, 9, 0, 30));
    // One waiting entry per folder, the last folder first; the first folder's
    // entry is running and its run started.
    EXPECT_EQ(client.rows(),
              (std::vector<std::string>{"4 20240118090030 /data/second", "0 20240118090030 /data/first"}));
    EXPECT_EQ(client.savedRows(), client.rows());
    ASSERT_EQ(client.backups->runs.size(), 1u);
    const auto& run = client.backups->runs[0];
    EXPECT_EQ(run.folder, "/data/first");
    EXPECT_EQ(run.execution, '1');
    EXPECT_EQ(run.status, '0');
    EXPECT_EQ(run.fromFileId, "20231201120000");
    // The folder keeps the id of its entry; the entry goes to the destination.
    EXPECT_EQ(run.id, client.settings().getBackupFolderData(0)->getClientAutobackupId());
    EXPECT_EQ(run.id.size(), 32u);
    const HistoryData* waiting = client.history().getHistoryData(0);
    EXPECT_STREQ(waiting->getToFolderId(), "TOFOLDER");
    EXPECT_EQ(waiting->getExecutionType(), '1');
    EXPECT_EQ(waiting->getFolderFlg(), 1);
    EXPECT_EQ(client.app->execBackupFolderIdx(), 0);

    client.finishRun();
    EXPECT_EQ(client.runFolders(), (std::vector<std::string>{"/data/first", "/data/second"}));
    EXPECT_EQ(client.app->execBackupFolderIdx(), 1);
    client.finishRun();
    EXPECT_EQ(client.app->execBackupFolderIdx(), -1);
    EXPECT_EQ(client.backups->nolinkDeletes, 2);
    EXPECT_EQ(client.fixture.prompter.count(), 0);
}

TEST(ScheduleTick, TheRepeatingTimerStartsASlotOnceAndALateTickStillStartsIt) {
    // On time: the 60 s timer of the clock.
    {
        ScheduleClient client('1', {{9, 0}}, {"/data/one"});
        client.clock.setNow(at(18, 8, 58, 20));
        client.app->startSessionTimer(SessionTimer::Backup, kBackupIntervalSeconds * 1000);
        client.clock.advance(5 * 60 * 1000);
        EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/one"});
        EXPECT_EQ(client.rows(), std::vector<std::string>{"0 20240118090020 /data/one"});
    }
    // Late: the tick of 09:00 never came, the next one comes at 09:01:05.
    {
        ScheduleClient client('1', {{9, 0}}, {"/data/one"});
        client.tickAt(at(18, 8, 58, 40));
        client.tickAt(at(18, 9, 1, 5));
        EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/one"});
        client.finishRun();
        client.tickAt(at(18, 9, 2, 5));
        EXPECT_EQ(client.backups->runs.size(), 1u);
        EXPECT_EQ(client.rows(), std::vector<std::string>{"1 20240118090105 /data/one"});
    }
    // The activity time recorded by another part of the client within the
    // slot's minute does not count as a tick.
    {
        ScheduleClient client('1', {{9, 0}}, {"/data/one"});
        client.tickAt(at(18, 8, 59, 40));
        client.activeAt(at(18, 9, 0, 10));
        client.tickAt(at(18, 9, 0, 40));
        EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/one"});
    }
}

TEST(ScheduleTick, ATimeThatComesWhileTheChainRunsIsSkippedForEveryFolder) {
    ScheduleClient client('1', {{9, 0}, {9, 30}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 9, 0));
    ASSERT_EQ(client.backups->runs.size(), 1u);
    client.tickAt(at(18, 9, 30, 10));
    EXPECT_EQ(client.backups->runs.size(), 1u);
    EXPECT_EQ(client.rows(), (std::vector<std::string>{
                                 "3 20240118093010 /data/second",
                                 "3 20240118093010 /data/first",
                                 "4 20240118090000 /data/second",
                                 "0 20240118090000 /data/first",
                             }));
    EXPECT_EQ(client.savedRows(), client.rows());
    // Skipped entries have ids of their own, not stored in the folders.
    EXPECT_NE(std::string(client.history().getHistoryData(1)->getClientAutobackupId()),
              client.settings().getBackupFolderData(0)->getClientAutobackupId());
    EXPECT_EQ(std::string(client.history().getHistoryData(1)->getClientAutobackupId()).size(), 32u);
    EXPECT_EQ(client.app->execBackupFolderIdx(), 0);
}

TEST(ScheduleTick, AFolderBackedUpByTheUserIsPassedOver) {
    ScheduleClient client('1', {{9, 0}}, {"/data/first", "/data/second"});
    BackupFolderData* first = client.settings().getBackupFolderData(0);
    first->setClientAutobackupId("0123456789abcdef0123456789abcdef");
    client.backups->modes["0123456789abcdef0123456789abcdef"] = '2';
    client.tickAt(at(18, 9, 0, 1));
    client.fixture.settle();
    EXPECT_EQ(client.rows(), std::vector<std::string>{"0 20240118090001 /data/second"});
    EXPECT_STREQ(first->getClientAutobackupId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/second"});
    EXPECT_EQ(client.app->execBackupFolderIdx(), 1);
}

// The chain claims a folder's run in one step with the registry's check:
// each run it starts was announced first, and a second start of the same
// waiting entry (a tick that saw it before the first start wrote it) finds
// the run claimed and starts nothing.
TEST(ScheduleTick, ARunIsAnnouncedBeforeItStartsAndASecondStartOfItMakesNoRun) {
    ScheduleClient client('1', {{9, 0}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 9, 0, 1));
    ASSERT_EQ(client.backups->runs.size(), 1u);
    const std::string id = client.backups->runs[0].id;
    EXPECT_EQ(client.backups->announced, std::vector<std::string>{id});
    EXPECT_EQ(client.backups->startedAnnounced, std::vector<bool>{true});

    HistoryData* entry = client.history().findHistoryData('2', id.c_str());
    ASSERT_NE(entry, nullptr);
    entry->setStatus('4');
    client.app->searchBackupFolderData();
    client.fixture.settle();
    // No second run of the first folder; the chain went on to the second.
    EXPECT_EQ(client.runFolders(), (std::vector<std::string>{"/data/first", "/data/second"}));
    EXPECT_EQ(client.backups->startedAnnounced, (std::vector<bool>{true, true}));
    EXPECT_EQ(client.backups->checkExecBackup(id.c_str()), '1');
}

// The tick gives each folder the id of its waiting entry and saves the
// settings under their save lock, which a run's workers take to save the
// same record: a tick while one of them saves waits until it is done.
TEST(ScheduleTick, TheFoldersRunIdsAreSavedUnderTheSettingsSaveLock) {
    ScheduleClient client('1', {{9, 0}}, {"/data/first"});
    client.tickAt(at(18, 8, 59, 30));
    using Steady = std::chrono::steady_clock;
    std::atomic<bool> held{false};
    std::atomic<Steady::rep> releasedAt{0};
    std::thread worker([&] {
        std::lock_guard saving(settingsSaveLock(&client.settings()));
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        releasedAt = Steady::now().time_since_epoch().count();
    });
    const Steady::time_point deadline = Steady::now() + std::chrono::seconds(20);
    while (!held && Steady::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client.tickAt(at(18, 9, 0, 30));
    const Steady::rep returnedAt = Steady::now().time_since_epoch().count();
    worker.join();
    EXPECT_GE(returnedAt, releasedAt.load());
    EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/first"});
    EXPECT_EQ(client.backups->runs[0].id, client.settings().getBackupFolderData(0)->getClientAutobackupId());
}

TEST(ScheduleTick, TheChainStopsWhenTheSessionIsGone) {
    ScheduleClient client('1', {{9, 0}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 9, 0));
    client.fixture.check.loggedIn = false;
    client.finishRun();
    EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/first"});
    EXPECT_EQ(client.app->execBackupFolderIdx(), -1);
    // A failing check is shown; maintenance ends the session.
    client.fixture.check.loggedIn = true;
    client.tickAt(at(19, 9, 0));
    client.fixture.check.result = kErrMaintenance;
    client.finishRun();
    // The session's end cancels what runs and ends the chain.
    EXPECT_LT(client.app->execBackupFolderIdx(), 0);
    EXPECT_EQ(client.runFolders(), (std::vector<std::string>{"/data/first", "/data/first"}));
    EXPECT_EQ(client.fixture.prompter.codes(), std::vector<int>{kErrMaintenance});
    EXPECT_EQ(client.app->steps, (std::vector<std::string>{"afterLogout"}));
}

TEST(ScheduleTick, ACancelEndsTheChainAndTheNextTimeStartsANewOne) {
    ScheduleClient client('1', {{9, 0}, {10, 0}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 9, 0));
    // The session's cancel of the running backups ends the chain.
    client.app->cancelAutobackup(nullptr, nullptr);
    EXPECT_EQ(client.app->execBackupFolderIdx(), -2);
    client.finishRun();
    EXPECT_EQ(client.runFolders(), std::vector<std::string>{"/data/first"});
    EXPECT_EQ(client.app->execBackupFolderIdx(), -1);
    client.tickAt(at(18, 10, 0));
    EXPECT_EQ(client.runFolders(), (std::vector<std::string>{"/data/first", "/data/first"}));
}

// ---- history adjustment -------------------------------------------------------------------

TEST(ScheduleAdjust, MissedTimesAtLoginAreRecordedLatestFirst) {
    // Not running from 08:55 to 10:30, slots at 10:00 and 09:00.
    {
        ScheduleClient client('1', {{10, 0}, {9, 0}}, {"/data/first", "/data/second"});
        client.activeAt(at(18, 8, 55, 40));
        client.clock.setNow(at(18, 10, 30));
        bool changed = false;
        EXPECT_EQ(client.app->adjustAutobackupHistory(&changed), 0);
        EXPECT_TRUE(changed);
        EXPECT_EQ(client.rows(), (std::vector<std::string>{
                                     "3 20240118100000 /data/second",
                                     "3 20240118100000 /data/first",
                                     "3 20240118090000 /data/second",
                                     "3 20240118090000 /data/first",
                                 }));
        EXPECT_EQ(client.savedRows(), client.rows());
        // Every entry has an id of its own, also the two of one folder made
        // within the same second.
        std::set<std::string> ids;
        for (int64_t i = 0; i < client.history().getCount(); ++i) {
            const std::string id = client.history().getHistoryData(i)->getClientAutobackupId();
            EXPECT_EQ(id.size(), 32u);
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), 4u);
        // The same again changes nothing, and the first tick after it starts
        // nothing of what it recorded.
        EXPECT_EQ(client.app->adjustAutobackupHistory(&changed), 0);
        EXPECT_FALSE(changed);
        client.tickAt(at(18, 10, 30, 30));
        EXPECT_TRUE(client.backups->runs.empty());
    }
    // A scheduled entry of a folder at or after a due time: nothing for that
    // folder and time.
    {
        ScheduleClient client('1', {{10, 0}, {9, 0}}, {"/data/first", "/data/second"});
        client.activeAt(at(18, 8, 55));
        HistoryData done;
        done.setStartAt("20240118093000");
        done.setFromFolder("/data/second");
        done.setExecutionType('1');
        done.setStatus('1');
        ASSERT_EQ(client.history().addHistoryData(&done, '1'), 0);
        client.clock.setNow(at(18, 10, 30));
        bool changed = false;
        EXPECT_EQ(client.app->adjustAutobackupHistory(&changed), 0);
        EXPECT_EQ(client.rows(), (std::vector<std::string>{
                                     "3 20240118100000 /data/second",
                                     "3 20240118100000 /data/first",
                                     "3 20240118090000 /data/first",
                                     "1 20240118093000 /data/second",
                                 }));
    }
}

TEST(ScheduleAdjust, LeftOverEntriesAndTheCasesThatRecordNothing) {
    struct Case {
        const char* name;
        bool autoBackup;
        QDateTime active;
        QDateTime now;
        std::vector<std::string> rows;  // what the history holds after the entries below
    };
    const std::vector<std::string> leftOver = {"1 20240118080000 /data/done", "2 20240118080500 /data/cut",
                                               "2 20240118081000 /data/waiting", "0 20240118081500 /data/going"};
    const Case cases[] = {
        {"clock set back before the last activity", true, at(18, 11, 0), at(18, 10, 30), leftOver},
        {"automatic backup off", false, at(18, 8, 55), at(18, 10, 30), leftOver},
        {"no time passed since the last activity", true, at(18, 9, 30), at(18, 9, 45), leftOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleClient client('1', {{9, 0}}, {"/data/first"});
        client.settings().setAutoBackupFlg(c.autoBackup);
        client.activeAt(c.active);
        struct Entry {
            const char* start;
            const char* folder;
            char status;
            const char* end;
            const char* id;
        };
        const Entry entries[] = {{"20240118081500", "/data/going", '0', "", "ID-GOING"},
                                 {"20240118081000", "/data/waiting", '4', "", "ID-WAIT"},
                                 {"20240118080500", "/data/cut", '0', "", "ID-CUT"},
                                 {"20240118080000", "/data/done", '0', "20240118080300", "ID-DONE"}};
        for (const Entry& e : entries) {
            HistoryData h;
            h.setStartAt(e.start);
            h.setFromFolder(e.folder);
            h.setStatus(e.status);
            h.setEndAt(e.end);
            h.setClientAutobackupId(e.id);
            h.setExecutionType('2');
            ASSERT_EQ(client.history().addHistoryData(&h, '1'), 0);
        }
        client.backups->modes["ID-GOING"] = '2';
        client.clock.setNow(c.now);
        bool changed = false;
        EXPECT_EQ(client.app->adjustAutobackupHistory(&changed), 0);
        EXPECT_TRUE(changed);
        EXPECT_EQ(client.rows(), c.rows);
        const std::vector<char> reasons = {0, '9', '9', 0};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(client.history().getHistoryData(i)->getErrorStatus(), reasons[i]) << i;
    }
}

// ---- sleep and wake -----------------------------------------------------------------------

TEST(ScheduleWake, AWakeAfterAMissedTimeRecordsItAndTells3217) {
    ScheduleClient client('1', {{9, 0}, {10, 0}}, {"/data/first"});
    client.tickAt(at(18, 8, 55, 10));
    client.fixture.power->sleep();
    client.clock.setNow(at(18, 10, 30));
    client.fixture.power->wake();
    EXPECT_EQ(client.rows(),
              (std::vector<std::string>{"3 20240118100000 /data/first", "3 20240118090000 /data/first"}));
    ASSERT_EQ(client.fixture.prompter.count(), 1);
    EXPECT_EQ(client.fixture.prompter.last().code, 3217);
    EXPECT_EQ(client.fixture.prompter.last().kind, PromptKind::Error);
    const std::string log = readWholeFile(dataFolder() + "/QVD.log") + readWholeFile(testRoot() + "/QVD.log");
    EXPECT_NE(log.find(getInfoMessage(1302)), std::string::npos);
    EXPECT_NE(log.find(getInfoMessage(1303)), std::string::npos);
    // The next tick starts nothing it recorded as missed.
    client.tickAt(at(18, 10, 30, 40));
    EXPECT_TRUE(client.backups->runs.empty());

    // Nothing missed: a wake says nothing.
    client.fixture.prompter.clear();
    client.fixture.power->wake();
    EXPECT_EQ(client.fixture.prompter.count(), 0);
}

TEST(ScheduleWake, AWakeWhileABackupRunsTellsAtOnceAndAdjustsOnceNoRunIsLeft) {
    ScheduleClient client('1', {{9, 0}, {10, 0}}, {"/data/first", "/data/second"});
    client.tickAt(at(18, 9, 0));
    ASSERT_EQ(client.backups->going(), 1);
    client.clock.setNow(at(18, 10, 45));
    client.fixture.power->wake();
    EXPECT_EQ(client.fixture.prompter.codes(), std::vector<int>{3217});
    EXPECT_TRUE(client.app->isSleepAdjustAutobackupHistory());
    EXPECT_EQ(client.rows(),
              (std::vector<std::string>{"4 20240118090000 /data/second", "0 20240118090000 /data/first"}));

    // The first run ends: no run is left, so 10:00 is recorded as missed;
    // the chain's waiting entry is not left over and its run starts next.
    client.finishRun();
    EXPECT_FALSE(client.app->isSleepAdjustAutobackupHistory());
    EXPECT_EQ(client.rows(), (std::vector<std::string>{
                                 "3 20240118100000 /data/second",
                                 "3 20240118100000 /data/first",
                                 "0 20240118090000 /data/second",
                                 "1 20240118090000 /data/first",
                             }));
    EXPECT_EQ(client.runFolders(), (std::vector<std::string>{"/data/first", "/data/second"}));
    EXPECT_EQ(client.backups->nolinkDeletes, 1);
    EXPECT_EQ(client.fixture.prompter.count(), 1);
}

}  // namespace
