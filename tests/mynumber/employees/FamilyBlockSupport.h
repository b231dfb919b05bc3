#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QRect>
#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "common/EventWait.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"

namespace tenmori::test {

// A family block as the user sees it: none of its shown texts lies on
// another, and every image slot, frame and title included, lies inside the
// block.
inline void expectBlockLaidOut(const QWidget& block) {
    struct Shown {
        QString text;
        QRect frame;
    };
    std::vector<Shown> texts;
    for (const QLabel* label : block.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&block)) continue;
        texts.push_back({label->text(), QRect(label->mapTo(&block, QPoint(0, 0)), label->size())});
    }
    ASSERT_GE(texts.size(), 4u);
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(texts[i].frame.intersects(texts[j].frame))
                << '"' << texts[i].text.toStdString() << "\" lies on \"" << texts[j].text.toStdString() << '"';
        }
    }
    const QList<QVDZARP0060ImagesView*> slotViews = block.findChildren<QVDZARP0060ImagesView*>();
    ASSERT_FALSE(slotViews.isEmpty());
    for (const QVDZARP0060ImagesView* slot : slotViews) {
        const QRect frame(slot->mapTo(&block, QPoint(0, 0)), slot->size());
        EXPECT_TRUE(block.rect().contains(frame))
            << "slot at " << frame.y() << ".." << frame.bottom() << " outside a block " << block.height() << " high";
    }
}

// Every block of a record page laid out.
template <class Blocks>
void expectBlocksLaidOut(const Blocks& blocks) {
    ASSERT_FALSE(blocks.empty());
    for (const auto& block : blocks) expectBlockLaidOut(*block);
}

// The record page narrower than a block, laid out again.
inline void narrowPage(QScrollArea* page) {
    page->setFixedWidth(480);
    settleEvents();
}

}  // namespace tenmori::test
