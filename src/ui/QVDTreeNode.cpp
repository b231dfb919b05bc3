/*
 * Keeps the texts, records, timer and children of one tree row and passes changes on to a
 * controller. The setters for shown state store the value and then call changed(), which does
 * nothing while no controller is set. Child edits take one of two paths: with a controller they
 * are handed to it, otherwise adoptChildren and detachChild edit the vector directly. Those two
 * helpers keep parent, row and controller pointers in step with the vector, and removeChild relies
 * on the stored row being right.
 */
#include "ui/QVDTreeNode.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "core/ResultCodes.h"
#include "ui/CellText.h"
#include "ui/QVDTreeController.h"
#include "ui/RecordCopy.h"

namespace tenmori {

void QVDTreeNode::TimerDeleter::operator()(QTimer* timer) const {
    if (timer != nullptr) {
        // Stopped first because deleteLater only queues the deletion, and a running timer could
        // tick again before the event loop gets to it.
        timer->stop();
        timer->deleteLater();
    }
}

QVDTreeNode::QVDTreeNode() = default;

QVDTreeNode::~QVDTreeNode() = default;

void QVDTreeNode::changed() {
    if (controller_ != nullptr) {
        controller_->nodeChanged(this);
    }
}

void QVDTreeNode::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    changed();
}

// The title and image key setters leave the name as it was, so call this after them.
void QVDTreeNode::rebuildName() { setName(joinCellText(title_, imageKey_)); }

void QVDTreeNode::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    changed();
}

void QVDTreeNode::setImageKey(const QString& key) {
    if (imageKey_ == key) return;
    imageKey_ = key;
    changed();
}

void QVDTreeNode::setTmpImageKey(const QString& key) {
    if (tmpImageKey_ == key) return;
    tmpImageKey_ = key;
    changed();
}

void QVDTreeNode::setFullPath(const QString& path) {
    fullPath_ = path;
    clientPathKey_ = QVDTreeController::clientPath(path);
    changed();
}

void QVDTreeNode::setIsLeaf(bool leaf) {
    if (isLeaf_ == leaf) return;
    isLeaf_ = leaf;
    changed();
}

void QVDTreeNode::setChildDummyFlg(bool flag) {
    if (childDummyFlg_ == flag) return;
    childDummyFlg_ = flag;
    changed();
}

int QVDTreeNode::setFileData(const FileData* file) {
    // The change is reported even when the copy fails, since the old record may be gone by then.
    const int rc = copyRecordInto(&fileData_, file);
    changed();
    return rc;
}

int QVDTreeNode::setOldFileData(const FileData* file) { return copyRecordInto(&oldFileData_, file); }

int QVDTreeNode::setFileList(const FileList* list) {
    // Dropped before the allocation, so running out of memory leaves no list rather than the old
    // one.
    fileList_.reset();
    try {
        fileList_ = std::make_unique<FileList>();
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return list != nullptr ? fileList_->copy(list) : 0;
}

int QVDTreeNode::addFileList(const FileList* list) {
    if (!fileList_) {
        return setFileList(list);
    }
    if (list == nullptr) {
        return 0;
    }
    for (int64_t i = 0; i < list->getCount(); ++i) {
        const int rc = fileList_->addFileData(list->getFileData(i));
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

// The two pointer types have different deleters, so ownership moves by hand; reset also stops the
// previous timer.
void QVDTreeNode::setTimer(std::unique_ptr<QTimer> timer) { timer_.reset(timer.release()); }

QTimer* QVDTreeNode::startTimer(int intervalMs, std::function<void()> tick) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    // The timer is its own context object, so the connection to the tick ends with it.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start();
    setTimer(std::move(timer));
    return timer_.get();
}

const QStringList& QVDTreeNode::GetDirectories() {
    if (directories_) {
        return *directories_;
    }
    // Filled before the folder is opened: a folder that cannot be read is remembered as an empty
    // list and not tried again.
    directories_.emplace();
    namespace fs = std::filesystem;
    const std::string folder = fullPath_.toStdString();
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        return *directories_;
    }
    // Joined with exactly one slash: "/a" and "/a/" both give "/a/b" for the entry "b".
    const std::string prefix = (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (entry.empty() || entry[0] == '.') {
            continue;
        }
        std::error_code statError;
        if (fs::is_directory(fs::path(prefix + entry), statError)) {
            directories_->append(QString::fromStdString(entry));
        }
    }
    return *directories_;
}

QVDTreeNode* QVDTreeNode::childAt(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

QVDTreeNode* QVDTreeNode::addChild(std::unique_ptr<QVDTreeNode> child) {
    if (!child) return nullptr;
    QVDTreeNode* added = child.get();
    Nodes one;
    one.push_back(std::move(child));
    addChildren(std::move(one));
    return added;
}

void QVDTreeNode::addChildren(Nodes children) {
    if (controller_ != nullptr) {
        controller_->appendChildren(this, std::move(children));
        return;
    }
    adoptChildren(children);
}

void QVDTreeNode::removeChild(QVDTreeNode* child) {
    if (child == nullptr || child->parent_ != this) return;
    if (controller_ != nullptr) {
        controller_->removeNode(child);
        return;
    }
    // The returned pointer is discarded, which deletes the child and its subtree.
    detachChild(child->row_);
}

void QVDTreeNode::removeAllChildren() {
    if (controller_ != nullptr) {
        controller_->removeChildren(this);
        return;
    }
    children_.clear();
}

void QVDTreeNode::adoptChildren(Nodes& children) {
    // With 3 children present, the new ones get rows from 3 on; null entries are skipped and leave
    // no gap.
    const int first = childCount();
    children_.reserve(children_.size() + children.size());
    for (auto& child : children) {
        if (!child) continue;
        child->parent_ = this;
        child->setController(controller_);
        children_.push_back(std::move(child));
    }
    children.clear();
    renumberFrom(first);
}

std::unique_ptr<QVDTreeNode> QVDTreeNode::detachChild(int row) {
    // The row must be valid, as it is not checked here. Removing row 1 of 4 renumbers the former
    // rows 2 and 3 to 1 and 2.
    auto child = std::move(children_[static_cast<size_t>(row)]);
    children_.erase(children_.begin() + row);
    renumberFrom(row);
    child->parent_ = nullptr;
    child->setController(nullptr);
    return child;
}

void QVDTreeNode::setController(QVDTreeController* controller) {
    controller_ = controller;
    for (auto& child : children_) {
        child->setController(controller);
    }
}

void QVDTreeNode::renumberFrom(int first) {
    for (int i = first; i < childCount(); ++i) {
        children_[static_cast<size_t>(i)]->row_ = i;
    }
}

}  // namespace tenmori
