#pragma once

#include <QString>
#include <QWidget>

namespace tenmori {

class QVDButton;
class QVDLink;
class QVDZARP0070RelationFileView;

// What a related-file row asks of its owner (the form, or a family entry).
class QVDZARP0070RelationFileViewDelegate {
public:
    virtual ~QVDZARP0070RelationFileViewDelegate() = default;
    // The link that opens a preview; the owner enables it again after it.
    virtual void setLinkEnable(QVDLink* link) = 0;
    // A file row's link: its preview kind ("1" paged preview, "0" file
    // detail with the move type "1"), the row's label and its file id.
    virtual void openPreviewWindow(const QString& fileServer, const QString& fileType, const QString& filepath,
                                   const QString& fileId, const QString& moveType) = 0;
    // The release button: the owner removes the row and numbers the rest.
    virtual void btnFileKaijyo_Click(QVDZARP0070RelationFileView* row) = 0;
};

// One related file or folder of the online storage attached to a person: a
// link with the owner and the path, and a release button. A file's link
// opens its preview (and stays disabled until the preview closes); a
// folder's lists the folder in the storage browser.
class QVDZARP0070RelationFileView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    // A longer label's tooltip is cut to this many characters and "…".
    static constexpr int kTooltipLength = 1000;

    explicit QVDZARP0070RelationFileView(QWidget* parent = nullptr);
    ~QVDZARP0070RelationFileView() override;

    void setDelegate(QVDZARP0070RelationFileViewDelegate* delegate) { delegate_ = delegate; }
    // Sets up the row: the label, its number from 1, whether the link may be
    // clicked, the file id, "1" for a folder and the preview-support flag.
    void setFileName(const QString& label, unsigned tag, bool linkEnabled, const QString& fileId,
                     const QString& fileType, const QString& previewMode);
    void setTagNo(unsigned tag);

    void flFileName_LinkClicked();
    void btnFileKaijyo_Click();

    const QString& fileName() const { return fileName_; }
    unsigned tagNo() const { return tagNo_; }
    bool linkEnabled() const { return linkEnabled_; }
    const QString& fileId() const { return fileId_; }
    const QString& fileType() const { return fileType_; }
    const QString& previewMode() const { return previewMode_; }

    // ---- outlets -------------------------------------------------------------------
    QVDLink* flFileName = nullptr;
    QVDButton* flBtnKaijyo = nullptr;

private:
    QVDZARP0070RelationFileViewDelegate* delegate_ = nullptr;
    QString fileName_;
    unsigned tagNo_ = 0;
    bool linkEnabled_ = false;
    QString fileId_;
    QString fileType_;
    QString previewMode_;
};

}  // namespace tenmori
