// The demo's sample account: an administrator of a contract with the
// security area, a storage tree with Japanese folder names and a few hundred
// files, notices, and a history of automatic backups with restore points.
#include <string>
#include <utility>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "fakeservice/ServiceAreas.h"

namespace tenmori::fake {

namespace {

// Fixed folder tops of the storage root.
constexpr char kMyFolderType = '1';
constexpr char kGroupFolderType = '2';
constexpr char kSyncFolderType = 'd';
constexpr char kAutobackupFolderType = '3';
constexpr char kStoredItemType = '9';
// The storage sub-folder code of the ordinary content of my folder and of
// the group folders (the special areas below them have codes of their own).
constexpr char kOrdinaryArea = '9';
// The latest client version the service offers.
constexpr char kSampleLatestVersion[] = "4.0.3.0";

std::string twoDigits(int value) { return std::string(value < 10 ? "0" : "").append(std::to_string(value)); }

// A small text body of a few hundred bytes that differs from file to file.
std::string sampleContent(const std::string& name, int number) {
    std::string content = "コルヴィ・てんもり サンプルファイル: " + name + "\n";
    for (int line = 0; line < 1 + number % 7; ++line) {
        content += "行 " + std::to_string(line + 1) + ": これはデモ用のサンプルデータです。\n";
    }
    return content;
}

StorageNode& folderIn(ServiceState& state, const std::string& parentId, const std::string& name, char fileType,
                      char subFolder) {
    StorageNode& folder = state.addFolder(parentId, name);
    folder.fileType = fileType;
    folder.storageSubFolder = subFolder;
    return folder;
}

// `count` files named "<stem>_<nn>.<extension>" in a folder, with save times
// spread over 2024.
void filesIn(ServiceState& state, const std::string& folderId, const std::string& stem, const std::string& extension,
             int count, char subFolder) {
    for (int i = 1; i <= count; ++i) {
        const std::string name = stem + "_" + twoDigits(i) + "." + extension;
        StorageNode& file = state.addFile(folderId, name, sampleContent(name, i));
        file.fileType = kStoredItemType;
        file.storageSubFolder = subFolder;
        file.saveTime = "2024" + twoDigits(1 + i % 12) + twoDigits(1 + i % 28) + "093000";
        file.modifiedTime = file.saveTime;
    }
}

struct FolderPlan {
    const char* name;
    const char* stem;
    const char* extension;
    int files;
};

// A folder of 250 records over three pages of the list: "記録_001.txt" …
// "記録_250.txt", saved on one day in an order that differs from their
// names' (every 97th minute of 250), so that sorting by either shows.
void addArchive(ServiceState& state, const std::string& parentId) {
    const std::string archive = folderIn(state, parentId, kSampleArchiveFolder, kStoredItemType, kOrdinaryArea).id;
    for (int i = 1; i <= kSampleArchiveItems; ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 3 - number.size(), '0');
        const std::string name = "記録_" + number + ".txt";
        StorageNode& file = state.addFile(archive, name, sampleContent(name, i));
        file.fileType = kStoredItemType;
        const int minute = (i * 97) % kSampleArchiveItems;
        file.saveTime = "20230315" + twoDigits(8 + minute / 60) + twoDigits(minute % 60) + "00";
        file.modifiedTime = file.saveTime;
    }
}

void addMyFolder(ServiceState& state) {
    // My folder and everything in it are the ordinary sub-folder area.
    const StorageNode& my = folderIn(state, "", "マイフォルダ", kMyFolderType, kOrdinaryArea);
    const std::string myId = my.id;
    static const FolderPlan kPlans[] = {
        {"書類", "見積書", "xlsx", 24},
        {"議事録", "定例会議_議事録", "docx", 30},
        {"提案書", "提案書", "pptx", 12},
        {"写真", "現場写真", "jpg", 40},
    };
    for (const FolderPlan& plan : kPlans) {
        const std::string id = folderIn(state, myId, plan.name, kStoredItemType, kOrdinaryArea).id;
        filesIn(state, id, plan.stem, plan.extension, plan.files, kOrdinaryArea);
    }
    const std::string projects = folderIn(state, myId, "プロジェクト資料", kStoredItemType, kOrdinaryArea).id;
    const std::string plan = folderIn(state, projects, "企画書", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, plan, "新製品企画", "docx", 8, kOrdinaryArea);
    const std::string spec = folderIn(state, projects, "仕様書", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, spec, "システム仕様書_第", "pdf", 10, kOrdinaryArea);
    StorageNode& memo = state.addFile(myId, "メモ.txt", sampleContent("メモ.txt", 3));
    memo.fileType = kStoredItemType;
    addArchive(state, state.findChild(myId, kSampleArchiveParent)->id);
}

void addGroupFolder(ServiceState& state) {
    // The group folder's own content is the ordinary sub-folder area too.
    const std::string group = folderIn(state, "", "グループフォルダ", kGroupFolderType, kOrdinaryArea).id;
    const std::string sales = folderIn(state, group, "営業部", kStoredItemType, kOrdinaryArea).id;
    const std::string customers = folderIn(state, sales, "顧客リスト", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, customers, "顧客一覧", "csv", 36, kOrdinaryArea);
    const std::string monthly = folderIn(state, sales, "月次報告", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, monthly, "月次売上報告", "xlsx", 24, kOrdinaryArea);
    const std::string general = folderIn(state, group, "総務部", kStoredItemType, kOrdinaryArea).id;
    const std::string rules = folderIn(state, general, "社内規程", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, rules, "規程", "pdf", 30, kOrdinaryArea);
    const std::string templates = folderIn(state, group, "共有テンプレート", kStoredItemType, kOrdinaryArea).id;
    filesIn(state, templates, "テンプレート", "docx", 10, kOrdinaryArea);
}

void addSyncFolder(ServiceState& state) {
    // Named as the client's tree names the root, so that the paths the
    // service gives match the tree's.
    const std::string sync = folderIn(state, "", "契約者間同期フォルダ", kSyncFolderType, '5').id;
    StorageNode& shared = folderIn(state, sync, "取引先との共有", kStoredItemType, '5');
    shared.storageFolder = '5';
    shared.syncConfiguration = "1";
    filesIn(state, shared.id, "共有資料", "pdf", 12, '5');
}

// The accounts of other contracts the sample account shares sync folders
// with: the member check accepts each by its login id and e-mail address,
// and they make up the sample account's member history.
void addSyncFolderPartners(ServiceState& state, const Account& account) {
    std::vector<std::string>& history = state.syncFolders.history[account.accountId];
    for (const SamplePartner& partner : kSamplePartners) {
        Account& added = state.addAccount(partner.loginId, partner.password, partner.nickname);
        added.email = partner.email;
        added.authority = '0';
        history.push_back(added.accountId);
    }
    // The first partner shares the sync folder's "取引先との共有" with the
    // sample account and the second partner: its detail opens, and the
    // sample account may leave it.
    const StorageNode* root = nullptr;
    for (const StorageNode* node : state.children("")) {
        if (node->fileType == kSyncFolderType) root = node;
    }
    const StorageNode* shared = root != nullptr ? state.findChild(root->id, "取引先との共有") : nullptr;
    if (shared == nullptr || history.size() < 2) return;
    SyncFolder folder;
    folder.id = shared->id;
    folder.name = shared->name;
    folder.limitCapacity = "0";
    folder.message = "取引先向けの資料を共有します。";
    folder.ownerAccountId = history[0];
    folder.memberIds = {account.accountId, history[1]};
    state.syncFolders.order.push_back(folder.id);
    state.syncFolders.folders.emplace(folder.id, std::move(folder));
}

// The automatic-backup area with the folder of this computer's desktop,
// two runs and the restore point each of them left. Named as the service
// names it: the client tells the storage's backups from the security
// area's by that name in their paths.
void addBackupHistory(ServiceState& state, const Account& account) {
    StorageNode& area = folderIn(state, "", "自動バックアップフォルダ", kAutobackupFolderType, '4');
    area.storageFolder = '3';
    const std::string areaId = area.id;
    StorageNode& desktop = folderIn(state, areaId, "デスクトップ", '8', '4');
    desktop.storageFolder = '3';
    const std::string desktopId = desktop.id;
    filesIn(state, desktopId, "作業メモ", "txt", 20, '4');
    const std::string invoices = folderIn(state, desktopId, "請求書", '8', '4').id;
    filesIn(state, invoices, "請求書", "pdf", 18, '4');

    const char* const kRunTimes[][2] = {
        {"2024/06/01 12:00:00", "2024/06/01 12:03:10"},
        {"2024/06/02 12:00:00", "2024/06/02 12:01:42"},
    };
    for (const auto& times : kRunTimes) {
        BackupRun run;
        run.id = state.makeId("R");
        run.accountId = account.accountId;
        run.clientId = "sample-" + run.id;
        run.fromFolder = "/home/demo/デスクトップ";
        run.toFolderId = desktopId;
        run.fileCount = 38;
        run.fileSize = 12000;
        run.startAt = times[0];
        run.ended = true;
        state.backupRuns[run.id] = run;
        takeStorageRestorePoint(state, desktopId, times[1]);
    }
}

// The account's own folder of the security area: its manual-backup folder
// (the administrator's folder with contracts, and a restore point) and the
// automatic backups of one computer (its desktop folder with a restore point).
void addSecurityArea(ServiceState& state, const Account& account) {
    SecurityArea& area = state.security;
    const std::string own = area.add("", account.nickname, true, account.accountId).id;
    const std::string manual = area.add(own, kManualBackupName, true, account.accountId).id;
    const std::string adminId = area.add(manual, "管理者フォルダ", true, account.accountId).id;
    const std::string contracts = area.add(adminId, kSampleSecurityFolder, true, account.accountId).id;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "契約書_" + twoDigits(i) + ".pdf";
        area.add(contracts, name, false, account.accountId, sampleContent(name, i));
    }
    takeSecurityRestorePoint(state, adminId, "2024/06/03 18:30:00");
    const std::string computer = area.add(own, kSampleSecurityComputer, true, account.accountId).id;
    const std::string desktop = area.add(computer, "デスクトップ", true, account.accountId).id;
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "作業記録_" + twoDigits(i) + ".txt";
        area.add(desktop, name, false, account.accountId, sampleContent(name, i));
    }
    // The browser's "復元" is offered on the computer's backup folders.
    takeSecurityRestorePoint(state, desktop, "2024/06/03 12:00:00");
}

