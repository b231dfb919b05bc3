#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tenmori {

// One running client per user. The copy that holds the lock listens for
// later starts; a later start that finds the lock taken asks the running
// copy to show itself and ends. GUI thread only.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;

    // Takes the lock; false when another running copy holds it.
    virtual bool tryLock() = 0;
    // From the copy that holds the lock: `handler` runs on the GUI thread
    // each time a later start asks this copy to show itself.
    virtual void listenForShowRequests(std::function<void()> handler) = 0;
    // From a copy that did not get the lock: asks the running copy to show
    // itself. False when no running copy took the request.
    virtual bool askRunningCopyToShow() = 0;
};

// QLockFile "tenmori.lock" and a local socket "tenmori.socket" in a folder
// of the user's own: by default the client's private temporary folder
// (0700, refused when it is not the user's). A lock left by a copy that
// died is taken over.
class LocalInstanceLock final : public InstanceLock {
public:
    // `folder`: where the lock and the socket live; "" for the default.
    explicit LocalInstanceLock(QString folder = QString());
    ~LocalInstanceLock() override;

    bool tryLock() override;
    void listenForShowRequests(std::function<void()> handler) override;
    bool askRunningCopyToShow() override;

    QString lockPath() const;
    QString socketPath() const;

private:
    bool ensureFolder();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> handler_;
};

// For tests: plays a lock that is free or taken, and counts the requests.
class RecordingInstanceLock final : public InstanceLock {
public:
    bool tryLock() override {
        ++lockAttempts;
        return !heldElsewhere;
    }
    void listenForShowRequests(std::function<void()> handler) override { showHandler = std::move(handler); }
    bool askRunningCopyToShow() override {
        ++showRequestsSent;
        return true;
    }
    // What a later start would do to this copy.
    void receiveShowRequest() const {
        if (showHandler) showHandler();
    }

    bool heldElsewhere = false;
    int lockAttempts = 0;
    int showRequestsSent = 0;
    std::function<void()> showHandler;
};

}  // namespace tenmori
