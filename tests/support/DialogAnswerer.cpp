/*
 * Answers modal windows from an event filter on the whole application. A Show of a modal window
 * queues a call that records the dialog and gives it the next script step, the fallback or
 * pressOk. A Hide queues a check that answers a modal window left on top. Only the newest answerer
 * in the shared list acts. m_waiting holds dialogs whose queued answer has not run yet, so the
 * Hide path skips them, and each answer arms a 3 s timer that cancels the dialog if it is still
 * shown and no later answer came.
 */
#include "support/DialogAnswerer.h"

#include "UnitPelvarin05.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace testing {

namespace {
// The answerers alive, the newest last.
QList<DialogAnswerer *> answerers;

// qobject_cast gives null for objects that are not widgets, which the filter also sees; a modal
// widget that is not a window does not count.
bool isModalWindow(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->isWindow() && widget->isModal();
}
} // namespace

AnsweredDialog describeDialog(QWidget *dialog)
{
    AnsweredDialog record;
    record.className = QString::fromLatin1(dialog->metaObject()->className());
    record.objectName = dialog->objectName();
    record.title = dialog->windowTitle();
    record.windowWasVisible = FormPelvarin05 && FormPelvarin05->isVisible();
    // For a dialog that is not a message box, the first QLabel among its descendants gives the
    // text; with none, the text stays empty.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        record.text = box->text();
        record.stopIcon = box->icon() == QMessageBox::Critical;
    } else if (auto *label = dialog->findChild<QLabel *>()) {
        record.text = label->text();
    }
    return record;
}

void pressOk(QWidget *dialog)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    // button() gives null for a box without an Ok button, so such a box is accepted like a plain
    // dialog.
    if (QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr)
        ok->click();
    else if (auto *plain = qobject_cast<QDialog *>(dialog))
        plain->accept();
    else
        dialog->close();
}

DialogAnswerer::DialogAnswerer() : DialogAnswerer(QList<Step>()) {}

DialogAnswerer::DialogAnswerer(QList<Step> steps) : m_steps(std::move(steps))
{
    answerers.append(this);
    qApp->installEventFilter(this);
}

DialogAnswerer::~DialogAnswerer()
{
    qApp->removeEventFilter(this);
    answerers.removeOne(this);
}

bool DialogAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous()
        || answerers.last() != this || !isModalWindow(watched))
        return false;
    if (event->type() == QEvent::Show) {
        answerLater(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::Hide) {
        // A dialog below the one that closed is on top again once the closed
        // one's loop has ended.
        QList<QPointer<QWidget>> below;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != watched && window->isVisible() && isModalWindow(window))
                below.append(window);
        if (below.isEmpty())
            return false;
        QMetaObject::invokeMethod(
            this,
            [this, below] {
                QWidget *top = QApplication::activeModalWidget();
                // A window that opened after the Hide, or one still waiting for its own queued
                // answer, is skipped, so no dialog takes two steps.
                if (answerers.last() == this && top && below.contains(top) && top->isVisible()
                    && !m_waiting.contains(top))
                    answer(top);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void DialogAnswerer::answerLater(QWidget *dialog)
{
    m_waiting.append(dialog);
    QMetaObject::invokeMethod(
        this, [this, shown = QPointer<QWidget>(dialog)] {
            m_waiting.removeAll(shown);
            if (shown)
                answer(shown);
        },
        Qt::QueuedConnection);
}

void DialogAnswerer::answer(QWidget *dialog)
{
    // A dialog closed before the queued call ran takes no step.
    if (!dialog->isVisible())
        return;
    m_answered.append(describeDialog(dialog));
    m_texts.append(m_answered.last().text);
    // Kept with the timer: a later answer, e.g. to a nested dialog, raises m_answers and makes
    // cancelIfLeft leave this one open.
    const int answers = ++m_answers;
    const QPointer<QWidget> answered(dialog);
    if (!m_steps.isEmpty())
        m_steps.takeFirst()(dialog);
    else if (m_fallback)
        m_fallback(dialog);
    else
        pressOk(dialog);
    QTimer::singleShot(3000, this, [this, answered, answers] { cancelIfLeft(answered, answers); });
}

void DialogAnswerer::cancelIfLeft(QWidget *dialog, int answers)
{
    if (!dialog || !dialog->isVisible() || answers != m_answers)
        return;
    if (auto *plain = qobject_cast<QDialog *>(dialog))
        plain->reject();
    else
        dialog->close();
}

} // namespace testing
