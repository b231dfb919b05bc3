#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tenmori::fake {

// An attachment stored with a MyNumber record (a card image or an identity
// document).
struct MyNumberStoredFile {
    std::string id;
    std::string name;
    std::string content;
};

// What an employee and a family member share.
struct MyNumberPerson {
    std::string lastName;
    std::string firstName;
    std::string lastNameKana;
    std::string firstNameKana;
    std::string birthday;
    std::string myNumber;
    std::vector<std::string> myNumberFiles;  // ids of stored files
    std::vector<std::string> identityFiles;  // ids of stored files
    std::vector<std::string> relationFiles;  // ids of storage files
};

struct MyNumberFamily : MyNumberPerson {
    std::string familyId;
};

struct MyNumberEmployee : MyNumberPerson {
    std::string employeeId;
    std::string controlType = "0";
    std::string controlNumber;
    std::string department;
    std::string email;
    std::string address;
    // The collection status in the employee's latest request: "0" requested,
    // "1" awaiting confirmation, "2" sent back, "3" approved, "4" refused.
    std::string status = "1";
    std::string remandDate;
    std::string remandComment;
    std::vector<MyNumberFamily> families;
};

// A collection request.
struct MyNumberCollection {
    std::string requestId;
    std::string title;
    std::string purpose;
    std::string requestStart;
    std::string requestEnd;
    std::string comment;
    std::string createDate = "2024/04/01 09:00:00";  // "yyyy/MM/dd HH:mm:ss"
    std::vector<std::string> employeeIds;
    bool cancelled = false;
    int passwordResets = 0;
    int step = 1;  // the request's step as the service reports it (9 once cancelled)
};

// A user of the contract with the MyNumber handling authority ('1') or
// without it ('0').
struct MyNumberAuthUser {
    std::string accountId;
    std::string loginId;
    std::string email;
    std::string nickname;
    char authority = '0';
};

// The MyNumber part of the stand-in's state.
struct MyNumberState {
    std::vector<MyNumberAuthUser> authUsers;
    // The total the authority list announces; -1: the number of authUsers.
    int64_t authTotal = -1;
    std::vector<std::string> employeeOrder;  // ids in registration order
    std::unordered_map<std::string, MyNumberEmployee> employees;
    std::unordered_map<std::string, MyNumberStoredFile> files;
    // Related storage files announced without a paged preview (their detail shows).
    std::unordered_set<std::string> relationsWithoutPreview;
    // The owner of each related storage file (storage file id -> account id):
    // the account that first related it. A file without one is announced as
    // the asking account's.
    std::unordered_map<std::string, std::string> relationOwners;
    std::vector<MyNumberCollection> requests;
    std::string csvColumns = "control_number,last_name,first_name,mynumber";
    // Data checks of the tax-package output waiting for their export: request id -> employee ids.
    std::unordered_map<std::string, std::vector<std::string>> pendingExports;

    // The bytes of the last CSV output served, as sent.
    std::string lastOutput;
    // The parts of the last employee change, in the order received: name,
    // the upload's file name ("" for a text part) and the content (the
    // first MiB of it).
    struct ReceivedPart {
        std::string name;
        std::string filename;
        std::string content;
    };
    std::vector<ReceivedPart> lastEditParts;
    // Test switches: answer file downloads and outputs without a
    // Content-Type, or with an "X-QVD-File-Size" off by this many bytes.
    bool untypedFiles = false;
    int64_t fileSizeSkew = 0;

    uint64_t counter = 0;
    std::string nextId(const char* prefix) { return std::string(prefix).append(std::to_string(++counter)); }

    MyNumberEmployee* findEmployee(const std::string& id) {
        auto it = employees.find(id);
        return it == employees.end() ? nullptr : &it->second;
    }
    MyNumberCollection* findRequest(const std::string& id) {
        for (auto& request : requests) {
            if (request.requestId == id) return &request;
        }
        return nullptr;
    }
};

}  // namespace tenmori::fake
