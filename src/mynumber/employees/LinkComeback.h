#pragma once

#include <QPointer>
#include <memory>

namespace tenmori {

class ClockTimer;
class QVDLink;

namespace mynumber {

// A related-file link disables itself when clicked; its screen keeps it here
// and enables it again one second after the viewer it opened has closed,
// through a Clock timer (the GUI thread is never held).
class LinkComeback {
public:
    static constexpr int kDelayMs = 1000;

    LinkComeback();
    ~LinkComeback();
    LinkComeback(const LinkComeback&) = delete;
    LinkComeback& operator=(const LinkComeback&) = delete;

    void save(QVDLink* link);
    QVDLink* saved() const;
    // The saved link comes back after the delay (nothing when none is saved).
    void later();
    // The saved link comes back at once (a viewer that could not open).
    void now();
    bool isPending() const;

private:
    QPointer<QVDLink> link_;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace mynumber
}  // namespace tenmori