void addNotices(ServiceState& state) {
    ServiceMessage maintenance;
    maintenance.id = "N0001";
    maintenance.title = "定期メンテナンスのお知らせ";
    maintenance.contents =
        "7月6日（土）2:00〜5:00 に定期メンテナンスを行います。この間はサービスをご利用いただけません。";
    maintenance.area = "large";
    maintenance.next = true;
    state.notices.messages.push_back(maintenance);

    ServiceMessage feature;
    feature.id = "N0002";
    feature.title = "新機能のご案内";
    feature.contents = "自動削除設定の事前メール通知がご利用いただけるようになりました。";
    state.notices.messages.push_back(feature);

    ShareNotice share;
    share.title = "ファイルが共有されました";
    share.contents = "営業部から「取引先向け資料」が共有されました。";
    share.shareName = "取引先向け資料";
    share.url = "https://www.example/share/sample";
    state.notices.shares.push_back(share);

    state.notices.usage.planName = "ビジネスプラン";
    state.notices.usage.capacity = "500GB";
    state.notices.usage.usedCapacity = "123GB";
    state.notices.usage.freeSpace = "377GB";
    state.notices.usage.usedRate = "24.6";
    state.notices.usage.myUsedCapacity = "18GB";
    state.notices.usage.myUsedRate = "3.6";
    state.notices.usage.otherUsedCapacity = "105GB";
    state.notices.usage.otherUsedRate = "21.0";
}

