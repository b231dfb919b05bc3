// A working day with the whole client, through its windows: the windows the
// executable registers, the application with its menu and router, all in
// this process under the offscreen platform against the stand-in with the
// sample account. Each step is checked on the stand-in's request log, the
// files on disk and the windows that are open. The day runs once on a clean
// line and once with every request's first try dropped.
#include "e2e-gui/WorkingDaySupport.h"

namespace tenmori::day {

void WorkingDay::runDay(bool drops) {
    registeredComputer();
    backupSourceWritten();
    if (drops) {
        // The session check is left alone: the pollers and the screens send
        // it at the same moment, byte for byte the same, so the stand-in
        // cannot tell one's retry from another's first try; a check would
        // meet a dropped try each time and give up, which a real line does
        // not do to one request in three tries.
        fake::Fault sessionCheck;
        sessionCheck.method = "GET";
        svc().injectFault("/service/qvd/login", 1 << 30, sessionCheck);
        // Every other request's first try loses its connection; its retry passes.
        fake::Fault drop;
        drop.dropBeforeResponse = true;
        drop.retryPasses = true;
        svc().injectFault(".*", 1 << 30, drop);
    }
    const std::string my = "/service/qvd/folder/[^/]+";
    // How often the stand-in sees one request: twice on the bad line.
    const int tries = drops ? 2 : 1;
    auto client = std::make_unique<Client>();

    // ---- the morning: the typed login, the roots, the browser -------------------------
    {
        SCOPED_TRACE("typed login");
        ASSERT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        // Nothing is remembered: the window waits for the user.
        EXPECT_FALSE(client->login()->isLoginBusy());
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), 0);
        client->typeAndLogIn();
        backupSetup(*client, tries);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(client->waitForBrowser()) << requestLog() << " prompts " << prompter.count();
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), tries);
        // The line connection of a new client: its line was checked first.
        EXPECT_GE(requestsTo("GET", "//etc/WYD_ZAR_tool/ngn_check.xml"), 1) << requestLog();
        EXPECT_GE(requestsTo("GET", "/service/qvd/folder/list"), 1);
        const ClientRecords& r = client->app->records();
        ASSERT_NE(r.loginData->getSessionId(), nullptr);
        EXPECT_STREQ(r.myfolderData->getFileName(), "マイフォルダ");
        QVDTreeNode* roots = client->browser()->views.treeControllerOnlineStorage->rootNode(0);
        ASSERT_NE(roots, nullptr);
        std::vector<QString> titles;
        for (const auto& child : roots->children()) titles.push_back(child->title());
        ASSERT_EQ(titles.size(), 3u);
        EXPECT_EQ(titles[0], QStringLiteral("マイフォルダ"));
        // The login is remembered, its password only in the secret store.
        EXPECT_EQ(rememberedLoginId(), fake::kSampleLoginId);
        EXPECT_TRUE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));
        EXPECT_FALSE(passwordOnDisk());
        EXPECT_EQ(storedTerminalId(), kTerminalId);
    }

    // ---- the notices of the login, in the service's order; an hour later --------------
    {
        SCOPED_TRACE("notices");
        // The usage notice of the month comes first, named by the month.
        const std::string usage = "1:" + QDate::currentDate().toString(QStringLiteral("yyyyMM")).toStdString();
        // The maintenance notice is confirmed for good; the other message
        // asks for nothing and counts as read once shown.
        EXPECT_EQ(client->readNotices({"N0001"}),
                  (std::vector<std::string>{usage, "2:N0001", "2:N0002", "3:ファイルが共有されました"}))
            << requestLog() << client->sessionCheckResults();
        const int fetched = requestsTo("GET", "/service/qvd/messages");
        EXPECT_GE(fetched, 1);
        clock.advance(kHourMs);
        ASSERT_TRUE(waitFor([&] { return requestsTo("GET", "/service/qvd/messages") > fetched; }));
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}));
        EXPECT_NE(client->browser(), nullptr);
    }

    // ---- the browser's settings menu shows the client's version --------------------------
    {
        SCOPED_TRACE("about");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        browser->menus.tmiAbout->trigger();
        const auto about =
            std::dynamic_pointer_cast<QVDAboutWindowController>(browser->childScreen(browser::GroupAScreen::About));
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        about->closeSelf();
        ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::About) == nullptr; }));
        EXPECT_TRUE(browser->isVisible());
    }

    // ---- a look through the archive: its pages, two sort orders, a search -------------
    const ClientRecords& r = client->app->records();
    const std::string myId = r.myfolderData->getFileId();
    {
        SCOPED_TRACE("browse");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(waitIdle(browser));
        // The browser opened on my folder; the archive lies in its documents.
        ASSERT_TRUE(listed(browser, fake::kSampleArchiveParent)) << requestLog();
        openRow(browser, fake::kSampleArchiveParent);
        const std::string archive = childId(childId(myId, fake::kSampleArchiveParent), fake::kSampleArchiveFolder);
        const std::string listing = "/service/qvd/folder/" + archive + "/list";
        const std::vector<const char*> paging = {"offset", "limit", "sort_by", "order_by"};
        size_t mark = svc().requests().size();
        // Each click or key: the listing the client asked for, the rows and
        // the paging bar.
        auto expectPage = [&](const std::string& query, const std::vector<std::string>& rows, const char* page) {
            EXPECT_EQ(queriesSince(mark, "GET", listing, paging), times(tries, {query})) << requestLog();
            EXPECT_EQ(rowNames(browser), rows);
            EXPECT_EQ(pageTexts(browser), page);
            mark = svc().requests().size();
        };
        openRow(browser, fake::kSampleArchiveFolder);
        expectPage("offset=0 limit=100 sort_by=name order_by=asc", recordNames(1, 100), "1/3");
        EXPECT_FALSE(browser->views.btnPagingBack->isEnabled());
        clickButton(browser, browser->views.btnPagingNext);
        expectPage("offset=100 limit=100 sort_by=name order_by=asc", recordNames(101, 200), "2/3");
        typeAndEnter(browser, browser->views.txtCurrentPage, QStringLiteral("3"));
        expectPage("offset=200 limit=100 sort_by=name order_by=asc", recordNames(201, 250), "3/3");
        EXPECT_FALSE(browser->views.btnPagingNext->isEnabled());
        clickButton(browser, browser->views.btnPagingBack);
        expectPage("offset=100 limit=100 sort_by=name order_by=asc", recordNames(101, 200), "2/3");

        // By save time, oldest first, from the first page; a second click
        // turns the order round. The records were saved every 97th minute.
        clickHeader(browser, "saveTime");
        std::vector<std::string> oldest;
        // The record saved in minute m is number m * 183 mod 250 (97 * 183 = 1 mod 250; 0 is 250).
        for (int minute = 0; minute < 100; ++minute) {
            const int number = minute * 183 % 250;
            oldest.push_back(recordName(number == 0 ? 250 : number));
        }
        expectPage("offset=0 limit=100 sort_by=save_time order_by=asc", oldest, "1/3");
        clickHeader(browser, "saveTime");
        ASSERT_FALSE(rowNames(browser).empty());
        EXPECT_EQ(rowNames(browser).front(), recordName(67));
        EXPECT_EQ(queriesSince(mark, "GET", listing, paging),
                  times(tries, {"offset=0 limit=100 sort_by=save_time order_by=desc"}));
        mark = svc().requests().size();
        clickHeader(browser, "fileNameThumb");
        expectPage("offset=0 limit=100 sort_by=name order_by=asc", recordNames(1, 100), "1/3");

        // A search in the archive from the field (Enter), another from its
        // button.
        const std::vector<const char*> search = {"target_folder_id", "keyword", "offset", "limit"};
        typeAndEnter(browser, browser->views.txtSearch, QStringLiteral("記録_2"));
        EXPECT_EQ(queriesSince(mark, "GET", "/service/qvd/filesearch", search),
                  times(tries, {"target_folder_id=" + archive + " keyword=記録_2 offset=0 limit=100"}))
            << requestLog();
        std::vector<std::string> found = rowNames(browser);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, recordNames(200, 250));
        EXPECT_EQ(pageTexts(browser), "1/1");
        mark = svc().requests().size();
        browser->views.txtSearch->selectAll();
        typeText(browser->views.txtSearch, QStringLiteral("記録_24"));
        clickButton(browser, browser->views.btnSearch);
        EXPECT_EQ(queriesSince(mark, "GET", "/service/qvd/filesearch", search),
                  times(tries, {"target_folder_id=" + archive + " keyword=記録_24 offset=0 limit=100"}));
        found = rowNames(browser);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, recordNames(240, 249));
        EXPECT_EQ(pageTexts(browser), "1/1");

        // Up from the archive to the documents, and up again to my folder.
        clickButton(browser, browser->views.btnNaviTop);
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), fake::kSampleArchiveParent);
        EXPECT_TRUE(listed(browser, fake::kSampleArchiveFolder));
        EXPECT_FALSE(listed(browser, recordName(240)));
        clickButton(browser, browser->views.btnNaviTop);
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
    }

    // ---- a rule deletes the documents' files a year from now ---------------------------
    {
        SCOPED_TRACE("auto-delete rule");
        autoDeleteRuleStep(client->browser());
    }
    {
        SCOPED_TRACE("auto-delete status list");
        autoDeleteListStep(*client);
    }

    // ---- a local tree with Japanese names goes up into my folder -----------------------
    const std::string local = work() + "/手元";
    fs::create_directories(local + "/報告書/2024年度");
    test::writeWholeFile(local + "/報告書/2024年度/議事録.txt", "第1回 定例会議の議事録\n");
    test::writeWholeFile(local + "/報告書/見積書.csv", "品名,数量\nノート,3\n");
    // Larger than one transfer chunk (2 MiB) each way.
    test::writeWholeFile(local + "/写真.jpg", binaryBytes(2 * 1024 * 1024 + 300 * 1024, drops ? 7 : 3));
    std::string photoId;
    {
        SCOPED_TRACE("upload");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        // The two items are copied in the file manager and pasted into
        // the list of my folder (the documents' row, chosen for its rule,
        // stays chosen across the list's re-reading: nothing is chosen
        // first, else they would go into that folder).
        browser->views.arrayController->clearSelection();
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(QString::fromStdString(local + "/報告書")),
                        QUrl::fromLocalFile(QString::fromStdString(local + "/写真.jpg"))});
        QGuiApplication::clipboard()->setMimeData(files);
        // The tags window asks first.
        ASSERT_TRUE(uploadWithoutTags(browser, [&] { pressOnList(browser, Qt::Key_V); }));
        ASSERT_TRUE(waitFor([&] { return listed(browser, "写真.jpg") && !browser->isUploading(); }))
            << requestLog() << prompter.count();
        ASSERT_TRUE(waitFor([&] { return !browser->workers()->upload.busy; }));
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(prompter.count(), 0) << prompter.codes().front();
        const std::string reports = childId(myId, "報告書");
        const std::string year = childId(reports, "2024年度");
        photoId = childId(myId, "写真.jpg");
        ASSERT_FALSE(reports.empty());
        ASSERT_FALSE(year.empty());
        ASSERT_FALSE(photoId.empty());
        EXPECT_EQ(storedContent(childId(year, "議事録.txt")), "第1回 定例会議の議事録\n");
        EXPECT_EQ(storedContent(childId(reports, "見積書.csv")), "品名,数量\nノート,3\n");
        EXPECT_EQ(storedContent(photoId), test::readWholeFile(local + "/写真.jpg"));
        // One upload request per chunk: one for each small file, two for the picture.
        EXPECT_EQ(requestsTo("POST", my + "/upload"), 4 * tries) << requestLog();
        // The chosen items are listed.
        std::vector<QString> rows;
        for (const auto& item : browser->views.arrayController->items()) rows.push_back(item->fileName());
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("報告書")), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("写真.jpg")), rows.end());
    }

    // ---- files dropped from the file manager onto opened folders -----------------------
    {
        SCOPED_TRACE("drop");
        localFilesDropped(*client, tries);
    }

    // ---- and comes down again into a new folder, byte for byte; exit is asked about ----
    {
        SCOPED_TRACE("download");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        // The picture's row has its icon (fetched on the download path
        // too) before the download starts.
        const std::string photoPath = "/service/qvd/file/" + photoId + "/download";
        ASSERT_TRUE(waitFor([&] {
            const QVDListViewItem* row = browser->views.arrayController->findItem(photoId.c_str());
            return browserIdle(browser) && !browser->workers()->fileListThumb.busy && row != nullptr &&
                   row->imageKey() != QStringLiteral("default");
        }));
        const int fetched = requestsTo("GET", photoPath);
        const std::string chosen = work() + "/ダウンロード先";
        fs::create_directories(chosen);
        // The service holds the picture back until the user has tried to
        // quit (let go at the end of the step whatever happens in it).
        static std::atomic<bool> pictureHeld;
        pictureHeld = false;
        struct LetGo {
            ~LetGo() { pictureHeld = true; }
        } letGo;
        fake::Fault hold;
        hold.holdUntil = &pictureHeld;
        svc().injectFault(photoPath, 1, hold);
        // The two rows chosen, the download item of their menu, the new
        // folder picked.
        clickRow(browser, "報告書");
        clickRow(browser, "写真.jpg", Qt::ControlModifier);
        EXPECT_EQ(browser->views.arrayController->selectedItems().size(), 2u);
        const size_t picksBefore = picker.requests().size();
        picker.answerNext(QString::fromStdString(chosen));
        rightClickRow(browser, "写真.jpg");
        chooseMenuItem(browser, browser->menus.tmiDownload);
        EXPECT_EQ(picker.requests().size(), picksBefore + 1);
        ASSERT_TRUE(waitFor([&] { return requestsTo("GET", photoPath) > fetched; }))
            << requestLog() << prompter.count();
        ASSERT_TRUE(browser->workers()->download.busy);
        EXPECT_TRUE(browser->isDownloading());
        // The downloading window is up beside the browser.
        ASSERT_NE(browser->downloadingScreenList(), nullptr);
        EXPECT_EQ(browser->downloadingScreenList()->size(), 1u);
        // Exit from the menu while the download runs: the question, "いいえ".
        prompter.answerNext(false);
        client->app->menuItem(MenuCommand::Exit)->trigger();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.prompts()[0].kind, PromptKind::WarningConfirm);
        EXPECT_EQ(prompter.prompts()[0].text, QString::fromUtf8(getErrorMessage(kAskExitDuringDownload)));
        EXPECT_FALSE(client->app->hasTerminated());
        EXPECT_TRUE(client->terminations.empty());
        prompter.clear();
        pictureHeld = true;

        ASSERT_TRUE(waitFor([&] { return !browser->workers()->download.busy; })) << "the download never ended";
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_FALSE(browser->isDownloading());
        // The folder was listed whole, then every file fetched.
        EXPECT_GE(requestsTo("GET", my + "/all_list"), 1);
        EXPECT_EQ(treeOf(chosen), treeOf(local));
        EXPECT_EQ(treeOf(chosen).size(), 5u);
    }

    // ---- copy, move and delete in the lists ---------------------------------------------
    {
        SCOPED_TRACE("copy, move, delete");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(waitIdle(browser));
        const std::string reports = childId(myId, "報告書");
        size_t mark = svc().requests().size();
        // The picture copied (Ctrl-C) and pasted (Ctrl-V) into the reports.
        clickRow(browser, "写真.jpg");
        pressOnList(browser, Qt::Key_C);
        openRow(browser, "報告書");
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), "報告書");
        pressOnList(browser, Qt::Key_V);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, "写真.jpg"); })) << requestLog();
        EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/folder/" + reports + "/copy", {}), times(tries, {""}));
        const std::string copied = childId(reports, "写真.jpg");
        ASSERT_FALSE(copied.empty());
        EXPECT_NE(copied, photoId);
        EXPECT_EQ(storedContent(copied), storedContent(photoId));
        EXPECT_EQ(rowNames(browser).size(), 3u);

        // The estimate cut (Ctrl-X) from the reports and pasted into my
        // folder from its menu, after the move's question.
        mark = svc().requests().size();
        const std::string estimate = childId(reports, "見積書.csv");
        clickRow(browser, "見積書.csv");
        pressOnList(browser, Qt::Key_X);
        clickButton(browser, browser->views.btnNaviTop);
        ASSERT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
        prompter.answerNext(true);
        rightClickBelowRows(browser);
        EXPECT_TRUE(browser->views.arrayController->selectedItems().empty());
        chooseMenuItem(browser, browser->menus.tmiPaste);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, "見積書.csv"); })) << requestLog();
        EXPECT_EQ(prompter.count(), 1);
        prompter.clear();
        EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/folder/" + myId + "/move_to", {}), times(tries, {""}));
        EXPECT_EQ(childId(myId, "見積書.csv"), estimate);
        EXPECT_EQ(childId(reports, "見積書.csv"), "");

        // The year's folder deleted from the reports' menu, confirmed in
        // its window; the tree loses it too. The reports are opened in
        // the tree this time (my folder, then the reports, double-clicked).
        QVDTreeNode* myNode = treeChild(browser->views.treeControllerOnlineStorage->rootNode(0), "マイフォルダ");
        openTreeNode(browser, myNode);
        QVDTreeNode* reportsNode = treeChild(myNode, "報告書");
        ASSERT_NE(reportsNode, nullptr);
        openTreeNode(browser, reportsNode);
        ASSERT_STREQ(browser->fileListFileData()->getFileName(), "報告書");
        ASSERT_NE(treeChild(reportsNode, "2024年度"), nullptr);
        const std::string year = childId(reports, "2024年度");
        mark = svc().requests().size();
        rightClickRow(browser, "2024年度");
        bool asked = false;
        test::answerNextModal([&](QWidget*) {
            auto confirm = std::dynamic_pointer_cast<QVDDeleteConfirmWindowController>(browser->deleteConfirmScreen());
            ASSERT_NE(confirm, nullptr);
            asked = true;
            QTest::mouseClick(confirm->btnDelete, Qt::LeftButton);
        });
        chooseMenuItem(browser, browser->menus.tmiDelete);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && !listed(browser, "2024年度"); })) << requestLog();
        EXPECT_TRUE(asked);
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(childId(reports, "2024年度"), "");
        EXPECT_EQ(storedContent(year), "(missing)");
        EXPECT_GE(queriesSince(mark, "POST", "/service/qvd/file/delete", {}).size(), static_cast<size_t>(2 * tries));
        EXPECT_EQ(treeChild(reportsNode, "2024年度"), nullptr);
        EXPECT_EQ(rowNames(browser), std::vector<std::string>{"写真.jpg"});
    }

    // ---- the security area: the manual and the automatic backups ----------------------
    {
        SCOPED_TRACE("security area");
        securityArea(*client, tries);
    }

    // ---- a sync folder shared with a partner: created, renamed, deleted ---------------
    {
        SCOPED_TRACE("sync folder");
        syncFolderCreation(*client, tries);
        syncFolderRenameAndDeletion(*client, tries);
    }

    // ---- a stored folder comes back from its restore point ------------------------------
    {
        SCOPED_TRACE("restore");
        restoreFromBackup(*client);
        if (HasFatalFailure()) return;
    }

    // ---- the scheduled backup at noon; exit is asked about ------------------------------
    scheduledBackup(*client, tries);
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("histories");
        runHistories(*client);
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("backup repaired by the comparison with the service");
        backupRepair(*client, tries);
        if (HasFatalFailure()) return;
    }

    // ---- logout from the browser's menu; the login is typed once more -----------------
    {
        SCOPED_TRACE("logout");
        std::shared_ptr<QVDExWindowController> browser = client->app->topWindow(TopWindow::FolderList);
        ASSERT_NE(browser, nullptr);
        const int logouts = requestsTo("DELETE", "/service/qvd/login");
        prompter.answerNext(true);
        client->browser()->menus.tmiLogout->trigger();
        ASSERT_TRUE(waitFor([&] { return browser->isClosed() && client->login() != nullptr; }));
        client->settle();
        EXPECT_EQ(prompter.count(), 1);
        prompter.clear();
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        EXPECT_EQ(requestsTo("DELETE", "/service/qvd/login"), logouts + tries);
        EXPECT_EQ(client->app->records().loginData->getSessionId(), nullptr);
        // A logout forgets the remembered login: nothing starts by itself.
        EXPECT_EQ(rememberedLoginId(), "");
        EXPECT_FALSE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));
        EXPECT_FALSE(client->login()->isLoginBusy());
        EXPECT_GE(client->cookieDeletions, 1);

        client->typeAndLogIn();
        ASSERT_TRUE(client->waitForBrowser()) << requestLog();
        EXPECT_EQ(rememberedLoginId(), fake::kSampleLoginId);
        // The confirmed and the read messages stay away.
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}))
            << requestLog() << client->sessionCheckResults();
    }

    // ---- the MyNumber menu from the browser's settings menu -----------------------------
    myNumberAuthority(*client);
    myNumberMenu(*client);
    myNumberRelatedFiles(*client);
    myNumberPreview(*client);
    myNumberRegistration(*client);
    myNumberRequests(*client);
    myNumberEditAndDelete(*client);

    // ---- the evening: exit from the menu with nothing running --------------------------
    {
        SCOPED_TRACE("exit");
        client->app->menuItem(MenuCommand::Exit)->trigger();
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_TRUE(client->app->hasTerminated());
        EXPECT_EQ(client->terminations, std::vector<int>{0});
        client.reset();
    }

    // ---- the next start logs in by itself; the confirmed notice stays read -------------
    const int logins = requestsTo("POST", "/service/qvd/image_auth/login");
    client = std::make_unique<Client>();
    {
        SCOPED_TRACE("automatic login");
        ASSERT_TRUE(client->waitForBrowser()) << requestLog();
        // One login; on the bad line its first try was lost and retried.
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), logins + tries);
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
        // The login's notices come a moment after the browser.
        ASSERT_TRUE(waitFor([&] { return client->app->noticeWindow() != nullptr; }))
            << requestLog() << client->sessionCheckResults();
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}));
        EXPECT_EQ(storedTerminalId(), kTerminalId);
    }

    // ---- the service ends the session (401/4 on a listing): back to the login ---------
    {
        SCOPED_TRACE("session ended by the service");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        std::shared_ptr<QVDExWindowController> open = client->app->topWindow(TopWindow::FolderList);
        fake::Fault ended;
        ended.status = 401;
        ended.errorCode = 4;
        svc().injectFault(my + "/all_list", 1, ended);
        const std::string chosen = work() + "/二回目";
        fs::create_directories(chosen);
        const ClientRecords& records = client->app->records();
        // The uploaded folder, as the service describes it now (the list of
        // this start has not been loaded).
        FileData reports;
        ASSERT_EQ(api::getFileDetail(&reports, records.connectSettings.get(), records.clientData.get(),
                                     records.loginData.get(), records.loginData->getSessionId(),
                                     childId(myId, "報告書").c_str()),
                  kOk);
        ASSERT_EQ(browser->asyncDownload(records.myfolderData.get(), {BrowserItem::fromFileData(reports)}, chosen,
                                         "NO_PARAM"),
                  kOk);
        ASSERT_TRUE(waitFor([&] { return open->isClosed() && client->login() != nullptr; })) << requestLog();
        client->settle();
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrTerminalKeyInvalid});
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        EXPECT_EQ(records.loginData->getSessionId(), nullptr);
        // The terminal id is forgotten, on disk too.
        EXPECT_EQ(storedTerminalId(), "");
        EXPECT_TRUE(fs::is_empty(chosen));
    }
}

TEST_F(WorkingDay, OnACleanLine) { runDay(false); }

TEST_F(WorkingDay, WithEveryRequestsFirstTryDropped) { runDay(true); }

}  // namespace tenmori::day
