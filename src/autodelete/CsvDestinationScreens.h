#pragma once

#include <QString>

namespace tenmori {

// What the screens of the status list's CSV into the storage (the
// destination folder and the confirmation) are handed and hand back.
class CsvDestinationScreen {
public:
    virtual ~CsvDestinationScreen() = default;
    // The confirmation: the folder the CSV goes into.
    virtual void setSaveDestFilePath(const QString& /*path*/) {}
    virtual void setSaveDestFileId(const QString& /*fileId*/) {}
    // The destination: the folder chosen, when it closed with 86.
    virtual QString saveDestFilePath() const { return {}; }
    virtual QString saveDestFileId() const { return {}; }
};

}  // namespace tenmori
