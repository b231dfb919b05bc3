/*
 * Checks how file contents travel to and from the service, from the bytes of a multipart body up
 * to whole files sent in chunks and read back. The expected bodies come from three small string
 * builders that do not use MultipartBody, so the two can be compared byte for byte. The remaining
 * tests share a fixture that puts one folder and one ten-byte file into the service and runs each
 * call through a Transmission. Offset, whole size and backup run id travel as headers, and a
 * downloaded body must agree with its size header before the caller's record changes. The last
 * test covers how error answers map to result codes and what is logged.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/HistoryData.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "protocol/EndpointTestSupport.h"
#include "protocol/MultipartBody.h"
#include "protocol/Timeouts.h"

namespace tenmori {
namespace {

using test::StatusCase;

// Has to equal the boundary MultipartBody uses by default, since the expected bodies are compared
// byte for byte. At 30 characters it also enters the fixed body sizes checked below.
const std::string kBoundary = "----------GiQa_Rk_sEy_egnTbeJB";

// The name is inserted as given, so an expected name must already be in its escaped form.
// Content-Length counts the content alone, without the line break that follows it. The boundary
// can be replaced for content that forces a different one.
std::string filePart(const std::string& name, const std::string& content, const std::string& boundary = kBoundary) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"upload_file\"; filename=\"" + name +
           "\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\nContent-Length: " +
           std::to_string(content.size()) + "\r\n\r\n" + content + "\r\n";
}
// A text part has neither a type nor a length header, and the brackets in a name such as tag[]
// stay as they are.
std::string textPart(const std::string& name, const std::string& value) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}
std::string closing(const std::string& boundary = kBoundary) { return "--" + boundary + "--\r\n"; }

TEST(MultipartBody, Pieces) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> texts;
        std::string fileName;
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"one small file", {}, "a.txt", "hello", filePart("a.txt", "hello") + closing()},
        {"text parts first",
         {{"tag[]", "x"}, {"tag[]", "y"}},
         "a.txt",
         "hello",
         textPart("tag[]", "x") + textPart("tag[]", "y") + filePart("a.txt", "hello") + closing()},
        {"an empty file", {}, "e", "", filePart("e", "") + closing()},
        {"quotes and line breaks cannot leave the file name",
         {},
         "a\"b\r\nX-Injected: 1.txt",
         "z",
         filePart("a%22b%0D%0AX-Injected: 1.txt", "z") + closing()},
    };
    // Each case gets a new MultipartBody, as the parts added to one would otherwise show up in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultipartBody multipart;
        for (const auto& [name, value] : c.texts) multipart.addText(name, value);
        // The name goes in raw while the expected text has it escaped: the quote becomes %22 and
        // the line break %0D%0A. Unescaped, the quote would end the file name and the line break
        // would start a header line of its own.
        multipart.addFile("upload_file", c.fileName, c.content);
        std::string body;
        multipart.build(&body);
        EXPECT_EQ(body, c.expected);
        EXPECT_EQ(multipart.contentType(), "multipart/form-data; boundary=" + kBoundary);
    }
    // The sizes callers rely on: a 5-byte file named a.txt makes 243 bytes, each one-letter tag 85 more.
    MultipartBody small;
    small.addFile("upload_file", "a.txt", "hello");
    std::string body;
    small.build(&body);
    EXPECT_EQ(body.size(), 243u);

    // Content that holds the boundary gets a boundary of the same length that it does not hold.
    const std::string tricky = "x\r\n--" + kBoundary + "--\r\ny";
    MultipartBody carrying;
    carrying.addFile("upload_file", "t", tricky);
    // body still holds the bytes of the small case, so the comparison below also requires build()
    // to replace the string and not append to it.
    carrying.build(&body);
    // The chosen boundary is read after build(), and the test stops here if it is still the
    // default, because the checks below would then say nothing.
    ASSERT_NE(carrying.boundary(), kBoundary);
    // An equal length keeps the body size independent of which boundary was chosen.
    EXPECT_EQ(carrying.boundary().size(), kBoundary.size());
    EXPECT_EQ(tricky.find(carrying.boundary()), std::string::npos);
    EXPECT_EQ(body, filePart("t", tricky, carrying.boundary()) + closing(carrying.boundary()));
}

// Each test starts with its own folder and file in the service. The helpers move whole local files
// through the chunked calls and stop at the first result that is not 0.
class TransferTest : public test::EndpointFixture {
protected:
    void SetUp() override {
        EndpointFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            folder_ = s.addFolder("", "Up-" + loginName()).id;
            // Each digit equals its own offset, so a range can be read off the result: offset 2
            // with length 3 must give "234".
            file_ = s.addFile(folder_, "f.bin", "0123456789").id;
            // Generations are asked for by a number that starts at 1, so 2 means "gen-two"; 0 asks
            // for the current content.
            s.findNode(file_)->generations = {"gen-one", "gen-two", "gen-three"};
            return 0;
        });
    }

    // Uploads a local file chunk by chunk, each chunk read from disk when it is sent.
    int uploadFile(const std::string& path, const std::string& name, std::string* fileId, int* requests) {
        std::ifstream in(path, std::ios::binary);
        // Every chunk has to announce the size of the whole file, so it is measured before the
        // first one is sent.
        in.seekg(0, std::ios::end);
        const int64_t size = in.tellg();
        in.seekg(0);
        std::string buffer(static_cast<size_t>(kTransferChunkBytes), '\0');
        int64_t offset = 0;
        *requests = 0;
        // The loop tests its condition at the end so that an empty file still sends one request:
        // size and length are 0, that chunk counts as the last, and the service gets to create the
        // file.
        do {
            // The last chunk may be shorter. With 2 MiB + 1 bytes the first pass sends 2 MiB and
            // the second a single byte.
            const int64_t length = std::min<int64_t>(kTransferChunkBytes, size - offset);
            in.read(buffer.data(), length);
            BinaryData chunk;
            chunk.setBinary(buffer.data(), static_cast<uint64_t>(length));
            chunk.setSize(static_cast<uint64_t>(length));
            const bool last = offset + length == size;
            // Counted before the call, so a request that fails is included.
            ++*requests;
            const int rc = call([&](Transmission& t) {
                return t.upload(fileId, sid(), folder_.c_str(), offset, size, name.c_str(), &chunk, nullptr,
                                last ? kTimeoutLastUploadChunk : kTimeoutUploadChunk);
            });
            if (rc != 0) return rc;
            offset += length;
        } while (offset < size);
        return 0;
    }

    // Downloads a stored file by 2 MiB ranges into a local file.
    int downloadFile(const std::string& fileId, int64_t size, const std::string& path) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The last range may ask for more than is left, and what is written is the size that came
        // back. For 2 MiB + 1 bytes the second range starts at 2 MiB and yields one byte. A size
        // of 0 sends no request and leaves the empty file that opening the stream created.
        for (int64_t offset = 0; offset < size; offset += kTransferChunkBytes) {
            BinaryData part;
            const int rc = call([&](Transmission& t) {
                return t.download(&part, sid(), offset, kTransferChunkBytes, fileId.c_str(), nullptr, 0);
            });
            if (rc != 0) return rc;
            out.write(part.getBinary(), static_cast<std::streamsize>(part.getSize()));
        }
        return out.good() ? 0 : -1;
    }

    std::string folder_;
    std::string file_;
};

TEST_F(TransferTest, RequestShapes) {
    BinaryData data;
    std::string id;
    std::string runId;
    HistoryData history;
    BinaryData hello;
    hello.setBinary("hello", 5);
    hello.setSize(5);
    TagList tags;
    test::fillTags(&tags, {"x", "y"});
    auto S = sessionHeaders();
    // Replaces two headers by position, so it relies on the order in which sessionHeaders() lists
    // them: offset at 4, part size at 6, and the backup id at 3 just below. A header inserted
    // ahead of these would make the wrong one change.
    auto ranged = [&](const char* offset, const char* part) {
        auto h = sessionHeaders();
        h[4] = {"X-QVD-File-Offset", offset};
        h[6] = {"X-QVD-Filepart-Size", part};
        return h;
    };
    auto backup = sessionHeaders();
    backup[3] = {"X-QVD-Autobackup-id", "RUN-1"};
    // A null image size is still sent, as an empty parameter. A generation number above 0 takes
    // its place altogether, so "thumb" does not appear in that target. The end of a backup run
    // sends its status character as it is, and a zero character as an empty value.
    expectRequests({
        {"ranged download", [&](Transmission& t) { return t.download(&data, sid(), 4096, 2048, "F 1", nullptr, 0); },
         "GET", "/service/qvd/file/F%201/download?image_size=", "", ranged("4096", "2048")},
        {"thumbnail", [&](Transmission& t) { return t.download(&data, sid(), 0, 0, file_.c_str(), "thumb", 0); }, "GET",
         "/service/qvd/file/" + file_ + "/download?image_size=thumb", "", ranged("0", "0")},
        {"former generation",
         [&](Transmission& t) { return t.download(&data, sid(), 0, 0, file_.c_str(), "thumb", 3); }, "GET",
         "/service/qvd/file/" + file_ + "/download?generation_number=3", "", ranged("0", "0")},
        {"backup run start",
         [&](Transmission& t) {
             // The folder path is split into two literals because a hex escape takes in every hex
             // digit that follows: the c of "cs" would otherwise become part of the escape before
             // it.
             return t.autobackupStart(&runId, sid(), "C1",
                                      "/Users/me/d\xC3\xB6"
                                      "cs",
                                      folder_.c_str(), 2, 7);
         },
         "POST", "/service/qvd/autobackup/start",
         "client_autobackup_id=C1&from_folder=%2FUsers%2Fme%2Fd%C3%B6cs&to_folder_id=" + folder_ +
             "&backup_file_count=2&backup_file_size=7",
         S},
        {"backup run end without error",
         [&](Transmission& t) { return t.autobackupEnd(&history, sid(), "RUN-1", '\0'); }, "POST",
         "/service/qvd/autobackup/end", "error_status=", backup},
        {"backup run end after a communication error",
         [&](Transmission& t) { return t.autobackupEnd(&history, sid(), "RUN-1", '5'); }, "POST",
         "/service/qvd/autobackup/end", "error_status=5", backup},
    });

    // Uploads: the wire bytes of the body, the headers of the chunk.
    {
        // The tap lives for this block only, so the captured body belongs to the one upload made
        // inside it.
        test::WireTap tap;
        call([&](Transmission& t) {
            return t.upload(&id, sid(), folder_.c_str(), 0, 5, "a.txt", &hello, &tags, kTimeoutLastUploadChunk);
        });
        EXPECT_EQ(tap.body(), textPart("tag[]", "x") + textPart("tag[]", "y") + filePart("a.txt", "hello") + closing());
        // 243 bytes for the file part with its closing line and 85 for each of the two tags, 413
        // in all.
        EXPECT_EQ(tap.body().size(), 243u + 2 * 85);
        const fake::RecordedRequest r = svc().requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/service/qvd/folder/" + folder_ + "/upload");
        EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=" + kBoundary);
        EXPECT_EQ(r.header("X-QVD-File-Offset"), "0");
        EXPECT_EQ(r.header("X-QVD-File-Size"), "5");
        // The part size header stays "0" on an upload; the length of the chunk is given by
        // Content-Length inside the file part. In these rows only the ranged download fills the
        // header.
        EXPECT_EQ(r.header("X-QVD-Filepart-Size"), "0");
        EXPECT_EQ(r.header("X-QVD-Terminal-auth-id"), kTerminalAuthId);
        EXPECT_FALSE(r.hasHeader("X-QVD-Autobackup-id"));
    }
    {
        test::WireTap tap;
        call([&](Transmission& t) {
            // The result is ignored, as only the outgoing request is examined. Five bytes at
            // offset 2097152 would not fit a file of 2097153 bytes.
            return t.autobackupUpload(&id, sid(), "RUN-1", folder_.c_str(), 2097152, 2097153, "n\xCC\x83.txt",
                                      "sub/n\xCC\x83.txt", -5, 1700000000, 1, &hello, kTimeoutUploadChunk);
        });
        // Names in NFC; times as they are, also when negative; the flag as a digit.
        EXPECT_EQ(tap.body(), textPart("file_relative_path", "sub/\xC3\xB1.txt") + textPart("atime", "-5") +
                                  textPart("mtime", "1700000000") + textPart("hidden_flg", "1") +
                                  filePart("\xC3\xB1.txt", "hello") + closing());
        const fake::RecordedRequest r = svc().requests().back();
        // The target names the folder; the run the chunk belongs to is named by the header alone.
        EXPECT_EQ(r.target, "/service/qvd/autobackup/" + folder_ + "/upload");
        EXPECT_EQ(r.header("X-QVD-Autobackup-id"), "RUN-1");
        EXPECT_EQ(r.header("X-QVD-File-Offset"), "2097152");
        EXPECT_EQ(r.header("X-QVD-File-Size"), "2097153");
    }

    // Required arguments and ranges: nothing is sent.
    svc().clearRequests();
    Transmission t(&settings_, &client_);
    EXPECT_EQ(t.download(&data, sid(), -1, 0, "f", nullptr, 0), 9005);
    EXPECT_EQ(t.download(&data, sid(), 0, -1, "f", nullptr, 0), 9005);
    EXPECT_EQ(t.download(nullptr, sid(), 0, 0, "f", nullptr, 0), 9005);
    EXPECT_EQ(t.upload(&id, sid(), "d", 0, 5, "", &hello, nullptr, 120), 9005);
    EXPECT_EQ(t.upload(&id, sid(), "d", 0, 5, "a", nullptr, nullptr, 120), 9005);
    EXPECT_EQ(t.autobackupStart(&runId, sid(), "C1", "/f", "d", -1, 0), 9005);
    EXPECT_EQ(t.autobackupStart(&runId, sid(), "C1", "/f", "d", 0, -1), 9005);
    EXPECT_EQ(t.autobackupUpload(&id, sid(), "R", "d", 0, 5, "a", "", 0, 0, 0, &hello, 120), 9005);
    EXPECT_EQ(t.autobackupEnd(&history, sid(), "", 0), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(TransferTest, UploadAndDownloadBack) {
    const int64_t mib = kTransferChunkBytes / 2;
    struct Case {
        const char* name;
        int64_t size;
        int requests;
    };
    // The sizes sit on the edges of the chunking: nothing at all, a full chunk with no empty one
    // after it, a second chunk of one byte, and four full chunks followed by one of 1 MiB.
    const Case cases[] = {
        {"empty", 0, 1},
        {"exactly one chunk", 2 * mib, 1},
        {"one byte more", 2 * mib + 1, 2},
        {"nine MiB", 9 * mib, 5},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = dir.file(c.name);
        std::string content(static_cast<size_t>(c.size), '\0');
        // The first term alone repeats every 256 bytes and would make all full chunks identical.
        // Adding i / 7919 shifts the pattern along the file, so chunks that were swapped or stored
        // at a wrong offset show up in the comparison.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 7919) & 0xFF);
        test::writeWholeFile(local, content);

        // Keeps the request log to this one case, so the index of an entry is also the number of
        // its chunk.
        svc().clearRequests();
        std::string fileId;
        int requests = 0;
        ASSERT_EQ(uploadFile(local, std::string(c.name) + ".bin", &fileId, &requests), 0);
        EXPECT_EQ(requests, c.requests);
        ASSERT_FALSE(fileId.empty());
        // Every chunk names the whole size and its own offset.
        const auto log = svc().requests();
        // Has to stop the test on a mismatch, because the offsets below are worked out from the
        // position in the log.
        ASSERT_EQ(log.size(), static_cast<size_t>(c.requests));
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].header("X-QVD-File-Size"), std::to_string(c.size));
            // For nine MiB the offsets run 0, 2097152 and so on up to 8388608.
            EXPECT_EQ(log[i].header("X-QVD-File-Offset"), std::to_string(i * kTransferChunkBytes));
        }

        const std::string back = dir.file(std::string(c.name) + ".back");
        ASSERT_EQ(downloadFile(fileId, c.size, back), 0);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of binary content.
        EXPECT_TRUE(test::readWholeFile(back) == content);
    }
}

TEST_F(TransferTest, ContentHoldingTheBoundaryArrivesWhole) {
    // The content imitates a boundary line, a complete part header and a closing line. Sent under
    // the default boundary, the file would end after its first byte and the rest would be read as
    // further parts.
    const std::string tricky =
        "x\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n--" + kBoundary + "--\r\ny";
    BinaryData chunk;
    chunk.setBinary(tricky.data(), tricky.size());
    chunk.setSize(tricky.size());
    std::string fileId;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.upload(&fileId, sid(), folder_.c_str(), 0, static_cast<int64_t>(tricky.size()), "t.bin",
                                  &chunk, nullptr, kTimeoutLastUploadChunk);
              }),
              0);
    BinaryData back;
    // Offset 0 with length 0 asks for the whole file.
    ASSERT_EQ(call([&](Transmission& t) { return t.download(&back, sid(), 0, 0, fileId.c_str(), nullptr, 0); }), 0);
    EXPECT_EQ(back.view(), tricky);
}

// Range after range into one record: each reply's body moves into the
// record and the record's former storage is the next reply's buffer, so a
// long file is fetched in two buffers, whatever the number of ranges. A small
// reply between two ranges leaves those buffers alone.
TEST_F(TransferTest, RangesTakeTurnsInTwoBuffers) {
    constexpr int64_t kRange = 256 * 1024;
    constexpr int kRanges = 7;
    std::string content(static_cast<size_t>(kRange * kRanges), '\0');
    // As in the round trip above, the second term makes the ranges differ from one another, so a
    // buffer still holding the previous range fails the comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
    const std::string fileId =
        svc().withState([&](fake::ServiceState& s) { return s.addFile(folder_, "ranges.bin", content).id; });

    BinaryData data;
    // These addresses are only compared, never read through, since the storage behind them is
    // refilled by later ranges.
    std::vector<const char*> storage;
    for (int i = 0; i < kRanges; ++i) {
        SCOPED_TRACE(i);
        // The small file goes into a record of its own just before range 4. If its reply had taken
        // one of the two large buffers, range 4 would no longer land where range 2 did.
        if (i == 4) {
            BinaryData small;
            ASSERT_EQ(call([&](Transmission& t) { return t.download(&small, sid(), 0, 0, file_.c_str(), nullptr, 0); }),
                      0);
            EXPECT_EQ(small.view(), "0123456789");
        }
        const int64_t offset = i * kRange;
        ASSERT_EQ(
            call([&](Transmission& t) { return t.download(&data, sid(), offset, kRange, fileId.c_str(), nullptr, 0); }),
            0);
        // The content is checked along with the addresses, because a reused buffer is of use only
        // if it holds the new range.
        ASSERT_TRUE(data.view() == std::string_view(content).substr(static_cast<size_t>(offset), kRange));
        storage.push_back(data.getBinary());
    }
    // Starts at 2, the first range with a counterpart two steps back. Ranges 0, 2, 4 and 6 must
    // share one address and 1, 3 and 5 the other.
    for (size_t i = 2; i < storage.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(storage[i], storage[i - 1]);
        EXPECT_EQ(storage[i], storage[i - 2]);
    }
}

TEST_F(TransferTest, DownloadedPartsAreChecked) {
    BinaryData data;
    ASSERT_EQ(call([&](Transmission& t) { return t.download(&data, sid(), 2, 3, file_.c_str(), nullptr, 0); }), 0);
    EXPECT_EQ(data.view(), "234");
    ASSERT_EQ(call([&](Transmission& t) { return t.download(&data, sid(), 0, 0, file_.c_str(), nullptr, 2); }), 0);
    EXPECT_EQ(data.view(), "gen-two");
    // Beyond checking the thumbnail, this leaves "thumb:f.bin" in the record, and the failing
    // downloads below must all leave that text in place.
    ASSERT_EQ(call([&](Transmission& t) { return t.download(&data, sid(), 0, 0, file_.c_str(), "thumb", 0); }), 0);
    EXPECT_EQ(data.view(), "thumb:f.bin");

    // A size header that disagrees with the body, or no content type: 9003, the record as it was.
    svc().route("GET", "/service/qvd/file/untyped/download",
                [](const httplib::Request&, httplib::Response& response, fake::RouteContext&) {
                    // The library would add a type to a body without one: an empty one instead.
                    response.set_header("X-QVD-File-Size", "3");
                    response.set_header("Content-Type", "");
                    response.body = "abc";
                });
    struct Case {
        const char* name;
        const char* fileId;
        const char* announced;  // null: the route's own header
        const char* logged;
    };
    // In the logged text fileSize is what the header announced and allSize what arrived: a body of
    // ten bytes announced as 11 or 9 is refused either way. For the untyped reply both are 3, so
    // the empty content type alone causes the failure.
    const Case cases[] = {
        {"one byte short", file_.c_str(), "11", "\tfileSize:11\tallSize:10\terrno:"},
        {"one byte over", file_.c_str(), "9", "\tfileSize:9\tallSize:10\terrno:"},
        {"empty content type", "untyped", nullptr, "\tfileSize:3\tallSize:3\terrno:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so that the single line expected below comes from this case.
        test::removeTree(logPath());
        if (c.announced != nullptr) {
            // The fault answers one request with status 200, so the failure has to come from
            // comparing the sizes and not from the status.
            fake::Fault fault;
            fault.status = 200;
            fault.body = "0123456789";
            fault.extraHeaders = {{"X-QVD-File-Size", c.announced}};
            svc().injectFault("/service/qvd/file/.*/download", 1, fault);
        }
        EXPECT_EQ(call([&](Transmission& t) { return t.download(&data, sid(), 0, 0, c.fileId, nullptr, 0); }), 9003);
        EXPECT_EQ(data.view(), "thumb:f.bin");
        EXPECT_EQ(logLines(), 1);
        EXPECT_NE(logText().find(std::string("\tdownload\t")), std::string::npos);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
    }
}

