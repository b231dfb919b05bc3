#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace tenmori {

class QVDLink;

// What a related-file row asks of the screen (or family block) that holds it.
class QVDZARP0060RelationFileViewDelegate {
public:
    virtual ~QVDZARP0060RelationFileViewDelegate() = default;
    // Remember the clicked link: it is enabled again when the viewer closes.
    virtual void setLinkEnable(QVDLink* link) = 0;
    // Open the viewer of a stored file (no picture, the ordinary storage).
    virtual void openRelationPreview(const QString& fileType, const QString& filepath, const QVariantMap& fileInfo) = 0;
};

// One stored file or folder of the online storage attached to a person: a
// link with the display path. A folder shows itself in the storage
// browser; a file is disabled at once and opens its viewer. A file without
// an id path is plain text.
class QVDZARP0060RelationFileView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    explicit QVDZARP0060RelationFileView(int width, QWidget* parent = nullptr);
    ~QVDZARP0060RelationFileView() override;

    void setDelegate(QVDZARP0060RelationFileViewDelegate* delegate) { delegate_ = delegate; }
    // `fileType` is the folder flag ("1" folder), `previewMode` the preview
    // kind ("0" image, "1" paged preview); the tag is not used.
    void setFileName(const QString& name, quint64 tag, bool linkEnabled, const QString& fileId, const QString& fileType,
                     const QString& previewMode);
    void flFileName_LinkClicked();

    QString fileType() const { return m_p_cFileType; }
    QString previewMode() const { return m_p_cPreviewMode; }

    // ---- outlets ------------------------------------------------------------
    QVDLink* flFileName = nullptr;

private:
    QVDZARP0060RelationFileViewDelegate* delegate_ = nullptr;
    QString m_p_cFileType;
    QString m_p_cPreviewMode;
};

}  // namespace tenmori
