/*
 * Shows message boxes and questions, or records and answers them without a window. current() picks
 * the installed prompter, else one shared system prompter. The system one blocks in exec() until
 * the user answers, and leaves the check-box dialog to the dialog runner once one is set. The
 * recording one stores a record, answers a question from the script or the default, and then runs
 * the hook on a copy of the record.
 */
#include "platform/ui/Prompter.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>

namespace tenmori {

namespace {

std::atomic<Prompter*> installedPrompter{nullptr};

// One runner shared by all system prompters; as a local static it is built on first use, whatever
// the order in which other statics are set up.
SystemPrompter::DialogRunner& dialogRunner() {
    static SystemPrompter::DialogRunner runner;
    return runner;
}

QMessageBox::Icon iconOf(PromptKind kind) {
    switch (kind) {
        case PromptKind::Error:
            return QMessageBox::Critical;
        case PromptKind::Warning:
        case PromptKind::WarningConfirm:
            return QMessageBox::Warning;
        case PromptKind::Confirm:
            return QMessageBox::Question;
        case PromptKind::Information:
        case PromptKind::InformationCheckDialog:
            break;
    }
    return QMessageBox::Information;
}

// An application-modal box: the headline as its title and in bold above the
// text, the text shown as plain text (never as markup).
void setUpBox(QMessageBox* box, PromptKind kind, const QString& headline, const QString& text) {
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(iconOf(kind));
    box->setWindowTitle(headline);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
}

}  // namespace

const char* promptHeadline(PromptKind kind) {
    switch (kind) {
        case PromptKind::Information:
        case PromptKind::InformationCheckDialog:
            return "インフォメーション";
        case PromptKind::Error:
            return "エラー";
        case PromptKind::Warning:
        case PromptKind::WarningConfirm:
            return "ワーニング";
        case PromptKind::Confirm:
            return "確認";
    }
    // Reached just for a value outside the enum; empty rather than null, so callers can still
    // convert it as text.
    return "";
}

Prompter::~Prompter() = default;

Prompter& Prompter::current() {
    Prompter* installed = installedPrompter.load();
    if (installed != nullptr) {
        return *installed;
    }
    static SystemPrompter real;
    return real;
}

Prompter* Prompter::install(Prompter* prompter) { return installedPrompter.exchange(prompter); }

// ---- SystemPrompter ---------------------------------------------------------

void SystemPrompter::setDialogRunner(DialogRunner runner) { dialogRunner() = std::move(runner); }

bool SystemPrompter::hasDialogRunner() { return static_cast<bool>(dialogRunner()); }

void SystemPrompter::showAlert(PromptKind kind, int, const QString& text) {
    QMessageBox box;
    setUpBox(&box, kind, QString::fromUtf8(promptHeadline(kind)), text);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Esc or closing the window counts as OK, the one way out.
    box.setEscapeButton(ok);
    box.exec();
}

bool SystemPrompter::askYesNo(PromptKind kind, const QString& text) {
    QMessageBox box;
    setUpBox(&box, kind, QString::fromUtf8(promptHeadline(kind)), text);
    QPushButton* yes = box.addButton(QString::fromUtf8("はい"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8("いいえ"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // exec() gives no usable result for buttons added by hand, so the clicked button is compared.
    // Enter picks the default button and gives true; Esc or closing the window picks the escape
    // button and gives false.
    return box.clickedButton() == yes;
}

bool SystemPrompter::askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) {
    // Cleared first, so the caller reads false when there is no check box or the runner leaves it
    // alone.
    if (checked != nullptr) {
        *checked = false;
    }
    if (dialogRunner()) {
        return dialogRunner()(kind, dialog, checked);
    }
    QMessageBox box;
    setUpBox(&box, kind, dialog.title, dialog.message);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    // Null and empty differ here: an empty but non-null text still adds a button, without a label.
    if (!dialog.yesText.isNull()) {
        yes = box.addButton(dialog.yesText, QMessageBox::YesRole);
        box.setDefaultButton(yes);
    }
    if (!dialog.noText.isNull()) {
        no = box.addButton(dialog.noText, QMessageBox::NoRole);
        box.setEscapeButton(no);
    }
    if (yes == nullptr && no == nullptr) {
        // A box needs a way out; it answers "no".
        no = box.addButton(QStringLiteral("OK"), QMessageBox::NoRole);
    }
    QCheckBox* checkBox = nullptr;
    if (!dialog.checkboxText.isNull()) {
        checkBox = new QCheckBox(dialog.checkboxText);
        // The box takes ownership of the check box and deletes it.
        box.setCheckBox(checkBox);
    }
    box.exec();
    if (checked != nullptr && checkBox != nullptr) {
        *checked = checkBox->isChecked();
    }
    // False without a yes button; the null test keeps a null clickedButton() from matching a null
    // yes.
    return yes != nullptr && box.clickedButton() == yes;
}

// ---- RecordingPrompter ------------------------------------------------------

RecordedPrompt& RecordingPrompter::record(PromptKind kind, int code, const QString& text) {
    RecordedPrompt prompt;
    prompt.kind = kind;
    prompt.code = code;
    prompt.text = text;
    prompts_.push_back(prompt);
    // Valid until prompts_ grows or is cleared, so callers finish the record before the hook runs.
    return prompts_.back();
}

void RecordingPrompter::answer(RecordedPrompt& prompt) {
    if (script_.empty()) {
        prompt.answer = defaultAnswer_;
        prompt.checked = false;
        return;
    }
    prompt.answer = script_.front().yes;
    prompt.checked = script_.front().checked;
    prompt.scripted = true;
    script_.pop_front();
}

void RecordingPrompter::showAlert(PromptKind kind, int code, const QString& text) {
    const RecordedPrompt prompt = record(kind, code, text);
    if (onPrompt_) {
        onPrompt_(prompt);
    }
}

bool RecordingPrompter::askYesNo(PromptKind kind, const QString& text) {
    RecordedPrompt& recorded = record(kind, 0, text);
    answer(recorded);
    // A yes/no box has no check box, so a scripted tick is dropped: after answerNext(true, true)
    // this returns true but records checked as false.
    recorded.checked = false;
    const RecordedPrompt prompt = recorded;  // the hook may prompt again
    if (onPrompt_) {
        onPrompt_(prompt);
    }
    return prompt.answer;
}

bool RecordingPrompter::askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) {
    RecordedPrompt& recorded = record(kind, 0, dialog.message);
    recorded.dialog = dialog;
    answer(recorded);
    if (dialog.checkboxText.isNull()) {
        recorded.checked = false;  // no check box to tick
    }
    const RecordedPrompt prompt = recorded;
    if (checked != nullptr) {
        *checked = prompt.checked;
    }
    if (onPrompt_) {
        onPrompt_(prompt);
    }
    return prompt.answer;
}

void RecordingPrompter::answerNext(bool yes, bool checked) { script_.push_back(Answer{yes, checked}); }

// Questions are recorded with code 0, so positions match prompts(): an alert with code 2023 and
// then a question give 2023, 0.
std::vector<int> RecordingPrompter::codes() const {
    std::vector<int> result;
    result.reserve(prompts_.size());
    for (const RecordedPrompt& prompt : prompts_) {
        result.push_back(prompt.code);
    }
    return result;
}

void RecordingPrompter::clear() {
    // The default answer and the hook stay set.
    prompts_.clear();
    script_.clear();
}

}  // namespace tenmori