TEST_F(TransferTest, StatusRows) {
    BinaryData data;
    BinaryData chunk;
    chunk.setBinary("x", 1);
    chunk.setSize(1);
    std::string id;
    HistoryData history;
    // The same answer means different things to different calls: 404 is 1106 for a download, 1040
    // for an upload and 9003 at the start of a backup run. The result for unlisted answers differs
    // too, with 9003 for download, 1038 for upload and 1023 for a backup upload.
    expectStatusRows({
        {"download",
         "/service/qvd/file/.*/download",
         [&](Transmission& t) { return t.download(&data, sid(), 0, 0, "f", nullptr, 0); },
         {{407, -1, 9003},
          {404, -1, 1106},
          {409, 9, 1135},
          {409, 31, 1005},
          {409, 84, 1169},
          {409, 110, 1206},
          {409, 1, 9003},
          {401, 4, 1132},
          {503, -1, 9006}}},
        {"upload",
         "/service/qvd/folder/.*/upload",
         [&](Transmission& t) { return t.upload(&id, sid(), "d", 0, 1, "a", &chunk, nullptr, 120); },
         {{407, -1, 1068},
          {404, -1, 1040},
          {500, -1, 1038},
          {401, 10, 1038},
          {409, 13, 1037},
          {409, 15, 1045},
          {409, 32, 1039},
          {409, 83, 1178},
          {409, 112, 1206},
          {409, 113, 1207},
          {409, 2, 1038},
          {401, 4, 1132},
          {503, -1, 9006}}},
        {"autobackupStart",
         "/service/qvd/autobackup/start",
         [&](Transmission& t) { return t.autobackupStart(&id, sid(), "C", "/f", "d", 0, 0); },
         {{404, -1, 9003}, {407, -1, 1068}, {409, 32, 1024}, {409, 9, 1135}, {409, 13, 9003}}},
        {"autobackupUpload",
         "/service/qvd/autobackup/.*/upload",
         [&](Transmission& t) {
             return t.autobackupUpload(&id, sid(), "R", "d", 0, 1, "a", "a", 0, 0, 0, &chunk, 120);
         },
         {{500, -1, 1023},
          {409, 13, 1022},
          {409, 15, 1045},
          {409, 32, 1024},
          {409, 3, 1023},
          {404, -1, 1106},
          {407, -1, 1068},
          {401, 10, 1023}}},
        {"autobackupEnd",
         "/service/qvd/autobackup/end",
         [&](Transmission& t) { return t.autobackupEnd(&history, sid(), "R", 0); },
         {{404, -1, 9003}, {409, 9, 1135}, {409, 31, 1005}, {407, -1, 1068}, {409, 32, 9003}}},
    });
    const std::string text = logText();
    EXPECT_NE(text.find("\tupload\t"), std::string::npos);
    EXPECT_NE(text.find("(RUREV022)\tstatusCode:500\terrorCode:0\n"), std::string::npos);  // shape A
    // The two lines differ in their ending: one stops after the error code, the other goes on with
    // errno. An answer without an error code is logged as errorCode:0.
    EXPECT_NE(text.find("(RUREV002)\tstatusCode:500\terrorCode:0\terrno:"), std::string::npos);

    // With an error record the uploads log nothing.
    ErrorInfo info;
    // The rows above have filled the log, so it is removed before the silent case is counted.
    test::removeTree(logPath());
    fake::Fault full;
    full.status = 409;
    full.errorCode = 13;
    svc().injectFault("/service/qvd/folder/.*/upload", 1, full);
    // The same 409/13 answer as in the upload rows, this time with an error record as the last
    // argument. The result stays 1037, and the record also keeps the status and the service's own
    // code.
    EXPECT_EQ(call([&](Transmission& t) { return t.upload(&id, sid(), "d", 0, 1, "a", &chunk, nullptr, 120, &info); }),
              1037);
    EXPECT_EQ(info.getCode(), 1037);
    EXPECT_EQ(info.getStatusCode(), 409);
    EXPECT_EQ(info.getErrorCode(), 13);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
