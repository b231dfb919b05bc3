#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/QVDPanel.h"

class QPushButton;

namespace tenmori {

class MyNumberEmployeeCsvItemData;

// One row of the CSV output's two column lists: the column's caption on a
// toggle spanning the row. A click selects or unselects the row, changes its
// colour and tells the owner. The row's colour follows its position in its
// list (tinted at even positions, white at odd ones) while it is not
// selected.
class QVDMyNumberCSVListViewItem : public QVDPanel {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kPitch = 29;
    // The owner's marks of the two lists.
    static constexpr int64_t kTagNotChosen = 1;
    static constexpr int64_t kTagChosen = 2;

    // What a column hands the row: its key, its position as a two-digit text
    // and its caption.
    struct CsvItemData {
        std::string key;
        std::string order;
        std::string text;
    };
    // Told of every toggle with the row and whether it is selected now.
    using Delegate = std::function<void(QVDMyNumberCSVListViewItem& item, bool selected)>;

    // Position 0, the selected colour set.
    explicit QVDMyNumberCSVListViewItem(QWidget* parent = nullptr);
    ~QVDMyNumberCSVListViewItem() override;

    void setCsvItemData(const CsvItemData& data);
    // The colour while not selected; a selected row keeps its highlight.
    void setBackgroundColor(const QColor& color);
    // The toggle changed: repaints and tells the delegate.
    void btnSwitch_changed();
    bool isSelected() const;
    // Sets the toggle without telling the delegate (the owner restoring its
    // rows).
    void setSelected(bool selected);
    // A new position, and the colour of that position.
    void setOrder(int order);
    int getOrder() const { return static_cast<int>(m_p_iDataOrder); }
    const std::string& getDataId() const { return dataId_; }
    // The record a chosen column is sent as: its key and its position ("%d").
    std::unique_ptr<MyNumberEmployeeCsvItemData> getMyNumberEmployeeCsvItemData() const;
    // Unselects the row and tells the delegate so.
    void reset();

    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    const std::string& dataOrder() const { return dataOrder_; }
    const QString& text() const { return text_; }
    const QColor& bgColor() const { return bgColor_; }
    const QColor& bgSelectedColor() const { return bgSelectedColor_; }
    // The colour the row shows now.
    QColor shownColor() const;

    QPushButton* btnSwitch = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLayout();
    void paint();

    std::string dataId_;
    std::string dataOrder_;
    int64_t m_p_iDataOrder = 0;
    QString text_;
    QColor bgColor_;
    QColor bgSelectedColor_;
    Delegate delegate_;
    int64_t tag_ = 0;
};

}  // namespace tenmori
