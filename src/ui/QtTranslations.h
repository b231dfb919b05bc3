#pragma once

#include <QString>

namespace tenmori {

// The client speaks Japanese: Qt's own texts (the buttons and labels of the
// file and folder dialogs, the standard buttons) follow it.
inline constexpr const char* kClientLanguage = "ja";

// Loads Qt's own translations for the client's language from the system's
// Qt translation folder (or from `folder` when given) into the running
// application. Whether they were found.
bool installQtTranslations(const QString& folder = QString());

}  // namespace tenmori
