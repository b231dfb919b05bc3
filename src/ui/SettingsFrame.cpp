/*
 * Lays out what the settings windows have in common: a fixed size, one button for each entry of
 * kSettingsTabs, and the white panel. buildSettingsFrame sets up the whole and leaves the buttons
 * to addSettingsTabButtons. No window is switched here; a click only passes the tab's form id to
 * the caller's callback.
 */
#include "ui/SettingsFrame.h"

#include <QPushButton>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kTabWidth = 160;
// kSettingsPanelHeight subtracts this height as a literal 36, so the two must change together.
constexpr int kTabHeight = 36;

}  // namespace

std::array<QVDButton*, 3> addSettingsTabButtons(QVDWindow* window, int current,
                                                const std::function<void(int formId)>& clicked) {
    std::array<QVDButton*, 3> buttons{};
    for (size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const SettingsTab& tab = kSettingsTabs[i];
        const bool own = tab.formId == current;
        // x is 16, 180 and 344; y is 440 - 16 - 36 = 388, 16 past the panel's end at 16 + 356 =
        // 372.
        const QRectF frame(16 + static_cast<double>(i) * (kTabWidth + 4), kSettingsWindowHeight - 16 - kTabHeight,
                           kTabWidth, kTabHeight);
        auto* button = new QVDButton(window);
        button->setNormalImage(imageNamed(own ? "imgTabSettingsOn" : "imgTabSettingsOff"));
        button->setHoverImage(imageNamed(own ? "imgTabSettingsOn" : "imgTabSettingsOffOver"));
        button->setImage(imageNamed(own ? "imgTabSettingsOn" : "imgTabSettingsOff"));
        button->setHoverChanged(true);
        button->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        button->setTitleColor(Qt::white);
        button->setText(QString::fromUtf8(tab.title));
        button->setCursor(Qt::PointingHandCursor);
        setWidgetFrame(button, frame);
        const int formId = tab.formId;
        // Captured by value, as both must outlive this call. The window's own tab is connected
        // too, so `clicked` can receive `current`.
        QObject::connect(button, &QPushButton::clicked, window, [clicked, formId] { clicked(formId); });
        buttons[i] = button;
    }
    return buttons;
}

SettingsFrame buildSettingsFrame(QVDWindow* window, int current, const std::function<void(int formId)>& clicked) {
    window->setFixedSize(kSettingsWindowWidth, kSettingsWindowHeight);
    SettingsFrame frame{addSettingsTabButtons(window, current, clicked), new QVDPanel(window)};
    frame.panel->setBackgroundColor(Qt::white);
    setWidgetFrame(frame.panel, QRectF(16, 16, kSettingsWindowWidth - 32, kSettingsPanelHeight));
    return frame;
}

}  // namespace tenmori
