// Transmission::getBinary: a complete URL fetched into memory or a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>

#include "core/BinaryData.h"
#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "protocol/EndpointSupport.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

constexpr StatusRow kBinaryStatusRows[] = {
    {404, kAnyErrorCode, 1106},
    {407, kAnyErrorCode, 1068},
    {409, 31, 1005},
    {503, kAnyErrorCode, 9006},
};

void logFileFailure(const char* function, int line, int code, const std::string& path, const char* url, int err) {
    writeErrorLogWithTwoStringsAndInteger(__FILE__, function, line, getErrorMessage(code), nullptr, "filepath",
                                          path.c_str(), "url", url, "errno", err);
}

// Writes the body into a temporary file beside the target and renames it
// into place once complete. Whatever it created is removed when the
// download does not complete; the target is never touched before that.
class TempFileWriter : public BodyWriter {
public:
    TempFileWriter(std::string target, const char* url) : target_(std::move(target)), url_(url) {}
    ~TempFileWriter() override { discard(); }

    int begin() override {
        const size_t slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        std::random_device random;
        for (int nameTries = 0; nameTries < 100 && !file_; ++nameTries) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            temp_ = folder + "." + name + ".part-" + suffix;
            // A new file only ("x"), with openFile's tries; under the user's
            // umask, so a downloaded file gets the user's normal permissions.
            file_ = openFile(temp_.c_str(), "wbxe", FileAccess::User);
            if (!file_ && errno != EEXIST) break;
        }
        if (!file_) {
            const int err = errno;
            temp_.clear();
            logFileFailure("getBinary", __LINE__, kErrLogOpen, target_, url_, err);
            return kErrLogOpen;
        }
        return kOk;
    }

    int write(const char* bytes, size_t length) override {
        // Straight to the descriptor: nothing is ever buffered in the stream.
        if (!writeFully(::fileno(file_.get()), std::string_view(bytes, length))) {
            logFileFailure("getBinary", __LINE__, kErrShortWrite, target_, url_, errno);
            return kErrShortWrite;
        }
        return kOk;
    }

    // Closes the file and puts it in place of the target.
    int commit() {
        if (!file_) return begin() == kOk ? commit() : kErrLogOpen;  // an empty body never began
        const int closed = std::fclose(file_.release());
        if (closed != 0) {
            logFileFailure("getBinary", __LINE__, kErrShortWrite, target_, url_, errno);
            return kErrShortWrite;
        }
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            logFileFailure("getBinary", __LINE__, kErrFileDelete, target_, url_, errno);
            return kErrFileDelete;
        }
        temp_.clear();
        return kOk;
    }

private:
    void discard() {
        file_.reset();
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }

    std::string target_;
    const char* url_;
    std::string temp_;
    FilePtr file_;
};

}  // namespace

int Transmission::getBinary(BinaryData* data, const char* path, const char* url) {
    if ((data == nullptr && (path == nullptr || *path == '\0')) || url == nullptr || *url == '\0') {
        return kErrBadArgument;
    }
    return guarded([&] {
        if (refusedAsNotHttps(url, "getBinary")) return kErrSystem;

        EndpointRequest request = urlRequest("getBinary", url, ReportShape::Url);
        request.statusMap.parts = {kBinaryStatusRows};
        std::string versionUrl;
        makeUrl(&versionUrl, kUrlVersionFile, connectSettings_);
        if (versionUrl == url) request.notFoundResult = kErrVersionFileMissing;

        std::unique_ptr<TempFileWriter> writer;
        if (data == nullptr) {
            writer = std::make_unique<TempFileWriter>(path, url);
            request.writer = writer.get();
        }
        EndpointReply reply;
        int rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        if (writer) return writer->commit();
        data->setBinary(reply.body.data(), reply.body.size());
        data->setSize(reply.body.size());
        return kOk;
    });
}

}  // namespace tenmori