// The MyNumber part: the account may handle MyNumber records; a few
// employees (some with family members, card images and identity documents)
// and one collection request. The numbers are made up.
void addMyNumberSample(ServiceState& state, Account& account) {
    account.myNumberAuth = '1';
    MyNumberState& my = state.myNumber;
    my.authUsers.push_back({account.accountId, account.loginId, account.email, account.nickname, '1'});
    auto storedFile = [&my](const std::string& name) {
        MyNumberStoredFile file{my.nextId("MF"), name, captchaPng("MY" + std::to_string(my.counter))};
        const std::string id = file.id;
        my.files[id] = std::move(file);
        return id;
    };
    struct SamplePerson {
        const char* last;
        const char* first;
        const char* lastKana;
        const char* firstKana;
        const char* birthday;
        const char* number;
    };
    struct SampleEmployee {
        const char* controlNumber;
        const char* department;
        const char* status;
        SamplePerson person;
        std::vector<SamplePerson> family;
    };
    const SampleEmployee kEmployees[] = {
        {"A0001",
         "総務部",
         "3",
         {"山田", "太郎", "ヤマダ", "タロウ", "1975/04/01", "123456789012"},
         {{"山田", "花子", "ヤマダ", "ハナコ", "1978/05/15", "234567890123"},
          {"山田", "一郎", "ヤマダ", "イチロウ", "2008/07/10", "345678901234"}}},
        {"A0002", "営業部", "1", {"佐藤", "次郎", "サトウ", "ジロウ", "1982/09/20", "456789012345"}, {}},
        {"A0003",
         "営業部",
         "2",
         {"鈴木", "美咲", "スズキ", "ミサキ", "1990/02/12", ""},
         {{"鈴木", "健", "スズキ", "ケン", "1988/11/03", ""}}},
        {"A0004", "開発部", "0", {"高橋", "誠", "タカハシ", "マコト", "1985/11/30", ""}, {}},
        {"A0005", "開発部", "4", {"田中", "由美", "タナカ", "ユミ", "1993/06/06", "567890123456"}, {}},
    };
    auto fill = [](MyNumberPerson& target, const SamplePerson& source) {
        target.lastName = source.last;
        target.firstName = source.first;
        target.lastNameKana = source.lastKana;
        target.firstNameKana = source.firstKana;
        target.birthday = source.birthday;
        target.myNumber = source.number;
    };
    for (const SampleEmployee& sample : kEmployees) {
        MyNumberEmployee employee;
        employee.employeeId = my.nextId("E");
        employee.controlNumber = sample.controlNumber;
        employee.department = sample.department;
        employee.status = sample.status;
        employee.email = std::string(sample.controlNumber) + "@example.jp";
        employee.address = "東京都千代田区丸の内1-1-1";
        fill(employee, sample.person);
        if (*sample.person.number != '\0') {
            employee.myNumberFiles.push_back(storedFile("個人番号カード.png"));
            employee.identityFiles.push_back(storedFile("運転免許証.png"));
        }
        for (const SamplePerson& member : sample.family) {
            MyNumberFamily family;
            family.familyId = my.nextId("F");
            fill(family, member);
            if (*member.number != '\0') family.myNumberFiles.push_back(storedFile("個人番号カード.png"));
            employee.families.push_back(std::move(family));
        }
        my.employeeOrder.push_back(employee.employeeId);
        my.employees[employee.employeeId] = std::move(employee);
    }
    MyNumberCollection request;
    request.requestId = my.nextId("Q");
    request.title = "2024年度 扶養控除申告のための個人番号収集";
    request.purpose = "源泉徴収票の作成のため";
    request.requestStart = "2024/04/01";
    request.requestEnd = "2024/04/30";
    request.comment = "期限内にご提出ください。";
    request.employeeIds = {my.employeeOrder[1], my.employeeOrder[3]};
    my.requests.push_back(std::move(request));
}

