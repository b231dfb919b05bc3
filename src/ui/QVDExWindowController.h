#pragma once

#include "core/RecordText.h"
#include "ui/QVDWindowController.h"

namespace tenmori {

class QVDBackupManagement;
class QVDRestoreManagement;

// The window controller almost every screen derives from: the base plus the
// application's backup and restore engines (not owned), the ids of the runs
// the storage browser is asked to display, and the hand-over of the shared
// objects to a child window.
class QVDExWindowController : public QVDWindowController {
    Q_OBJECT
public:
    explicit QVDExWindowController(QObject* parent = nullptr);
    ~QVDExWindowController() override;

    // Hands the child this window's location (the one it was given, not where
    // it stands now), the login data, the login, backup, widget, notice and
    // connection settings, the activity time, the client data, the
    // forced-logout flag, the three histories and the two engines. The window
    // and move settings, the root folders, the folder lists and the display
    // ids are not handed over. The child then closes with Escape.
    void setSettingsToWindowController(QVDExWindowController* child) const;

    QVDBackupManagement* backupManagement() const { return m_p_cBackupManagement; }
    void setBackupManagement(QVDBackupManagement* value) { m_p_cBackupManagement = value; }
    QVDRestoreManagement* restoreManagement() const { return m_p_cRestoreManagement; }
    void setRestoreManagement(QVDRestoreManagement* value) { m_p_cRestoreManagement = value; }
    // Null until set; the setters keep a copy (null clears).
    const char* forceDisplayClientAutobackupId() const { return m_p_sForceDisplayClientAutobackupId.get(); }
    void setForceDisplayClientAutobackupId(const char* id) { m_p_sForceDisplayClientAutobackupId.set(id); }
    const char* forceDisplayClientRestoreId() const { return m_p_sForceDisplayClientRestoreId.get(); }
    void setForceDisplayClientRestoreId(const char* id) { m_p_sForceDisplayClientRestoreId.set(id); }

protected:
    void exInitialize();

    QVDBackupManagement* m_p_cBackupManagement = nullptr;
    QVDRestoreManagement* m_p_cRestoreManagement = nullptr;
    NullableText m_p_sForceDisplayClientAutobackupId;
    NullableText m_p_sForceDisplayClientRestoreId;
};

}  // namespace tenmori
