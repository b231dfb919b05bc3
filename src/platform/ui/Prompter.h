#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/ScopedSeam.h"

namespace tenmori {

// The kinds of message box and question the screens show (through
// QVDCommon, never directly).
enum class PromptKind {
    Information,             // "インフォメーション", one "OK" button
    Error,                   // "エラー", one "OK" button
    Warning,                 // "ワーニング", one "OK" button
    WarningConfirm,          // "ワーニング", "はい" (default) and "いいえ"
    Confirm,                 // "確認", "はい" (default) and "いいえ"
    InformationCheckDialog,  // the client's own dialog with a check box, titled "インフォメーション"
};

// The headline of a box of that kind (UTF-8): "インフォメーション", "エラー",
// "ワーニング" or "確認".
const char* promptHeadline(PromptKind kind);

// A question of the client's own dialogs. A null check-box text shows no
// check box; a null button text hides that button.
struct PromptDialog {
    QString title;
    QString message;
    QString checkboxText;
    QString noText;
    QString yesText;
};

// Where message boxes and questions go. The real one shows them modally and
// returns when the user has answered; tests install a RecordingPrompter.
class Prompter {
public:
    virtual ~Prompter();

    // The installed prompter, else the real one (SystemPrompter).
    static Prompter& current();
    // Installs `prompter` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedPrompter.
    static Prompter* install(Prompter* prompter);

    // A box with one "OK" button: Information, Error or Warning. The text is
    // shown literally. `code` is the result code whose text it is, 0 when the
    // caller gave the text itself.
    virtual void showAlert(PromptKind kind, int code, const QString& text) = 0;
    // A yes/no box (WarningConfirm or Confirm); true for "はい".
    virtual bool askYesNo(PromptKind kind, const QString& text) = 0;
    // The client's own question dialog (InformationCheckDialog); true for
    // the yes button. *checked (may be
    // null) gets the state of the check box, false without one.
    virtual bool askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) = 0;
};

using ScopedPrompter = ScopedSeam<Prompter>;

// The real prompter: application-modal message boxes. The client's own
// question dialog is shown by the runner the window framework sets
// (QVDCommon does); until one is set, a message box with the same buttons
// and check box stands in.
class SystemPrompter : public Prompter {
public:
    using DialogRunner = std::function<bool(PromptKind, const PromptDialog&, bool* checked)>;
    static void setDialogRunner(DialogRunner runner);
    static bool hasDialogRunner();

    void showAlert(PromptKind kind, int code, const QString& text) override;
    bool askYesNo(PromptKind kind, const QString& text) override;
    bool askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) override;
};

// One box or question as the recording prompter saw it.
struct RecordedPrompt {
    PromptKind kind = PromptKind::Information;
    int code = 0;           // 0 when a text was given directly
    QString text;           // the text shown (the dialog's message for dialogs)
    PromptDialog dialog;    // filled for the two dialog kinds
    bool answer = false;    // what was answered (false for plain boxes)
    bool checked = false;   // the check box answered
    bool scripted = false;  // the answer came from answerNext
};

// The fake for tests: records every box and question and answers questions
// from a script (answerNext, in order), else with the default answer.
class RecordingPrompter : public Prompter {
public:
    void showAlert(PromptKind kind, int code, const QString& text) override;
    bool askYesNo(PromptKind kind, const QString& text) override;
    bool askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) override;

    // The next question gets `yes` (and `checked` for a check box).
    void answerNext(bool yes, bool checked = false);
    // The answer when the script is empty; false ("いいえ", "キャンセル")
    // unless set.
    void setDefaultAnswer(bool yes) { defaultAnswer_ = yes; }
    // Called with each prompt while it would be open (after it was recorded).
    void setOnPrompt(std::function<void(const RecordedPrompt&)> hook) { onPrompt_ = std::move(hook); }

    const std::vector<RecordedPrompt>& prompts() const { return prompts_; }
    int count() const { return static_cast<int>(prompts_.size()); }
    // The last prompt; call only when count() > 0.
    const RecordedPrompt& last() const { return prompts_.back(); }
    // The codes of every prompt, in order.
    std::vector<int> codes() const;
    // Answers still scripted but not asked for.
    int pendingAnswers() const { return static_cast<int>(script_.size()); }
    void clear();

private:
    struct Answer {
        bool yes;
        bool checked;
    };
    RecordedPrompt& record(PromptKind kind, int code, const QString& text);
    void answer(RecordedPrompt& prompt);

    std::vector<RecordedPrompt> prompts_;
    std::deque<Answer> script_;
    bool defaultAnswer_ = false;
    std::function<void(const RecordedPrompt&)> onPrompt_;
};

}  // namespace tenmori
