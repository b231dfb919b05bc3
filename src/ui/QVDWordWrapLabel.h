#pragma once

#include <QLabel>

namespace tenmori {

// A plain borderless multi-line label without background; neither editable
// nor selectable. The notice windows set its colour, font and text.
class QVDWordWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit QVDWordWrapLabel(QWidget* parent = nullptr);
};

}  // namespace tenmori
