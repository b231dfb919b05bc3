#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "platform/ui/ScopedSeam.h"

class QWidget;

namespace tenmori {

// Asks the user for a local folder.
class FolderPicker {
public:
    virtual ~FolderPicker();

    // The installed picker, else the real one (SystemFolderPicker).
    static FolderPicker& current();
    // Installs `picker` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedFolderPicker.
    static FolderPicker* install(FolderPicker* picker);

    // Shows a modal folder chooser over `parent` (may be null), titled
    // `title`, opened at `startFolder` (empty: the home folder). Returns the
    // absolute path of the chosen folder, or a null QString when the user
    // cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
};

using ScopedFolderPicker = ScopedSeam<FolderPicker>;

// The real picker: Qt's folder dialog.
class SystemFolderPicker : public FolderPicker {
public:
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
};

// The fake for tests: records every request and answers from a script
// (answerNext, in order); with an empty script the user cancels.
class RecordingFolderPicker : public FolderPicker {
public:
    struct Request {
        QWidget* parent = nullptr;
        QString title;
        QString startFolder;
    };

    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;

    // The next request chooses `path`.
    void answerNext(const QString& path) { script_.push_back(path); }
    // The next request is cancelled.
    void cancelNext() { script_.push_back(QString()); }

    const std::vector<Request>& requests() const { return requests_; }
    int count() const { return static_cast<int>(requests_.size()); }

private:
    std::vector<Request> requests_;
    std::deque<QString> script_;
};

}  // namespace tenmori
