#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/SafeSave.h"
#include "platform/SecretStore.h"

namespace tenmori::test {

// Builds the expected bytes of a file field by field, in the encodings of
// the settings and history files.
class Bytes {
public:
    Bytes& ch(char c) {
        data_.push_back(c);
        return *this;
    }
    Bytes& flag(bool value) { return ch(value ? '1' : '0'); }
    Bytes& i32(int32_t value) {
        uint32_t v = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<char>(v >> shift));
        return *this;
    }
    Bytes& i64(int64_t value) {
        uint64_t v = static_cast<uint64_t>(value);
        for (int shift = 56; shift >= 0; shift -= 8) data_.push_back(static_cast<char>(v >> shift));
        return *this;
    }
    Bytes& str(const std::string& text) {
        i32(static_cast<int32_t>(text.size()));
        data_ += text;
        return *this;
    }
    Bytes& raw(const std::string& bytes) {
        data_ += bytes;
        return *this;
    }
    const std::string& data() const { return data_; }
    size_t size() const { return data_.size(); }
    operator const std::string&() const { return data_; }

private:
    std::string data_;
};

// Each storage test starts with no settings or history file anywhere and an
// in-memory secret store as the process default.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        removeTree(testRoot() + "/home/.local/share/OKT varn");
        for (const char* folder : {"/work", "/bin"}) {
            for (const auto& entry : std::filesystem::directory_iterator(testRoot() + folder)) {
                removeTree(entry.path().string());
            }
        }
        secrets_ = std::make_shared<MemorySecretStore>();
        setDefaultSecretStore(secrets_);
    }
    void TearDown() override {
        setSafeSaveFailureHook(nullptr);
        setDefaultSecretStore(nullptr);
    }

    // Paths in the data folder.
    static std::string base(const std::string& name) { return dataFolder() + "/" + name; }
    static std::string account(const std::string& id, const std::string& name) {
        return dataFolder() + "/" + id + "/" + name;
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeWholeFile(path, content);
    }
    // Names in the folder of `path` that begin with the file's name plus
    // ".damaged-": the copies kept of damaged files.
    static std::vector<std::string> keptAside(const std::string& path) {
        std::vector<std::string> names;
        std::filesystem::path p(path);
        const std::string prefix = p.filename().string() + ".damaged-";
        for (const auto& entry : std::filesystem::directory_iterator(p.parent_path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(entry.path().string());
        }
        return names;
    }

    std::shared_ptr<MemorySecretStore> secrets_;
};

// Every step of a safe save, for the failure tables.
inline const std::vector<SafeSaveStep>& allSafeSaveSteps() {
    static const std::vector<SafeSaveStep> steps = {
        SafeSaveStep::RemoveStaleOld, SafeSaveStep::MakeOld, SafeSaveStep::RemoveStaleTmp, SafeSaveStep::OpenTmp,
        SafeSaveStep::WriteTmp,       SafeSaveStep::SyncTmp, SafeSaveStep::Rename,         SafeSaveStep::RemoveOld,
        SafeSaveStep::Restore,        SafeSaveStep::CleanUp,
    };
    return steps;
}

}  // namespace tenmori::test
