#include "toolkit/CountField.h"

namespace toolkit {

namespace {
constexpr int ArrowWidth = 13;
}

CountField::CountField(QWidget *parent)
    : QWidget(parent), m_editor(new QLineEdit(this)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this))
{
    setFocusProxy(m_editor);
    setFocusPolicy(Qt::StrongFocus);
    m_editor->setFrame(true);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRaise(false);
    }
    m_up->setAccessibleName(QStringLiteral("+1"));
    m_down->setAccessibleName(QStringLiteral("-1"));
    connect(m_editor, &QLineEdit::textChanged, this, &CountField::changed);
}

void CountField::setText(const QString &text)
{
    if (text != m_editor->text())
        m_editor->setText(text);
}

void CountField::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    const int arrow = qMin(ArrowWidth, w / 2);
    m_editor->setGeometry(0, 0, w - arrow, h);
    m_up->setGeometry(w - arrow, 0, arrow, h / 2);
    m_down->setGeometry(w - arrow, h / 2, arrow, h - h / 2);
}

} // namespace toolkit