// The default purpose a new collection request starts with.
void addRequestPurposeSample(ServiceState& state) {
    state.putWebFile(kRequestPurposePath,
                     "給与所得の源泉徴収票作成事務のため\n扶養控除等（異動）申告書の作成事務のため");
}

// More users of the contract for the MyNumber handling authority: two
// without it, one with it.
void addMyNumberAuthUsers(ServiceState& state) {
    std::vector<MyNumberAuthUser>& users = state.myNumber.authUsers;
    users.push_back({"SAMPLE-AUTH-0001", "sato", "sato@example.jp", "佐藤 花子", '0'});
    users.push_back({"SAMPLE-AUTH-0002", "suzuki", "suzuki@example.jp", "鈴木 一郎", '0'});
    users.push_back({"SAMPLE-AUTH-0003", "takahashi", "takahashi@example.jp", "高橋 美咲", '1'});
}

// Auto-delete: the minutes folder counted from one start date, a proposal
// due in three days, and two recipients of the notice (which is off).
void addAutoDeleteSample(ServiceState& state) {
    const StorageNode* my = state.findChild("", "マイフォルダ");
    const StorageNode* minutes = my != nullptr ? state.findChild(my->id, "議事録") : nullptr;
    const StorageNode* proposals = my != nullptr ? state.findChild(my->id, "提案書") : nullptr;
    const StorageNode* proposal = proposals != nullptr ? state.findChild(proposals->id, "提案書_01.pptx") : nullptr;
    AutoDeleteArea& area = state.autoDelete;
    auto add = [&area](const StorageNode* node, const char* type, const char* date, const char* unit,
                       const char* period) {
        if (node == nullptr) return;
        AutoDeleteRule rule;
        rule.caution = "0";
        rule.countStartType = type;
        rule.countStartDate = date;
        rule.periodUnit = unit;
        rule.period = period;
        area.rules[node->id] = rule;
        area.ruleOrder.push_back(node->id);
    };
    add(minutes, "1", "2025/04/01", "0", "3");
    if (proposal != nullptr) add(proposal, "0", "", "1", autoDeletePeriodDueIn(state, *proposal, 3).c_str());
    area.recipients = {{"sato@example.jp", "佐藤 花子"}, {"suzuki@example.jp", "鈴木 一郎"}};
}

