// An employee change with six new attachments read from the computer (the
// number card and five identity documents, 32 MiB each by default), sent by
// the edit confirmation's own worker: the confirmation is shown with the
// input form's hand-over and its edit button is clicked; the clock runs until
// the worker's completion is back on the GUI thread. Against it, libcurl's
// mime API posts the same parts (the same names, file names, part headers and
// files, streamed from disk) with the same request headers to the same route
// of the same local stand-in (in a process of its own) in the same run.
//
//   bench_mynumber_edit [rounds] [attachment MiB]     (default 5 32)
//
// Each round sends once per side, the side that goes first alternating;
// each side's best round counts. Prints the times,
// the throughputs, the ratio ours / curl (goal: at least 0.8) and how far the
// process's peak memory rose while our change was sent (goal: under 64 MiB).
//
// The stand-in keeps only the first 64 KiB of each file part and counts the
// rest as it arrives, which is enough to check that every part arrived
// whole.
#include <curl/curl.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "common/EventWait.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "mynumber/employees/EmployeeEditHandOver.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "platform/ui/Prompter.h"
#include "storage/ConnectSettings.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::bench::seconds;
using tenmori::fake::RecordedPart;
using tenmori::fake::RecordedRequest;
using tenmori::fake::ServiceState;

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kKeptBytes = 64 * 1024;  // of each file part, on the stand-in
constexpr int kSendLimitMs = 600000;
const char* const kFileParts[] = {"mynumber_file",    "identity_file_01", "identity_file_02",
                                  "identity_file_03", "identity_file_04", "identity_file_05"};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_mynumber_edit: %s\n", what.c_str());
    std::exit(1);
}

std::string head(const std::string& path, size_t bytes) {
    std::string text(bytes, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(bytes));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// The one change request the stand-in received since its log was cleared;
// fails unless it carried every attachment whole (counted) with its file's
// first bytes.
RecordedRequest receivedChange(tenmori::bench::StandInProcess& standIn, const std::vector<std::string>& files,
                               const char* side) {
    const std::vector<RecordedRequest> posts = standIn.requests(true);
    if (posts.size() != 1 || posts[0].method != "POST") {
        fail(std::string(side) + ": " + std::to_string(posts.size()) + " requests instead of one change");
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const auto part = std::find_if(posts[0].parts.begin(), posts[0].parts.end(),
                                       [&](const RecordedPart& p) { return p.name == kFileParts[i]; });
        const std::string name = std::filesystem::path(files[i]).filename().string();
        if (part == posts[0].parts.end() || part->filename != name ||
            part->size != std::filesystem::file_size(files[i]) || part->content != head(files[i], kKeptBytes)) {
            fail(std::string(side) + ": the part " + kFileParts[i] + " did not arrive whole");
        }
    }
    return posts[0];
}

// The input form's hand-over for `employeeId` with a local file in each of
// the six slots.
std::shared_ptr<tenmori::mynumber::EmployeeHandOver> handOver(const std::string& employeeId,
                                                              const std::vector<std::string>& files) {
    auto person = std::make_unique<tenmori::mynumber::PersonHandOver>();
    tenmori::mynumber::PersonScreenData& d = person->kSCREENDATA;
    d.employee = true;
    d.employeeId = employeeId;
    d.controlType = "0";
    d.controlTypeLabel = QStringLiteral("従業員");
    d.controlNumber = QStringLiteral("K-0100");
    d.department = QStringLiteral("経理部");
    d.email = QStringLiteral("hanako@example.jp");
    d.address = QStringLiteral("大阪府大阪市北区2-2");
    d.lastName = QStringLiteral("山田");
    d.firstName = QStringLiteral("花子");
    d.lastNameKana = QStringLiteral("ヤマダ");
    d.firstNameKana = QStringLiteral("ハナコ");
    d.birthYear = QStringLiteral("1980");
    d.birthMonth = QStringLiteral("04");
    d.birthDay = QStringLiteral("01");
    d.myNumber.set("123456789018");
    d.myNumber0060.set("123456789018");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (const std::string& path : files) {
        person->kKAKUNINIMAGES.push_back(
            {tenmori::mynumber::SlotFromComputer{QString::fromStdString(path), picture, nullptr}, QString()});
    }
    auto list = std::make_shared<tenmori::mynumber::EmployeeHandOver>();
    list->push_back(std::move(person));
    return list;
}

// libcurl posting the parts of `ours` again: text parts with their values,
// file parts from the local files of the same names, with the same part
// headers; the request headers as we sent them but those libcurl makes.
class CurlReference {
public:
    explicit CurlReference(const std::string& caFile) : easy_(curl_easy_init()) {
        if (easy_ == nullptr) fail("no curl handle");
        curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(
            easy_, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    }
    ~CurlReference() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    CurlReference(const CurlReference&) = delete;
    CurlReference& operator=(const CurlReference&) = delete;

    void takeHeaders(const RecordedRequest& ours) {
        for (const auto& [name, value] : ours.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower == "host" || lower == "content-type" || lower == "content-length" ||
                lower.rfind("remote_", 0) == 0 || lower.rfind("local_", 0) == 0) {
                continue;
            }
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        }
        // Neither is sent by us.
        headers_ = curl_slist_append(headers_, "Expect:");
        headers_ = curl_slist_append(headers_, "Accept:");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }

    // Posts the parts to `url`; the time from the form's making to the answer.
    double post(const std::string& url, const RecordedRequest& ours, const std::string& folder) {
        const auto start = Clock::now();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_mime* mime = curl_mime_init(easy_);
        for (const RecordedPart& part : ours.parts) {
            curl_mimepart* made = curl_mime_addpart(mime);
            curl_mime_name(made, part.name.c_str());
            if (part.filename.empty()) {
                curl_mime_data(made, part.content.data(), part.content.size());
                continue;
            }
            curl_mime_filedata(made, (folder + "/" + part.filename).c_str());
            curl_mime_filename(made, part.filename.c_str());
            curl_mime_type(made, "application/octet-stream");
            curl_slist* partHeaders = curl_slist_append(nullptr, "Content-Transfer-Encoding: binary");
            partHeaders = curl_slist_append(partHeaders, ("Content-Length: " + std::to_string(part.size)).c_str());
            curl_mime_headers(made, partHeaders, 1);
        }
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime);
        const CURLcode result = curl_easy_perform(easy_);
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        const double took = seconds(start);
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, nullptr);
        curl_mime_free(mime);
        if (result != CURLE_OK || status != 200) {
            fail("curl's post failed: " + std::string(curl_easy_strerror(result)) + ", status " +
                 std::to_string(status));
        }
        return took;
    }

