#pragma once

// Controls of the sheet with the behaviour the window relies on: labels that
// size themselves to their text, pictures shown unscaled, panels and group
// boxes that paint their whole rectangle, buttons whose accelerators the
// keyboard navigator handles.

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <string>

namespace toolkit {

// Static text on one line. After every change of text or font it sizes itself
// to the text, keeping left and top: width is the text's width in its font
// (sheetTextWidth), height the font's pixel size. Paints its whole rectangle
// in its parent's colour, then the text on its baseline (sheetBaseline).
// Never takes the focus; painted beneath windowed siblings (see
// stackAsGraphicControl).
class SheetLabel : public QLabel {
    Q_OBJECT
public:
    explicit SheetLabel(QWidget *parent);
    // Sets the text and sizes the label to it.
    void setCaption(const QString &text);
    QString caption() const { return text(); }
    // Sets the text shown for code page 932 bytes and sizes the label to it;
    // the label keeps the bytes as they are. Raises only std::bad_alloc.
    void setCaptionBytes(std::string bytes);
    // The caption as code page 932 bytes: those last given to
    // setCaptionBytes, else the text converted. Raises only std::bad_alloc.
    std::string captionBytes() const;
    // Sets the font and sizes the label to the text in it.
    void setCaptionFont(const QFont &font);
    // Sets the font and the text, and sizes the label to the text in that
    // font once: as setCaptionFont then setCaption.
    void setCaption(const QString &text, const QFont &font);
    QSize sizeHint() const override;
    // The baseline the caption is drawn on, from the label's top.
    int baseline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString singleLine() const;
    void fitToText();
    std::optional<std::string> m_captionBytes;
};

// A picture shown unscaled from its top-left corner.
class ItemPicture : public QWidget {
    Q_OBJECT
public:
    explicit ItemPicture(QWidget *parent);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// A rectangular container in a colour of its own, with a raised one-pixel bevel
// or none.
class SheetPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Raised, None };
    SheetPanel(QWidget *parent, const QColor &colour, Bevel bevel);
};

// A container with an etched frame and a caption; paints its rectangle in its
// parent's colour. An accelerator in its caption moves the focus to its first
// control in tab order (set with setFirstControl).
class SheetGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit SheetGroupBox(QWidget *parent);
    // Sets the caption, and the caption as shown as the accessible name (Qt
    // would name an unnamed box inside another by the outer box's caption).
    void setCaption(const QString &text);
    void setFirstControl(QWidget *control) { m_firstControl = control; }
    QWidget *firstControl() const { return m_firstControl; }

protected:
    // An etched frame whose top runs through the middle of the caption, and the
    // caption near the left on the box's colour; drawn the same on every style.
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_firstControl = nullptr;
};

// A push button with a caption; the letter after "&" is shown underlined and is
// its accelerator, handled by the keyboard navigator rather than by Qt's own
// shortcut (which would also fire while the window does not want it to).
// Enter and Space click it while it has the focus.
class SheetButton : public QPushButton {
    Q_OBJECT
public:
    explicit SheetButton(QWidget *parent);
    void setCaption(const QString &text);
};

// A caption as shown: without its "&" marks ("&&" shows one ampersand), and
// the position of the underlined accelerator character, -1 when there is none.
struct ShownCaption {
    QString text;
    qsizetype underlined = -1;
};
ShownCaption shownCaption(const QString &caption);

// The accelerator letter of a caption ("更新(&N)" gives 'N'), upper case; a
// null character when the caption has none ("&&" is a literal ampersand).
QChar acceleratorOf(const QString &caption);

// Places a label or picture beneath every windowed sibling and above the
// labels and pictures created before it.
void stackAsGraphicControl(QWidget *control);

// True for labels and pictures, which are painted on their parent's surface.
bool isGraphicControl(const QObject *object);

} // namespace toolkit
