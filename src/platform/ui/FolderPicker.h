#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/ui/ScopedSeam.h"

class QWidget;

namespace tenmori {

// Asks the user for a local folder, a file to save to, or files to open.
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
    // Shows a modal save dialog proposing `proposedName` in `startFolder`
    // (empty: the home folder); `filter` as Qt's name filters ("CSV (*.csv)",
    // empty: every file). Returns the absolute path chosen, or a null
    // QString when the user cancelled. Nothing is created.
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                                   const QString& proposedName, const QString& filter) = 0;
    // Shows a modal open dialog for existing files (several when
    // `multiple`). Returns their absolute paths; empty when cancelled.
    virtual QStringList chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                        const QString& filter, bool multiple) = 0;
};

using ScopedFolderPicker = ScopedSeam<FolderPicker>;

// The real picker: Qt's file dialogs (the desktop's own picker through its
// portal where the desktop offers one, see preferPortalDialogs), in the
// client's language. A dialog given no start folder opens in the folder
// chosen last in this run (the folder of a chosen file) while it exists,
// else in the home folder.
class SystemFolderPicker : public FolderPicker {
public:
    // Before the application object exists: on a desktop session whose
    // platform theme is not set, Qt's dialogs go through the desktop portal
    // (its own picker; Qt's dialogs where no portal answers).
    static void preferPortalDialogs();
    // The folder chosen last in this run; empty before the first choice.
    static QString lastFolder();

    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                           const QString& proposedName, const QString& filter) override;
    QStringList chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                const QString& filter, bool multiple) override;
};

// The fake for tests: records every request and answers from a script
// (answerNext, in order); with an empty script the user cancels.
class RecordingFolderPicker : public FolderPicker {
public:
    enum class Kind { Folder, SaveFile, OpenFiles };
    struct Request {
        QWidget* parent = nullptr;
        QString title;
        QString startFolder;
        Kind kind = Kind::Folder;
        // The save dialog's proposed name; the save and open dialogs' filter.
        QString proposedName;
        QString filter;
        bool multiple = false;
    };

    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                           const QString& proposedName, const QString& filter) override;
    QStringList chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                const QString& filter, bool multiple) override;

    // The next request chooses `path` (a folder, the file to save, or the
    // one file to open).
    void answerNext(const QString& path) { script_.push_back(QStringList{path}); }
    // The next open request chooses these files.
    void answerNextFiles(const QStringList& paths) { script_.push_back(paths); }
    // The next request is cancelled.
    void cancelNext() { script_.push_back(QStringList{}); }

    const std::vector<Request>& requests() const { return requests_; }
    int count() const { return static_cast<int>(requests_.size()); }

private:
    // The next answer; empty when the user cancels.
    QStringList nextAnswer();

    std::vector<Request> requests_;
    std::deque<QStringList> script_;
};

}  // namespace tenmori
