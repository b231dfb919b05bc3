#pragma once

#include <QString>

#include "ui/QVDExWindowController.h"

class QTimer;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;

// The small progress and result window of a download or an output: first
// "downloading" with a turning picture, then the result. Its opener keeps it
// under a key (setScreenKey) and switches its state with changeScreen:
//
//   1 downloading: the downloading title; the button sends the window to
//     the Dock (minimises it) and so does its close control;
//   2 saving on the computer; 3 the same, some files failed;
//   4 failed: the failed title; 5 saving, with the note of state 2 moved
//     into the place of the last message.
//
// Outside state 1 the button and the close control close the window. A value
// outside 1 to 5 changes nothing on screen, but the window then closes.
//
// States 2, 3 and 5 announce that the save on the computer begins; once the
// opener has put every file in place it calls saveEnded, and the window says
// that the save is done (the note about files that failed stays).
class QVDDownloadingWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kStateDownloading = 1;
    static constexpr int kStateSaving = 2;
    static constexpr int kStateSavingSomeFailed = 3;
    static constexpr int kStateFailed = 4;
    static constexpr int kStateSavingNoteMoved = 5;

    // The titles used when the opener sets none.
    static const char* const kDefaultDownloadingTitle;
    static const char* const kDefaultFailedTitle;
    static const char* const kSavingTitle;
    // The title once the save on the computer has ended.
    static const char* const kSavedTitle;

    explicit QVDDownloadingWindowController(QObject* parent = nullptr);
    ~QVDDownloadingWindowController() override;

    // The base steps, a white background, then state 1.
    void windowDidLoad() override;
    void windowWillClose() override;
    // Whether the close control may close the window: not in state 1, where
    // the window is minimised instead.
    bool windowShouldClose();
    void btnProcess_Click();
    // Shows the state (dispScreen).
    void changeScreen(int state) { dispScreen(state); }
    void dispScreen(int state);
    int getScreenMode() const { return m_iScreenMode; }
    // The save that states 2, 3 and 5 announce has ended: the saved title,
    // without the notes about a save under way. Nothing in states 1 and 4.
    void saveEnded();
    bool isSaveEnded() const { return saveEnded_; }

    const QString& getScreenKey() const { return m_sScreenKey; }
    void setScreenKey(const QString& key) { m_sScreenKey = key; }
    // Null when none was set.
    const QString& getDownloadingTitle() const { return m_sDownloadingTitle; }
    void setDownloadingTitle(const QString& title) { m_sDownloadingTitle = title; }
    const QString& getFailedTitle() const { return m_sFailedTitle; }
    void setFailedTitle(const QString& title) { m_sFailedTitle = title; }

    // Whether the picture of state 1 is turning.
    bool isAnimating() const;

    QVDLabel* lblTitle = nullptr;
    QVDLabel* lblMessage1 = nullptr;
    QVDLabel* lblMessage2 = nullptr;
    QVDLabel* lblMessage3 = nullptr;
    QVDLabel* lblMessage4 = nullptr;
    QVDImageView* picDownloading = nullptr;
    QVDButton* btnProcess = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void miniaturize();
    void startAnimation();
    void stopAnimation();
    void turnPicture();

    QString m_sScreenKey;
    int m_iScreenMode = 0;
    QString m_sDownloadingTitle;
    QString m_sFailedTitle;
    QTimer* animation_ = nullptr;
    int angle_ = 0;
    bool saveEnded_ = false;
};

}  // namespace tenmori
