/*
 * Label, picture, panel, group box and button widgets that draw text through the sheet text
 * functions and leave accelerators to the keyboard navigator; shownCaption strips the "&" marks
 * for the group box, the button's accessible name and acceleratorOf. Labels and pictures place
 * themselves beneath windowed siblings when they are built, and labels resize themselves to their
 * text after each change of text or font. The group box draws its etched frame and its caption
 * itself rather than through the style.
 */
#include "toolkit/Controls.h"

#include "toolkit/Cp932.h"
#include "toolkit/SheetText.h"

#include <QPainter>

namespace toolkit {

SheetLabel::SheetLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // This runs at construction, so the label is placed among the siblings that exist at that
    // moment.
    stackAsGraphicControl(this);
}

void SheetLabel::setCaption(const QString &text)
{
    // Cleared first so that captionBytes converts this text, unless setCaptionBytes stores bytes
    // after it.
    m_captionBytes.reset();
    setText(text);
    setAccessibleName(text);
    fitToText();
}

void SheetLabel::setCaption(const QString &text, const QFont &font)
{
    setFont(font);
    setCaption(text);
}

void SheetLabel::setCaptionBytes(std::string bytes)
{
    setCaption(fromCp932(bytes));
    // The bytes are stored after setCaption, which would otherwise clear them again.
    m_captionBytes = std::move(bytes);
}

std::string SheetLabel::captionBytes() const { return m_captionBytes ? *m_captionBytes : toCp932(text()); }

void SheetLabel::setCaptionFont(const QFont &font)
{
    setFont(font);
    fitToText();
}

QString SheetLabel::singleLine() const
{
    QString line = text();
    // Line breaks become spaces, so "a\r\nb" is measured and drawn as "a  b", with two spaces.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

QSize SheetLabel::sizeHint() const { return QSize(sheetTextWidth(font(), singleLine()), font().pixelSize()); }

int SheetLabel::baseline() const { return sheetBaseline(font(), singleLine(), height()); }

void SheetLabel::fitToText() { resize(sizeHint()); }

void SheetLabel::paintEvent(QPaintEvent *)
{
    // The background is already filled in the parent's colour (autoFillBackground).
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    drawSheetText(painter, font(), QPoint(0, baseline()), singleLine(), height());
}

ItemPicture::ItemPicture(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    stackAsGraphicControl(this);
}

void ItemPicture::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void ItemPicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

SheetPanel::SheetPanel(QWidget *parent, const QColor &colour, Bevel bevel) : QFrame(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    if (bevel == Bevel::Raised) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameShape(QFrame::NoFrame);
    }
}

SheetGroupBox::SheetGroupBox(QWidget *parent) : QGroupBox(parent)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setFlat(false);
}

void SheetGroupBox::setCaption(const QString &text)
{
    setTitle(text);
    setAccessibleName(shownCaption(text).text);
}

void SheetGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int textHeight = font().pixelSize();
    // The frame's top runs through the middle of the caption: a 12-pixel font puts it 6 pixels
    // down.
    const int frameTop = textHeight / 2;
    const QRect frame(0, frameTop, width() - 1, height() - frameTop - 1);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    painter.setPen(shadow);
    // A dark rectangle and a light one, offset by one pixel, give the etched look.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(light);
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    const QString caption = title();
    if (caption.isEmpty())
        return;
    const ShownCaption shown = shownCaption(caption);
    const int left = 8;
    const int textWidth = sheetTextWidth(font(), shown.text);
    // Covers the frame line behind the caption with the box's colour.
    painter.fillRect(QRect(left, 0, textWidth, textHeight), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const int baseline = sheetBaseline(font(), shown.text, textHeight);
    drawSheetText(painter, font(), QPoint(left, baseline), shown.text);
    if (shown.underlined >= 0) {
        const QStringView text(shown.text);
        // The underline starts after the width of the text before the accelerator, spans that one
        // character and runs one pixel below the baseline.
        const int x = left + sheetTextWidth(font(), text.left(shown.underlined));
        const int w = sheetTextWidth(font(), text.mid(shown.underlined, 1));
        painter.drawLine(x, baseline + 1, x + w - 1, baseline + 1);
    }
}

SheetButton::SheetButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

void SheetButton::setCaption(const QString &text)
{
    setText(text);
    // Drop the mnemonic shortcut Qt grabs for "&x"; the navigator handles it.
    setShortcut(QKeySequence());
    setAccessibleName(shownCaption(text).text);
}

ShownCaption shownCaption(const QString &caption)
{
    ShownCaption shown;
    shown.text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" takes the next character in its place, and a trailing "&" is kept as text.
        // "A&&B&c" gives "A&Bc" with the underline at 3, because "&&" yields a plain "&" and only
        // the first accelerator counts.
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption.at(i) != u'&' && shown.underlined < 0)
                shown.underlined = shown.text.size();
        }
        shown.text.append(caption.at(i));
    }
    return shown;
}

QChar acceleratorOf(const QString &caption)
{
    const ShownCaption shown = shownCaption(caption);
    // Upper-cased so that "&n" and "&N" give the same letter.
    return shown.underlined < 0 ? QChar() : shown.text.at(shown.underlined).toUpper();
}

bool isGraphicControl(const QObject *object)
{
    return qobject_cast<const SheetLabel *>(object) || qobject_cast<const ItemPicture *>(object);
}

void stackAsGraphicControl(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent)
        return;
    // children() runs in creation order; the control goes just below the first windowed sibling
    // found and stays where it is when there is none.
    for (QObject *sibling : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(sibling);
        if (widget && widget != control && !widget->isWindow() && !isGraphicControl(widget)) {
            control->stackUnder(widget);
            return;
        }
    }
}

} // namespace toolkit

