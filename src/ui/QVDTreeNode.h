#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"

namespace tenmori {

class QVDTreeController;

// One node of a folder tree: a root ("オンラインストレージ"), a first-level
// folder ("マイフォルダ") or any folder below. The node owns its children and
// deep copies of the records it is given.
//
// A node that belongs to a tree controller reports its changes to it (the
// views redraw the row); changes of the child list of such a node go through
// the controller as one insert or removal each. A node not yet in a tree is
// built freely. GUI thread only, except the staging list (setFileList,
// addFileList, getFileList, deleteFileList), which the folder-listing worker
// fills while the GUI thread waits for it.
class QVDTreeNode {
public:
    using Nodes = std::vector<std::unique_ptr<QVDTreeNode>>;

    QVDTreeNode();
    ~QVDTreeNode();
    QVDTreeNode(const QVDTreeNode&) = delete;
    QVDTreeNode& operator=(const QVDTreeNode&) = delete;

    // ---- shown texts ----------------------------------------------------
    // `name` is title "|" image key (マイフォルダ|dir_my): the tree cell shows
    // the part before the last "|" as text and the small icon of the part after it.
    const QString& name() const { return name_; }
    void setName(const QString& name);
    // Sets `name` from the current title and image key.
    void rebuildName();
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& imageKey() const { return imageKey_; }
    void setImageKey(const QString& key);
    // The image key kept while the node shows the loading animation.
    const QString& tmpImageKey() const { return tmpImageKey_; }
    void setTmpImageKey(const QString& key);

    // The display path: a root's title, else the parent's path "/" title.
    // Setting it also makes the node's search key (see
    // QVDTreeController::findNode), so a search never normalises a node.
    const QString& fullPath() const { return fullPath_; }
    void setFullPath(const QString& path);
    // The search key: the full path with the leading root name replaced by
    // "/", in canonical composed form.
    const QString& clientPathKey() const { return clientPathKey_; }

    // Leaf state of the tree: false shows the node as expandable before its
    // children are known.
    bool isLeaf() const { return isLeaf_; }
    void setIsLeaf(bool leaf);
    // The children have not been fetched yet.
    bool childDummyFlg() const { return childDummyFlg_; }
    void setChildDummyFlg(bool flag);

    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    int32_t level() const { return level_; }
    void setLevel(int32_t level) { level_ = level; }

    // ---- records --------------------------------------------------------
    // Replaces the record by a deep copy of `file` (none for null); 0, or
    // 9004 when the copy cannot be made (the node then holds no record).
    int setFileData(const FileData* file);
    // The node's own copy; null when none.
    FileData* getFileData() const { return fileData_.get(); }
    // The record held before a file operation replaced it.
    int setOldFileData(const FileData* file);
    FileData* getOldFileData() const { return oldFileData_.get(); }

    // Staging list of the sub-folders being fetched. setFileList replaces it
    // by a new list holding a copy of `list` (empty for null) and returns the
    // copy's result. addFileList behaves as setFileList while the node has no
    // list, else appends copies of the items of `list` in order, stopping at
    // the first failure (returned); counters are not added.
    int setFileList(const FileList* list);
    int addFileList(const FileList* list);
    FileList* getFileList() const { return fileList_.get(); }
    void deleteFileList() { fileList_.reset(); }

    // ---- loading animation ----------------------------------------------
    // The repeating timer that animates the node's icon while its children
    // load. Setting one stops and drops the previous; the node stops its
    // timer when it goes. The timer is deleted through the event loop, so a
    // node may be dropped from inside its own timer's tick.
    QTimer* timer() const { return timer_.get(); }
    void setTimer(std::unique_ptr<QTimer> timer);
    // Starts a new repeating timer calling `tick` every `intervalMs`.
    QTimer* startTimer(int intervalMs, std::function<void()> tick);
    void stopTimer() { timer_.reset(); }

    // Names of the local sub-folders of the folder at fullPath (read as a
    // local path): entries in the order the file system lists them, without
    // names starting with "."; computed once and kept.
    const QStringList& GetDirectories();

    // ---- tree structure -------------------------------------------------
    const Nodes& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    QVDTreeNode* childAt(int index) const;
    // The node above; null for a node at the top of its tree (or not in one).
    QVDTreeNode* parent() const { return parent_; }
    // Position among the parent's children (or among the tree's top rows).
    int row() const { return row_; }
    // The controller showing the node; null while it is being built.
    QVDTreeController* controller() const { return controller_; }

    // Appends a child (several: one insert); returns the child. Through the
    // controller while the node is shown.
    QVDTreeNode* addChild(std::unique_ptr<QVDTreeNode> child);
    void addChildren(Nodes children);
    // Removes and deletes one child (nothing when it is not a child here),
    // or all of them.
    void removeChild(QVDTreeNode* child);
    void removeAllChildren();

private:
    friend class QVDTreeController;

    void changed();
    // Structure changes without telling any model.
    void adoptChildren(Nodes& children);
    std::unique_ptr<QVDTreeNode> detachChild(int row);
    void setController(QVDTreeController* controller);
    void renumberFrom(int first);

    struct TimerDeleter {
        void operator()(QTimer* timer) const;
    };

    QString name_;
    Nodes children_;
    bool isLeaf_ = true;
    QString fullPath_;
    QString clientPathKey_;
    QString tag_;
    int32_t level_ = 0;
    QString title_;
    std::unique_ptr<FileData> fileData_;
    std::unique_ptr<FileData> oldFileData_;
    std::unique_ptr<FileList> fileList_;
    bool childDummyFlg_ = false;
    QString imageKey_;
    QString tmpImageKey_;
    std::unique_ptr<QTimer, TimerDeleter> timer_;
    std::optional<QStringList> directories_;

    QVDTreeNode* parent_ = nullptr;
    int row_ = 0;
    QVDTreeController* controller_ = nullptr;
};

}  // namespace tenmori
