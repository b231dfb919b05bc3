#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/ApplicationDelegate.h"
#include "ui/QVDExWindowController.h"

class QTextEdit;

namespace tenmori {

class QVDButton;
class QVDWordWrapLabel;

// The notice with the outcome of an auto-delete status CSV job: saved, or
// not saved (storage full, or another failure), with the save folder and
// the file name. It is made only once the job has an outcome, at the bottom
// right of the screen; OK closes it and tells the opener the tag of the
// button.
class QVDZARG0280WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kSize = 320;
    // The display mode of a saved CSV, and of one not saved for want of
    // storage space (the error status "0").
    static constexpr int kModeSaved = 0;
    static constexpr int kModeStorageFull = 50;

    explicit QVDZARG0280WindowController(QObject* parent = nullptr);
    ~QVDZARG0280WindowController() override;

    const CsvSaveInfo& ifsaveInfo() const { return m_ifsaveInfo; }
    void setIfsaveInfo(const CsvSaveInfo& info) { m_ifsaveInfo = info; }
    int64_t ifButtonTagNo() const { return m_ifButtonTagNo; }
    void setIfButtonTagNo(int64_t tag) { m_ifButtonTagNo = tag; }
    const std::string& xmlStatus() const { return m_xmlStatus; }
    void setXmlStatus(const std::string& status) { m_xmlStatus = status; }
    const std::string& xmlErrorStatus() const { return m_xmlErrorStatus; }
    void setXmlErrorStatus(const std::string& status) { m_xmlErrorStatus = status; }
    // Told (later, from the event loop) with the tag of the OK button once
    // OK closed the window.
    void setOkClickedHandler(std::function<void(int64_t tag)> handler) { m_okClicked = std::move(handler); }

    // The display mode of an outcome of `mode`: storage full when the error
    // status is "0", else `mode`.
    int displayModeFor(int mode) const;
    static QString headingFor(int displayMode);
    static QString messageFor(int displayMode, const QString& folder, const QString& fileName);

    // Builds the notice of the outcome `mode`; showSelf then shows it.
    void makeComponent(int mode);
    // Shows the window at the bottom right of the screen.
    void showSelf() override;
    void btnOK_Click();

    // What the notice shows, for tests.
    int displayMode() const { return m_iDisplayMode; }
    QString headingText() const;
    QVDButton* btnOK() const { return m_p_btnOK; }
    QTextEdit* messageView() const { return m_p_txtMessage; }

protected:
    void buildWindow(QVDWindow* window) override;

private:
    CsvSaveInfo m_ifsaveInfo;
    int64_t m_ifButtonTagNo = 0;
    std::string m_xmlStatus;
    std::string m_xmlErrorStatus;
    std::function<void(int64_t)> m_okClicked;
    int m_iDisplayMode = -1;
    QVDWordWrapLabel* m_p_lblHeading = nullptr;
    QVDButton* m_p_btnOK = nullptr;
    QTextEdit* m_p_txtMessage = nullptr;
};

}  // namespace tenmori
