#pragma once

// Keeping the control that holds the focus inside the view of the scroll
// area it lies in, as a scrolling window does for the keyboard.

#include <QObject>
#include <QVector>

class QWidget;

namespace toolkit {

// Scrolls the nearest scroll area whose sheet holds the control, as little as
// it takes, so that the control lies inside the area's viewport; where it is
// larger than the viewport, its top-left corner. Nothing when no scroll area
// holds it. Raises nothing.
void scrollIntoView(QWidget *control);

// Watches the controls given (and the editors inside them) for the focus, and
// scrolls each into view when it takes the focus from the keyboard: Tab,
// Shift+Tab, an access key, or a hand-over that gives the reason of one of
// them. Focus given by the mouse, by a closing list, on activation of the
// window or by the program (the print's own hand-over) scrolls nothing.
class FocusInView : public QObject {
    Q_OBJECT
public:
    FocusInView(QObject *parent, QVector<QWidget *> controls);

    // Scrolls the given control holding the focus of `window` into view, if
    // any holds it: for the first focus at start. Raises nothing.
    void showFocusOf(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The given control that is the widget or holds it; nullptr when none.
    QWidget *controlOf(const QWidget *widget) const;

    QVector<QWidget *> m_controls;
};

} // namespace toolkit
