#pragma once

// Answers the modal dialogs of the program as they come up, for the tests and
// the benchmarks alike.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace testing {

// What a modal dialog showed when it came up.
struct AnsweredDialog {
    QString className;   // "QMessageBox", "QDialog", ...
    QString objectName;  // "FailureReport", "MessageDialog", ...
    QString title;
    QString text;
    bool stopIcon = false;
    bool windowWasVisible = false;  // whether the main window was visible meanwhile
};

// What the dialog shows: its title, its text (a message box's, or its first
// label's) and its icon.
AnsweredDialog describeDialog(QWidget *dialog);

// Presses "OK" of a message box, accepts another dialog, closes any other
// window.
void pressOk(QWidget *dialog);

// Answers every modal window that comes up while it lives, nested ones
// included, and records what each showed (answered()). Each answer is given
// once the dialog runs its own loop, as a queued call: a dialog that it opens
// in turn is answered the same way.
//
// A script of steps answers the dialogs in order, one step per dialog: a step
// gets the dialog that has just come up, or the one that is on top again
// after a nested dialog closed. Dialogs beyond the script are answered by the
// fallback, "OK" unless another is set. A dialog still open 3 s after its
// answer, with no other dialog come up meanwhile (a step failed, or one too
// many came up), is cancelled, so that the test goes on.
//
// Answerers nest: while a newer one lives, it alone answers.
class DialogAnswerer : public QObject {
public:
    using Step = std::function<void(QWidget *dialog)>;

    DialogAnswerer();
    explicit DialogAnswerer(QList<Step> steps);
    ~DialogAnswerer() override;
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    // Appends a step to the script.
    void queue(Step step) { m_steps.append(std::move(step)); }
    // The steps that no dialog has taken yet.
    int remaining() const { return int(m_steps.size()); }
    // What to do with a dialog beyond the script (pressOk unless set).
    void setFallback(Step fallback) { m_fallback = std::move(fallback); }

    const QList<AnsweredDialog> &answered() const { return m_answered; }
    // The text of each, in order.
    const QStringList &texts() const { return m_texts; }
    void clear()
    {
        m_answered.clear();
        m_texts.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answerLater(QWidget *dialog);
    void answer(QWidget *dialog);
    void cancelIfLeft(QWidget *dialog, int answers);

    QList<Step> m_steps;
    Step m_fallback;
    QList<AnsweredDialog> m_answered;
    QStringList m_texts;
    QList<QPointer<QWidget>> m_waiting;
    int m_answers = 0;
};

} // namespace testing
