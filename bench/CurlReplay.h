#pragma once

// curl replaying requests that our side sent to the stand-in: the same URLs,
// headers and bodies (a form's file part read from a local file), written
// into curl configurations and run by as many curl processes at once as our
// side had transfers, each keeping its connection for all its requests.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakeservice/FakeService.h"

namespace tenmori::bench {

// A text as a curl configuration quotes it.
inline std::string configText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The value of `name` in a form body, percent-decoded.
inline std::string formValue(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    size_t at = 0;
    if (body.rfind(key, 0) != 0) {
        at = body.find("&" + key);
        if (at == std::string::npos) return {};
        at += 1;
    }
    const size_t end = body.find('&', at);
    const std::string raw =
        body.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return value;
}

// Headers curl makes itself.
inline bool skippedHeader(const std::string& name, bool multipart) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "host" || lower == "content-length" || lower.rfind("remote_", 0) == 0 ||
        lower.rfind("local_", 0) == 0) {
        return true;
    }
    return multipart && lower == "content-type";  // curl writes its own boundary
}

// One curl process: its requests, and where its standard output goes.
struct Job {
    std::string config;
    std::string stdoutPath;  // "" : /dev/null
};

class CurlReplay {
public:
    CurlReplay(std::string base, std::string caFile, std::string folder)
        : base_(std::move(base)), caFile_(std::move(caFile)), folder_(std::move(folder)) {}

    // Adds one of our requests to `job`, sent to `target` (its own, or one
    // with ids of curl's own run put in).
    // `fileSource`: the local file of an upload part; `output`: where a
    // download's body goes ("" : standard output).
    void add(Job* job, const fake::RecordedRequest& request, const std::string& target, const std::string& fileSource,
             const std::string& output) const {
        const bool multipart = !request.parts.empty();
        std::string& text = job->config;
        if (!text.empty()) text += "next\n";
        text += "url = " + configText(base_ + target) + "\n";
        text += "cacert = " + configText(caFile_) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
        if (request.method != "GET" && request.method != "POST") text += "request = " + request.method + "\n";
        for (const auto& [name, value] : request.headers) {
            if (!skippedHeader(name, multipart)) text += "header = " + configText(name + ": " + value) + "\n";
        }
        text += "header = \"Expect:\"\nheader = \"Accept:\"\n";
        if (multipart) {
            for (const auto& part : request.parts) {
                if (part.name == "upload_file") {
                    text += "form = " +
                            configText(part.name + "=@" + fileSource + ";filename=" + part.filename + ";type=" +
                                       (part.contentType.empty() ? "application/octet-stream" : part.contentType)) +
                            "\n";
                } else {
                    text += "form-string = " + configText(part.name + "=" + part.content) + "\n";
                }
            }
        } else if (request.method == "POST" || !request.body.empty()) {
            text += "data-binary = " + configText(request.body) + "\n";
        }
        if (!output.empty()) text += "output = " + configText(output) + "\ncreate-dirs\n";
    }

    // Runs `jobs` with at most `parallel` curl processes at once; false when
    // one failed.
    bool run(const std::vector<Job>& jobs, int parallel) const {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> runners;
        for (int r = 0; r < parallel; ++r) {
            runners.emplace_back([&] {
                for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                    const std::string cfg = folder_ + "/job-" + std::to_string(i) + ".cfg";
                    std::ofstream(cfg) << jobs[i].config;
                    const std::string out = jobs[i].stdoutPath.empty() ? "/dev/null" : jobs[i].stdoutPath;
                    if (std::system(("curl -K '" + cfg + "' > '" + out + "'").c_str()) != 0) failed = true;
                }
            });
        }
        for (std::thread& runner : runners) runner.join();
        return !failed;
    }

private:
    std::string base_;
    std::string caFile_;
    std::string folder_;
};

}  // namespace tenmori::bench
