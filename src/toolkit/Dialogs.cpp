#include "toolkit/Dialogs.h"

#include "toolkit/ApplicationTitle.h"
#include "toolkit/Cp932.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace toolkit {

std::string withClosingPeriod(std::string cp932Message)
{
    // Lead and trail bytes of double-byte characters all lie above 0x2E, so
    // comparing the last byte decides for the last character as a whole.
    if (!cp932Message.empty() && static_cast<unsigned char>(cp932Message.back()) > '.')
        cp932Message += '.';
    return cp932Message;
}

QString shownText(const QString &text)
{
    if (text.size() <= longestShownText)
        return text;
    qsizetype cut = longestShownText;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void showFailureReport(const std::string &cp932Message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(),
                    shownText(fromCp932(withClosingPeriod(cp932Message))), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("FailureReport"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {
// The room the window manager's frame buttons (close, minimise, ...) take in
// the title bar beside the caption.
constexpr int FrameButtonsRoom = 150;

// The width the window manager's title bar needs for a caption: its text in
// the title bar font (bold, as many window managers draw it) and the buttons.
int captionRoom(const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return qCeil(QFontMetricsF(font).horizontalAdvance(caption)) + FrameButtonsRoom;
}
} // namespace

void showMessageDialog(const QString &text)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("MessageDialog"));
    dialog.setWindowTitle(applicationTitle());
    dialog.setWindowModality(Qt::ApplicationModal);

    auto *label = new QLabel(shownText(text), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The text keeps its own width up to half the screen's and wraps at words
    // only beyond that (left to itself, a wrapping label takes a quarter of
    // eighty characters).
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int halfScreen = screen ? screen->availableGeometry().width() / 2 : 640;
    const QFontMetricsF metrics(label->font());
    const int unwrapped = qCeil(metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextExpandTabs, label->text()).width());
    const int textWidth = std::max(1, std::min(unwrapped, halfScreen));
    label->setFixedSize(textWidth, label->heightForWidth(textWidth));

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough for the whole caption in the title bar.
    const QMargins margins = layout->contentsMargins();
    buttons->setMinimumWidth(captionRoom(dialog.windowTitle()) - margins.left() - margins.right());

    // Esc rejects a QDialog; the dialog has only "OK", so both close it alike.
    dialog.adjustSize();
    if (screen)
        dialog.move(screen->geometry().center() - dialog.rect().center());
    dialog.exec();
}

} // namespace toolkit