// The address book the notice's recipients are picked from: two groups and
// four entries, one of them with two addresses and in both groups.
void addAddressBookSample(ServiceState& state) {
    AddressBook& book = state.addressBook;
    book.groups = {{"G101", "営業部"}, {"G102", "総務部"}};
    book.entries = {
        {"ADR101", "青木 美咲", "あおき みさき", {"aoki@example.jp"}, {"G101"}},
        {"ADR102", "加藤 健", "かとう けん", {"kato@example.jp", "kato.mobile@example.jp"}, {"G101", "G102"}},
        {"ADR103", "佐々木 優", "ささき ゆう", {"sasaki@example.jp"}, {"G102"}},
        {"ADR104", "田中 直樹", "たなか なおき", {"tanaka@example.jp"}, {}},
    };
    book.counter = 200;
}

}  // namespace

// Two related files of employee A0004 in the storage: a rule book of twelve
// preview pages and a sheet without a paged preview.
void addMyNumberRelatedFilesSample(ServiceState& state) {
    // Inside a sub-folder, so my folder's own rows stay as the tree tests
    // know them.
    const StorageNode* my = state.findChild("", "マイフォルダ");
    const StorageNode* projects = my != nullptr ? state.findChild(my->id, "プロジェクト資料") : nullptr;
    if (projects == nullptr) return;
    const std::string folder = folderIn(state, projects->id, "人事規程", kStoredItemType, kOrdinaryArea).id;
    StorageNode& rules = state.addFile(folder, "就業規則.pdf", pdfOfPages(12));
    rules.fileType = kStoredItemType;
    StorageNode& sheet = state.addFile(folder, "評価シート.xlsx", sampleContent("評価シート.xlsx", 2));
    sheet.fileType = kStoredItemType;
    state.myNumber.relationsWithoutPreview.insert(sheet.id);
    const Account* owner = state.findAccountByLoginId(kSampleLoginId);
    for (auto& [id, employee] : state.myNumber.employees) {
        if (employee.controlNumber != "A0004") continue;
        employee.relationFiles = {rules.id, sheet.id};
        for (const std::string& file : employee.relationFiles) {
            if (owner != nullptr) state.myNumber.relationOwners[file] = owner->accountId;
        }
    }
}

void addSampleAccount(ServiceState& state) {
    // Ids and paths as the service writes them, for the browser's paths.
    state.serviceShapedPaths = true;
    Account& created = state.addAccount(kSampleLoginId, kSamplePassword, "山田 太郎");
    created.email = "yamada@example.jp";
    created.plan = '2';
    created.authority = '0';
    addMyNumberSample(state, created);
    addRequestPurposeSample(state);
    addMyNumberAuthUsers(state);
    const Account account = created;

    addMyFolder(state);
    addMyNumberRelatedFilesSample(state);
    addGroupFolder(state);
    addSyncFolder(state);
    addSyncFolderPartners(state, account);
    addBackupHistory(state, account);
    addSecurityArea(state, account);
    addNotices(state);
    // The latest client is the one the demo runs: its update check finds nothing newer.
    state.putWebFile(kVersionFilePath, versionFile(kSampleLatestVersion, "https://www.example/Setup.pkg"));
    addAutoDeleteSample(state);
    addAddressBookSample(state);
    state.putWebFile(kNgnFilePath, "<?xml version=\"1.0\"?>\n<ngn>ok</ngn>\n");
    state.putWebFile(kMultiplicityFilePath, "<?xml version=\"1.0\"?>\n<multiplicity>3</multiplicity>\n");
    state.putWebFile(kFolderIconPath, folderIconPng());
    state.putWebFile(kTermsPagePath, termsPage());
}

}  // namespace tenmori::fake