private:
    CURL* easy_;
    curl_slist* headers_ = nullptr;
};

struct Side {
    double last = 0;
    double best = 0;
    double peakMiB = 0;  // the highest rise of any round; -1 when unknown

    void add(int round, double took, double rise) {
        last = took;
        best = round == 0 ? took : std::min(best, took);
        peakMiB = rise < 0 || peakMiB < 0 ? -1 : std::max(peakMiB, rise);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const long fileMiB = argc > 2 ? std::atol(argv[2]) : 32;
    if (rounds < 1 || fileMiB < 1) {
        std::fprintf(stderr, "usage: bench_mynumber_edit [rounds] [attachment MiB]\n");
        return 2;
    }
    char pattern[] = "/tmp/tenmori-bench-mynumber-edit-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    // The client's data folder (its log) stays inside the bench's folder.
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    // The stand-in's process is made first, before any data or thread.
    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    options.filePartBytesKept = kKeptBytes;
    tenmori::bench::StandInProcess standIn("bench_mynumber_edit");
    // An account with a session and one employee: their ids.
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string&) {
        return service.withState([](ServiceState& s) {
            const std::string accountId = s.addAccount("bench", "bench-password", "Bench").accountId;
            const std::string sessionId = s.openSession(accountId);
            tenmori::fake::MyNumberEmployee e;
            e.employeeId = s.myNumber.nextId("E");
            e.controlNumber = "K-0100";
            e.lastName = "山田";
            e.firstName = "花子";
            const std::string employeeId = e.employeeId;
            s.myNumber.employeeOrder.push_back(employeeId);
            s.myNumber.employees[employeeId] = std::move(e);
            return tenmori::bench::pack({accountId, sessionId, employeeId});
        });
    });
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    std::vector<std::string> ids;
    if (!tenmori::bench::unpack(standIn.call("prepare"), &ids) || ids.size() != 3) fail("no account");
    const std::string accountId = ids[0];
    const std::string sessionId = ids[1];
    const std::string employeeId = ids[2];
    tenmori::bench::useStandIn(standIn);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string folder = root + "/files";
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(kFileParts); ++i) {
        files.push_back(folder + (i == 0 ? std::string("/card.jpg") : "/identity-" + std::to_string(i) + ".jpg"));
        if (!tenmori::bench::writeRandomData(files.back(), static_cast<size_t>(fileMiB) * kMiB,
                                             static_cast<uint32_t>(i + 1))) {
            fail("cannot write " + files.back());
        }
    }
    const double megabytes = static_cast<double>(files.size()) * static_cast<double>(fileMiB);

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::LoginData login;
    login.setAccountId(accountId.c_str());
    login.setLoginId("bench");
    login.setSessionId(sessionId.c_str());
    login.setAuthority('0');
    login.setPlan('1');
    std::atomic<bool> forceLogout{false};
    tenmori::RecordingPrompter prompter;
    tenmori::ScopedPrompter prompterScope(prompter);
    const auto list = handOver(employeeId, files);

    // Ours: the confirmation as the input form opens it, then its edit button.
    auto sendOurs = [&](double* rise) {
        auto confirmation = tenmori::makeShared<tenmori::QVDZARP0071WindowController>();
        confirmation->setConnectSettings(&settings);
        confirmation->setClientData(&client);
        confirmation->setLoginData(&login);
        confirmation->setForceLogout(&forceLogout);
        confirmation->setM_InterfaceFrom0070(list);
        confirmation->showSelf();
        tenmori::test::settleEvents();
        const long startKiB = tenmori::bench::startPeakMeasurement();
        const auto start = Clock::now();
        confirmation->btnConfirm->click();
        if (!tenmori::test::spinUntil([&] { return !confirmation->isEditBusy(); }, kSendLimitMs)) {
            fail("the change was not sent in time");
        }
        const double took = seconds(start);
        *rise = tenmori::bench::peakRiseMiB(startKiB);
        if (prompter.count() > 0) fail("the change failed: " + prompter.last().text.toStdString());
        if (confirmation->zarp0072Window() == nullptr) fail("the change did not complete");
        std::weak_ptr<tenmori::QVDZARP0071WindowController> watch = confirmation;
        confirmation->closeSelf(false);
        confirmation.reset();
        if (!tenmori::test::spinUntil([&] { return watch.expired(); })) fail("the confirmation stays");
        return took;
    };

    CurlReference curl(standIn.caFile());
    Side ours;
    Side theirs;
    RecordedRequest sent;
    auto roundOfOurs = [&](int round) {
        standIn.clearRequests();
        double rise = 0;
        const double took = sendOurs(&rise);
        ours.add(round, took, rise);
        sent = receivedChange(standIn, files, "ours");
    };
    auto roundOfCurl = [&](int round) {
        standIn.clearRequests();
        const long startKiB = tenmori::bench::startPeakMeasurement();
        const double took = curl.post(standIn.baseUrl() + sent.target, sent, folder);
        theirs.add(round, took, tenmori::bench::peakRiseMiB(startKiB));
        receivedChange(standIn, files, "curl");
    };
    // curl repeats what we sent first; then the side that goes first
    // alternates, so that neither always meets the other's leftovers.
    tenmori::bench::Rounds measured;
    tenmori::bench::alternate(
        &measured, rounds,
        [&](int round) {
            roundOfOurs(round);
            if (round == 0) curl.takeHeaders(sent);
            return ours.last;
        },
        [&](int round) {
            roundOfCurl(round);
            return theirs.last;
        });
    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(root);

    std::printf(
        "edit: %zu local attachments x %ld MiB (%.0f MiB), best of %d rounds; the stand-in in its own "
        "process (peak %.0f MiB)\n",
        files.size(), fileMiB, megabytes, rounds, standInPeak);
    std::printf("%-20s %9s %10s %9s\n", "side", "seconds", "MiB/s", "peak MiB");
    std::printf("%-20s %9.2f %10.1f %9.1f\n", "ours (confirmation)", ours.best, megabytes / ours.best, ours.peakMiB);
    std::printf("%-20s %9.2f %10.1f %9.1f\n", "curl (mime)", theirs.best, megabytes / theirs.best, theirs.peakMiB);
    tenmori::bench::printRatio("edit ours / curl throughput", measured, 0.8);
    std::printf("growth of the peak memory while we send: %.1f MiB (goal < 64 MiB) %s\n", ours.peakMiB,
                ours.peakMiB >= 0 && ours.peakMiB < 64 ? "ok" : "ABOVE GOAL");
    return 0;
}
