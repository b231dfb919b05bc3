#pragma once

#include <QString>
#include <initializer_list>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDComboBox;
class QVDTextField;
class QVDTextView;

// The rows of the MyNumber forms laid out top to bottom: a bold field title
// (with " ※" for a required field), the field and a grey note beside it.
namespace mynumber {

inline constexpr int kFieldTitleWidth = 170;

QLabel* makeFieldTitle(const QString& text, bool required = false, int width = kFieldTitleWidth);
QLabel* makeNote(const QString& text);
QVDTextField* makeFormField(int width);
// A plain 13-point value label (the confirmation screens).
QLabel* makeValueLabel(const QString& text = QString());
// One row: the title (may be null), then the controls, then free space.
// Beside a control taller than a field (a list) the title stands at the
// control's top; beside fields it is centred on them.
QWidget* makeFormRow(QWidget* title, std::initializer_list<QWidget*> controls);
// A picture button of a fixed size for a laid-out form.
QVDButton* makeFlowButton(const char* normal, const char* invalid, const char* hover, int width, int height,
                          const QString& title = QString());

// A form screen's frame, top to bottom: the bold heading, the form in a
// scroll area (rows `rowSpacing` apart; the screen adds them to `rows`), then
// what the screen adds to `outer` below it (see addButtonRow).
struct ScrolledForm {
    QVBoxLayout* outer = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* form = nullptr;
    QVBoxLayout* rows = nullptr;
};
ScrolledForm makeScrolledForm(QWidget* window, const QString& heading, int rowSpacing);
// The buttons under the form: `left` at the left, `right` at the right.
void addButtonRow(QVBoxLayout* outer, QWidget* left, QWidget* right);

// The chosen item's text of a date list; empty while its first item (no
// choice) is shown.
QString chosenComboText(const QVDComboBox* box);

// The e-mail typed again under `above`: a text view (so that pasting can
// be refused) as wide and as high as that field, its one line centred, no
// scroll bars.
QVDTextView* makeEmailConfirmationField(const QVDTextField* above);

// The typing rule of an e-mail confirmation field, run on each change: a
// tab typed at the end is removed and the focus moves to `next`; a line
// break is removed and the whole text selected; a text that would become
// empty takes `*lastAccepted` back. `*lastAccepted` keeps the result.
void applyEmailConfirmationTyping(QVDTextView* field, QString* lastAccepted, QWidget* next);

}  // namespace mynumber
}  // namespace tenmori
