#include "ui/QVDExWindowController.h"

#include "ui/SessionContext.h"

namespace tenmori {

QVDExWindowController::QVDExWindowController(QObject* parent) : QVDWindowController(parent) { exInitialize(); }

QVDExWindowController::~QVDExWindowController() { exInitialize(); }

void QVDExWindowController::exInitialize() {
    m_p_cBackupManagement = nullptr;
    m_p_cRestoreManagement = nullptr;
    m_p_sForceDisplayClientAutobackupId.reset();
    m_p_sForceDisplayClientRestoreId.reset();
}

void QVDExWindowController::setSettingsToWindowController(QVDExWindowController* child) const {
    if (child == nullptr) {
        return;
    }
    child->setLocation(m_pointLocation);
    // A screen opened by another one closes with Escape, as with its close
    // control.
    child->setClosesOnEscape(true);
    child->setLoginData(m_p_cLoginData);
    child->setLoginSettings(m_p_cLoginSettings);
    child->setBackupSettings(m_p_cBackupSettings);
    child->setWidgetSettings(m_p_cWidgetSettings);
    child->setNoticeSettings(m_p_cNoticeSettings);
    child->setConnectSettings(m_p_cConnectSettings);
    child->setActiveTime(m_p_cActiveTime);
    child->setClientData(m_p_cClientData);
    child->setForceLogout(m_p_bForceLogout);
    child->setBackupHistoryList(m_p_cBackupHistoryList);
    child->setRestoreHistoryList(m_p_cRestoreHistoryList);
    child->setDeleteHistoryList(m_p_cDeleteHistoryList);
    child->setBackupManagement(m_p_cBackupManagement);
    child->setRestoreManagement(m_p_cRestoreManagement);
    // The child's workers keep the child only: it keeps what this screen
    // keeps, so a worker still running at quit reads no released record.
    shareKeepAlive(this, child);
}

}  // namespace tenmori
