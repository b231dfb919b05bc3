#pragma once

#include <QObject>

namespace tenmori {

// The application-wide notices between MyNumber screens. The edit and
// delete completion screens post "closedCompRegistWindow" before they close
// with the employee list's id; the employee list listens and clears its
// search conditions the next time it shows itself. GUI thread only.
class MyNumberNotices : public QObject {
    Q_OBJECT
public:
    // The one object of the application.
    static MyNumberNotices& shared();

    // The notice's name, as the screens know it.
    static constexpr const char* kClosedCompRegistWindow = "closedCompRegistWindow";

    void postClosedCompRegistWindow() { emit closedCompRegistWindow(); }

signals:
    void closedCompRegistWindow();
};

}  // namespace tenmori
