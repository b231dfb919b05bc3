#pragma once

// Stored items of the stand-in as the browser's operations get them: trees
// made for a test below a folder of the logged-in account, the records and
// list items the browser would hand over, what the stand-in holds
// afterwards, and the requests it saw with their form values.

#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserItem.h"
#include "core/FileData.h"
#include "fakeservice/FakeService.h"
#include "protocol/ServiceFixture.h"

namespace tenmori::test {

// A folder or file of the stand-in, as an ordinary stored item ('9').
inline std::string storedFolder(const std::string& parentId, const std::string& name) {
    return ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        fake::StorageNode& node = s.addFolder(parentId, name);
        node.fileType = '9';
        return node.id;
    });
}
inline std::string storedFile(const std::string& parentId, const std::string& name, const std::string& content) {
    return ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        fake::StorageNode& node = s.addFile(parentId, name, content);
        node.fileType = '9';
        return node.id;
    });
}

// The record the browser holds for a stored item, with its parent's record
// attached.
inline std::unique_ptr<FileData> storedRecord(const std::string& id, bool withParent = true) {
    auto record = std::make_unique<FileData>();
    std::string parentId;
    ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        const fake::StorageNode* node = s.findNode(id);
        record->setFileId(node->id.c_str());
        record->setFilePath(s.pathOf(*node).c_str());
        record->setFileIdPath(s.idPathOf(*node).c_str());
        record->setFileName(node->name.c_str());
        record->setFileType(node->fileType);
        record->setFolderFlg(node->folder ? '1' : '2');
        record->setFileKind(node->folder ? '1' : '2');
        record->setFileSize(static_cast<int64_t>(node->content.size()));
        record->setStorageSubFolder(node->storageSubFolder);
        record->setStorageFolder(node->storageFolder);
        parentId = node->parentId;
        return 0;
    });
    if (withParent && !parentId.empty()) record->setParentFileData(storedRecord(parentId, false).get());
    return record;
}

// File-list items of stored items, in the order given.
inline BrowserItems storedListItems(const std::vector<std::string>& ids) {
    BrowserItems items;
    for (const std::string& id : ids) items.push_back(BrowserItem::fromFileData(*storedRecord(id)));
    return items;
}

// What a stored folder holds directly: name -> content ("/" for a folder).
inline std::map<std::string, std::string> storedChildren(const std::string& folderId) {
    return ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        std::map<std::string, std::string> children;
        for (const fake::StorageNode* node : s.children(folderId)) {
            children[node->name] = node->folder ? "/" : node->content;
        }
        return children;
    });
}

// The id of what a stored folder holds under `name`; "" when nothing.
inline std::string storedChild(const std::string& folderId, const std::string& name) {
    return ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        const fake::StorageNode* node = s.findChild(folderId, name);
        return node != nullptr ? node->id : std::string();
    });
}

inline bool storedExists(const std::string& id) {
    return ServiceFixture::svc().withState([&](fake::ServiceState& s) { return s.findNode(id) != nullptr; });
}

// Requests with this method whose decoded path matches `pattern`, in order.
inline std::vector<fake::RecordedRequest> requestsWith(const std::string& method, const std::string& pattern) {
    return ServiceFixture::svc().requestsMatching(pattern, method);
}

// The values of `key` in a form body or a query, decoded, in order.
inline std::vector<std::string> formValues(const std::string& text, const std::string& key) {
    std::vector<std::string> values;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        const auto decode = [](const std::string& part) {
            std::string plus = part;
            std::replace(plus.begin(), plus.end(), '+', ' ');
            return QUrl::fromPercentEncoding(QByteArray::fromStdString(plus)).toStdString();
        };
        if (equals != std::string::npos && decode(pair.substr(0, equals)) == key) {
            values.push_back(decode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return values;
}

inline std::string formValue(const std::string& text, const std::string& key) {
    const std::vector<std::string> values = formValues(text, key);
    return values.empty() ? std::string() : values.front();
}

}  // namespace tenmori::test
