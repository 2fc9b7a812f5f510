/*
 * Builds the program's one window, placing every control on a white sheet that scrolls inside the
 * window, at positions given in layout units and scaled to the text height measured on the screen.
 * The constructor measures that height first, because every font and place below depends on it. It
 * then creates the controls, registering each under its name so FindComponent can return it,
 * connects them, and runs FormCreate to load the catalogue and draw the first sheet. Buttons, the
 * kind selector and both count fields run their operations through runGuarded. At the first show,
 * and again whenever the window frame changes, fitFrame makes the outer size fit the layout once
 * the frame is known.
 */
#include "UnitPelvarin05.h"

#include "ApplicationIcon.h"
#include "common/Messages.h"
#include "common/MulDiv.h"
#include "generation/Placement.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/ComponentRegistry.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Dialogs.h"
#include "toolkit/EventGuard.h"
#include "toolkit/FocusHandOver.h"
#include "toolkit/FocusInView.h"
#include "toolkit/KeyboardNavigator.h"
#include "toolkit/KindSelector.h"
#include "toolkit/PrinterSetupDialog.h"
#include "toolkit/SaveDialog.h"
#include "toolkit/ScreenDensity.h"
#include "toolkit/WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>

// Spacings and a counter kept at namespace scope, outside the window object; FormCreate sets the
// first two to the generation start values.
int ItemGap = 0;
int EdgeMargin = 0;
int ItemCounter = 0;

// Points to the window from the start of its constructor on; the destructor clears it only while
// it still points to that window.
TFormPelvarin05 *FormPelvarin05 = nullptr;

namespace {
// Layout units: the coordinates and font heights in buildLayout are pixels at a text height of
// LayoutTextHeight, scaled by m_textHeight over it.
constexpr int LayoutTextHeight = generation::LayoutTextHeight;
constexpr QPoint OuterPosition(0, 1);
// The outer rectangle in plain screen pixels, never scaled by layoutRect; it needs a work area of
// at least 1036 x 768, the extra line being the one-pixel top offset.
constexpr QSize OuterSize(1036, 767);

// Tells once per start of the program that no installed font draws Japanese:
// the sheet, the buttons and the failure reports show empty boxes then.
void reportMissingJapaneseFont()
{
    // Set before the report is shown, so a call made while the report is open returns at once
    // instead of showing it twice.
    static bool reported = false;
    if (reported || toolkit::sheetTypeface().japanese)
        return;
    reported = true;
    toolkit::showFailureReport(common::messages::NoJapaneseFont);
}
} // namespace

// The order matters: m_textHeight must exist before buildLayout places anything, wireEvents needs
// the controls, and FormCreate runs guarded, so a failure there is reported rather than thrown out
// of the constructor.
TFormPelvarin05::TFormPelvarin05(toolkit::BaseFolder base)
    : m_registry(new toolkit::ComponentRegistry(this)), m_baseFolder(std::move(base))
{
    FormPelvarin05 = this;
    setObjectName(QStringLiteral("FormPelvarin05"));

    // The window font's character height follows the screen's density; the
    // layout is scaled by the text height measured in that font.
    m_windowFontHeight =
        common::MulDiv(LayoutTextHeight, toolkit::screenDotsPerInch(), toolkit::BaseDotsPerInch);
    // The pixel size Qt actually gives the font, which may differ from the height asked for; every
    // place and own font scales by this measured height, not by the requested one.
    m_textHeight = QFontInfo(toolkit::sheetFont(m_windowFontHeight)).pixelSize();

    buildLayout();
    wireEvents();
    reportMissingJapaneseFont();
    toolkit::runGuarded([this] { FormCreate(this); });
}

TFormPelvarin05::~TFormPelvarin05()
{
    // Another window may have taken the pointer since; that window's pointer is left alone.
    if (FormPelvarin05 == this)
        FormPelvarin05 = nullptr;
}

QFont TFormPelvarin05::windowFont() const { return toolkit::sheetFont(m_windowFontHeight); }

// With a measured height twice LayoutTextHeight, a 24-unit caption font is asked for at 48 pixels.
QFont TFormPelvarin05::ownFont(int pixelHeight, bool underline) const
{
    QFont font = toolkit::sheetFont(common::MulDiv(pixelHeight, m_textHeight, LayoutTextHeight));
    font.setUnderline(underline);
    return font;
}

// Width and height are the differences of the scaled edges, not scaled sizes, so controls that
// touch in layout units still touch after rounding, whatever the scale.
QRect TFormPelvarin05::layoutRect(int left, int top, int width, int height) const
{
    const int h = m_textHeight;
    const int l = common::MulDiv(left, h, LayoutTextHeight);
    const int t = common::MulDiv(top, h, LayoutTextHeight);
    return QRect(l, t, common::MulDiv(left + width, h, LayoutTextHeight) - l,
                 common::MulDiv(top + height, h, LayoutTextHeight) - t);
}

void TFormPelvarin05::place(QWidget *control, int left, int top, int width, int height) const
{
    control->setGeometry(layoutRect(left, top, width, height));
}

// Where the work area holds the whole layout, the window keeps the absolute position (0, 1), even
// on a work area that does not start at the origin.
QRect TFormPelvarin05::outerPlace() const
{
    const QRect layout(OuterPosition, OuterSize);
    const QScreen *shownOn = screen();
    // Before the window has a screen, the layout rectangle is used as it is.
    if (!shownOn)
        return layout;
    const QRect workArea = shownOn->availableGeometry();
    if (workArea.width() >= layout.right() + 1 && workArea.height() >= layout.bottom() + 1)
        return layout;
    // A work area too small for the layout's window: inside it, with scroll
    // bars for the rest of the sheet.
    const QPoint topLeft = workArea.topLeft() + OuterPosition;
    // Example: a 1366 x 728 work area at the origin gives the top-left (0, 1) and the size 1036 x
    // 727, bounded by the work area's bottom.
    return QRect(topLeft, OuterSize.boundedTo(QSize(workArea.right() + 1 - topLeft.x(),
                                                    workArea.bottom() + 1 - topLeft.y())));
}

void TFormPelvarin05::registerName(QObject *control, const QString &name)
{
    m_registry->name(control, name);
}

// Finds only the names given through registerName during buildLayout.
QObject *TFormPelvarin05::FindComponent(const QString &name) const { return m_registry->find(name); }

// Maps problem rows 1 to 4 to their item boxes; any other number gives nullptr, which callers must
// check.
toolkit::SheetGroupBox *TFormPelvarin05::itemBox(int p) const
{
    switch (p) {
    case 1: return GroupBoxKaumono1;
    case 2: return GroupBoxKaumono2;
    case 3: return GroupBoxKaumono3;
    case 4: return GroupBoxKaumono4;
    default: return nullptr;
    }
}

// The viewport is the visible part of the scroll area, not the sheet, which may be larger.
QWidget *TFormPelvarin05::clientArea() const { return m_client->viewport(); }

std::string TFormPelvarin05::kind() const { return ComboBoxKauMonoShurui->kind(); }

void TFormPelvarin05::buildLayout()
{
    using toolkit::SheetButton;
    using toolkit::SheetGroupBox;
    using toolkit::SheetLabel;
    using toolkit::SheetPanel;

    setWindowTitle(QStringLiteral("ペルバリン"));
    setAccessibleName(windowTitle());
    // Must come before the first show: the start icon now, the whole icon after the first paint.
    giveApplicationIcon(*this);
    // The layout's own colours, not the desktop scheme's: the sheet reads black
    // on white on screen and on paper.
    QPalette white = toolkit::sheetPalette();
    // Only the Window role is forced to white; the other roles come from the sheet palette.
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(windowFont());
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    // The client area scrolls when it is smaller than the extent of the sheet.
    m_client = new QScrollArea(this);
    m_client->setFrameShape(QFrame::NoFrame);
    m_client->setFocusPolicy(Qt::NoFocus);
    // The sheet keeps the size computed from its controls' extent below, so a smaller window shows
    // scroll bars rather than squeezing the sheet.
    m_client->setWidgetResizable(false);
    m_client->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_client->viewport()->setPalette(white);
    m_client->viewport()->setAutoFillBackground(true);
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_sheet->setPalette(white);
    m_sheet->setAutoFillBackground(true);
    m_sheet->setFont(windowFont());

    // Read from the palette just set, so the button panels take the sheet palette's button colour.
    const QColor buttonFace = palette().color(QPalette::Button);
    // Labels get only a position; their width and height are given as zero, and the font is set
    // before the caption.
    auto label = [this](QWidget *parent, const QString &name, int left, int top, const QString &text,
                        const QFont &font) {
        auto *l = new SheetLabel(parent);
        registerName(l, name);
        l->setCaptionFont(font);
        place(l, left, top, 0, 0);
        l->setCaption(text);
        return l;
    };
    auto button = [this](QWidget *parent, const QString &name, int left, int top, int width,
                         int height, const QString &caption) {
        auto *b = new SheetButton(parent);
        registerName(b, name);
        b->setCaption(caption);
        place(b, left, top, width, height);
        return b;
    };
    auto groupBox = [this](QWidget *parent, const QString &name, int left, int top, int width,
                           int height, const QString &caption) {
        auto *g = new SheetGroupBox(parent);
        registerName(g, name);
        g->setCaption(caption);
        place(g, left, top, width, height);
        return g;
    };

    // The printer set-up dialog, a component without a place on the sheet.
    PrinterSetupDialog1 = new toolkit::PrinterSetupDialog(this);
    registerName(PrinterSetupDialog1, QStringLiteral("PrinterSetupDialog1"));

    // Controls placed directly on the window, in creation order.
    LabelMondai = label(m_sheet, QStringLiteral("LabelMondai"), 0, 16,
                        QStringLiteral("何円払えばいいでしょう。"), ownFont(24));
    LabelHyoudai = label(m_sheet, QStringLiteral("LabelHyoudai"), 120, 720,
                         QStringLiteral("LabelHyoudai"), windowFont());
    LabelGappiNamae = label(m_sheet, QStringLiteral("LabelGappiNamae"), 544, 14,
                            QStringLiteral("　月　日（　）名前　　　　    　　"), ownFont(27, true));
    LabelHurigana = label(m_sheet, QStringLiteral("LabelHurigana"), 0, 6,
                          QStringLiteral("なんえんはら"), windowFont());
    LabelProjectName = label(m_sheet, QStringLiteral("LabelProjectName"), 8, 720,
                             QStringLiteral("LabelProjectName"), windowFont());

    // Controls placed on a panel or box take layout positions relative to it, so the buttons start
    // at (0, 0) of PanelButtons.
    PanelButtons = new SheetPanel(m_sheet, buttonFace, SheetPanel::Bevel::None);
    registerName(PanelButtons, QStringLiteral("PanelButtons"));
    place(PanelButtons, 576, 8, 326, 25);
    ButtonPrinterSetup = button(PanelButtons, QStringLiteral("ButtonPrinterSetup"), 0, 0, 97, 25,
                                QStringLiteral("プリンタ設定(&U)"));
    ButtonPrinterSetup->setToolTip(QStringLiteral("プリンタの設定をします。"));
    ButtonPrintOut = button(PanelButtons, QStringLiteral("ButtonPrintOut"), 104, 0, 57, 25,
                            QStringLiteral("印刷(&P)"));
    ButtonPrintOut->setFont(ownFont(13));
    ButtonPrintOut->setToolTip(QStringLiteral("プリンタで印刷します。"));
    ButtonNew = button(PanelButtons, QStringLiteral("ButtonNew"), 168, 0, 75, 25,
                       QStringLiteral("更新(&N)"));
    ButtonStart = button(PanelButtons, QStringLiteral("ButtonStart"), 250, 0, 75, 25,
                         QStringLiteral("初期設定(&S)"));
    // Only these two buttons have their tool tips limited, to 2500 ms.
    for (SheetButton *b : {ButtonPrinterSetup, ButtonPrintOut})
        b->setToolTipDuration(2500);

    // One problem row: a raised white panel with the answer box on its right at 808 and the item
    // box at its left; only row 1 gets the box captions. The rows start 164 units apart (48, 212,
    // 376, 540) while panels are 165 high, so neighbouring panels overlap by one unit.
    auto problemRow = [&](int p, SheetPanel *&panel, SheetGroupBox *&answerBox, SheetLabel *&answer,
                          SheetGroupBox *&itemBox, int top) {
        panel = new SheetPanel(m_sheet, Qt::white, SheetPanel::Bevel::Raised);
        registerName(panel, QStringLiteral("PanelMondai%1").arg(p));
        place(panel, 8, top, 1010, 165);
        answerBox = groupBox(panel, QStringLiteral("GroupBoxHarauOkane%1").arg(p), 808, 0, 201, 166,
                             p == 1 ? QStringLiteral("払うお金") : QString());
        answer = label(answerBox, QStringLiteral("LabelHarauOkane%1").arg(p), 24, 129,
                       QStringLiteral("            円"), ownFont(24, true));
        itemBox = groupBox(panel, QStringLiteral("GroupBoxKaumono%1").arg(p), 0, 0,
                           generation::ItemBoxWidth, generation::ItemBoxHeight,
                           p == 1 ? QStringLiteral("買うもの") : QString());
    };

    // Later siblings are drawn above earlier ones, so creating row 1 before the settings box,
    // which reaches down to 129, keeps the box above that row.
    problemRow(1, PanelMondai1, GroupBoxHarauOkane1, LabelHarauOkane1, GroupBoxKaumono1, 48);

    SaveDialogCSVSaveAs = new toolkit::SaveDialog(this);
    registerName(SaveDialogCSVSaveAs, QStringLiteral("SaveDialogCSVSaveAs"));
    SaveDialogCSVSaveAs->setTitle(QStringLiteral("保存"));
    SaveDialogCSVSaveAs->setFilter(QStringLiteral("csvファイル|*.csv|textファイル|*.txt"));
    SaveDialogCSVSaveAs->setFilterIndex(1);
    SaveDialogCSVSaveAs->setInitialDir(QStringLiteral("買うもの"));
    SaveDialogCSVSaveAs->setDefaultExt(QStringLiteral("*.csv"));

    // The settings box.
    GroupBoxStart = groupBox(m_sheet, QStringLiteral("GroupBoxStart"), 825, 8, 136, 121,
                             QStringLiteral("初期設定"));
    GroupBoxStartKauMono = groupBox(GroupBoxStart, QStringLiteral("GroupBoxStartKauMono"), 6, 16,
                                    125, 73, QStringLiteral("買う物(&B)"));
    ComboBoxKauMonoShurui = new toolkit::KindSelector(GroupBoxStartKauMono);
    registerName(ComboBoxKauMonoShurui, QStringLiteral("ComboBoxKauMonoShurui"));
    place(ComboBoxKauMonoShurui, 32, 16, 89, 20);
    ComboBoxKauMonoShurui->addItem(QStringLiteral("いろいろ"));
    // Selects the one item just added; FormCreate selects it again after loading the kinds.
    ComboBoxKauMonoShurui->setKindText(QStringLiteral("いろいろ"));
    LabelStartKauMonoShurui = label(GroupBoxStartKauMono, QStringLiteral("LabelStartKauMonoShurui"),
                                    8, 19, QStringLiteral("種類"), windowFont());
    LabelStartKauMonoShurui->setBuddy(ComboBoxKauMonoShurui);
    SpinEditKazuMin = new toolkit::CountField(GroupBoxStartKauMono);
    registerName(SpinEditKazuMin, QStringLiteral("SpinEditKazuMin"));
    place(SpinEditKazuMin, 24, 40, 28, 21);
    SpinEditKazuMin->setText(QStringLiteral("1"));
    SpinEditKazuMin->setAccessibleName(QStringLiteral("数 下限"));
    SpinEditKazuMax = new toolkit::CountField(GroupBoxStartKauMono);
    registerName(SpinEditKazuMax, QStringLiteral("SpinEditKazuMax"));
    place(SpinEditKazuMax, 72, 40, 28, 21);
    SpinEditKazuMax->setText(QStringLiteral("5"));
    SpinEditKazuMax->setAccessibleName(QStringLiteral("数 上限"));
    LabelStartKauMonoKazu = label(GroupBoxStartKauMono, QStringLiteral("LabelStartKauMonoKazu"), 8,
                                  43, QStringLiteral("数      ～      個"), windowFont());
    GroupBoxStartKauMono->setFirstControl(ComboBoxKauMonoShurui);
    ButtonGroupBoxStartClose = button(GroupBoxStart, QStringLiteral("ButtonGroupBoxStartClose"), 8,
                                      90, 75, 25, QStringLiteral("閉じる(&X)"));

    problemRow(2, PanelMondai2, GroupBoxHarauOkane2, LabelHarauOkane2, GroupBoxKaumono2, 212);
    problemRow(3, PanelMondai3, GroupBoxHarauOkane3, LabelHarauOkane3, GroupBoxKaumono3, 376);
    problemRow(4, PanelMondai4, GroupBoxHarauOkane4, LabelHarauOkane4, GroupBoxKaumono4, 540);

    // The test panel, hidden from start-up on.
    PanelTest = new SheetPanel(m_sheet, buttonFace, SheetPanel::Bevel::Raised);
    registerName(PanelTest, QStringLiteral("PanelTest"));
    place(PanelTest, 40, 0, 521, 57);
    ButtonCSVFileSelect = button(PanelTest, QStringLiteral("ButtonCSVFileSelect"), 3, 3, 99, 25,
                                 QStringLiteral("CSVファイル選択"));
    ButtonCSVFileSaveAs = button(PanelTest, QStringLiteral("ButtonCSVFileSaveAs"), 104, 3, 97, 25,
                                 QStringLiteral("CSVファイル保存"));
    ButtonComponentCreate = button(PanelTest, QStringLiteral("ButtonComponentCreate"), 203, 3, 105,
                                   25, QStringLiteral("ComponentCreate"));
    ButtonComponentDelete = button(PanelTest, QStringLiteral("ButtonComponentDelete"), 310, 3, 105,
                                   25, QStringLiteral("ComponentDelete"));
    ButtonRandomSelect = button(PanelTest, QStringLiteral("ButtonRandomSelect"), 3, 29, 75, 25,
                                QStringLiteral("乱数選択"));
    ButtonKauMonoShuruiYomikomi = button(PanelTest, QStringLiteral("ButtonKauMonoShuruiYomikomi"),
                                         312, 27, 137, 25, QStringLiteral("買う物の種類読み込み"));

    // The scroll range is the extent of the controls shown at start.
    QRect extent;
    // Only controls shown at start count; the union is widened to start from the sheet's origin by
    // the right()+1 and bottom()+1 sizes below.
    for (QWidget *control : {static_cast<QWidget *>(PanelMondai4), static_cast<QWidget *>(GroupBoxStart),
                             static_cast<QWidget *>(LabelProjectName), static_cast<QWidget *>(LabelHyoudai),
                             static_cast<QWidget *>(PanelButtons), static_cast<QWidget *>(LabelGappiNamae),
                             static_cast<QWidget *>(PanelMondai1)})
        extent |= control->geometry();
    m_sheet->resize(extent.right() + 1, extent.bottom() + 1);
    m_client->setWidget(m_sheet);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_client);

    m_navigator = new toolkit::KeyboardNavigator(
        this,
        {ButtonNew, ButtonStart, ButtonPrintOut, ButtonPrinterSetup, ComboBoxKauMonoShurui,
         SpinEditKazuMin, SpinEditKazuMax, ButtonGroupBoxStartClose},
        {ButtonPrinterSetup, ButtonPrintOut, ButtonNew, ButtonStart, GroupBoxStartKauMono,
         ButtonGroupBoxStartClose});

    // The control that takes the focus from the keyboard comes into view.
    m_focusInView = new toolkit::FocusInView(
        this, {ButtonNew, ButtonStart, ButtonPrintOut, ButtonPrinterSetup, ComboBoxKauMonoShurui, SpinEditKazuMin,
               SpinEditKazuMax, ButtonGroupBoxStartClose});

    // Until the frame is known this places the client area at the outer rectangle; fitFrame moves
    // it inside the frame later.
    const QRect outer = outerPlace();
    move(outer.topLeft());
    resize(outer.size());
    // Given before the first show; showEvent sets it again only where nothing holds the focus
    // then.
    ButtonNew->setFocus(Qt::OtherFocusReason);
}

// Each click runs the operation inside runGuarded, with the clicked button as its argument.
void TFormPelvarin05::connectGuarded(toolkit::SheetButton *button, void (TFormPelvarin05::*operation)(QObject *))
{
    connect(button, &QAbstractButton::clicked, this,
            [this, button, operation] { toolkit::runGuarded([=, this] { (this->*operation)(button); }); });
}

void TFormPelvarin05::wireEvents()
{
    connectGuarded(ButtonPrinterSetup, &TFormPelvarin05::ButtonPrinterSetupClick);
    connectGuarded(ButtonPrintOut, &TFormPelvarin05::ButtonPrintOutClick);
    connectGuarded(ButtonNew, &TFormPelvarin05::Renew);
    connectGuarded(ButtonStart, &TFormPelvarin05::ButtonStartClick);
    connectGuarded(ButtonGroupBoxStartClose, &TFormPelvarin05::ButtonGroupBoxStartCloseClick);
    connectGuarded(ButtonCSVFileSelect, &TFormPelvarin05::CSVFileSelect);
    connectGuarded(ButtonCSVFileSaveAs, &TFormPelvarin05::CSVFileSave);
    connectGuarded(ButtonComponentCreate, &TFormPelvarin05::ComponentCreate);
    connectGuarded(ButtonComponentDelete, &TFormPelvarin05::ComponentDelete);
    connectGuarded(ButtonKauMonoShuruiYomikomi, &TFormPelvarin05::KauMonoShuruiYomikomi);
    connect(ComboBoxKauMonoShurui, &toolkit::KindSelector::kindChanged, this, [this] {
        toolkit::runGuarded([this] { ComboBoxKauMonoShuruiChange(ComboBoxKauMonoShurui); });
    });
    // A held arrow button stops repeating before a failure is reported.
    const auto stopRepeats = [this] {
        SpinEditKazuMin->stopRepeat();
        SpinEditKazuMax->stopRepeat();
    };
    // A correction in a change operation sets the other field's text and runs that field's
    // operation nested, itself guarded in turn.
    connect(SpinEditKazuMin, &toolkit::CountField::changed, this, [this, stopRepeats] {
        toolkit::runGuarded([this] { SpinEditKazuMinChange(SpinEditKazuMin); }, stopRepeats);
    });
    connect(SpinEditKazuMax, &toolkit::CountField::changed, this, [this, stopRepeats] {
        toolkit::runGuarded([this] { SpinEditKazuMaxChange(SpinEditKazuMax); }, stopRepeats);
    });
}

void TFormPelvarin05::FormCreate(QObject *)
{
    LabelProjectName->setCaption(QStringLiteral("Pelvarin04"));
    // The spacings are set before the kinds and the catalogue are read and the sheet is drawn with
    // them.
    ItemGap = generation::ItemGapAtStart;
    EdgeMargin = generation::EdgeMarginAtStart;
    KauMonoShuruiYomikomi(this);
    // Reading the kinds refills the selector, so the default kind is selected again before the
    // catalogue is chosen by it.
    ComboBoxKauMonoShurui->setKindText(QStringLiteral("いろいろ"));
    ButtonStart->hide();
    PanelTest->hide();
    // The catalogue table is never shown; printing always fits the page.
    CSVFileSelect(this);
    Renew(this);
}

// A button that hides itself hands the focus to its counterpart that is now
// shown, so that Enter pressed again opens or closes the box again rather
// than landing on whatever Qt's focus chain holds next.
void TFormPelvarin05::ButtonStartClick(QObject *)
{
    // Created while the button is still shown and focused, so it knows where the focus was before
    // the hide.
    toolkit::FocusHandOver handOver(ButtonStart);
    ButtonStart->hide();
    GroupBoxStart->show();
    // The box's first control in tab order.
    handOver.handTo(ComboBoxKauMonoShurui);
}

void TFormPelvarin05::ButtonGroupBoxStartCloseClick(QObject *)
{
    toolkit::FocusHandOver handOver(GroupBoxStart);
    GroupBoxStart->hide();
    ButtonStart->show();
    handOver.handTo(ButtonStart);
}

void TFormPelvarin05::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // One frame watcher for the window's life; its changes call fitFrame again.
    if (!m_frame) {
        // The first show: the window exists in the window system but is not
        // mapped yet, so a frame known now sizes it before it appears.
        m_frame = new toolkit::WindowFrame(this);
        connect(m_frame, &toolkit::WindowFrame::changed, this, &TFormPelvarin05::fitFrame);
    }
    fitFrame();
    // The focus and its scrolling into view are set at the first show only, not when the window
    // comes back from being hidden.
    if (m_shown)
        return;
    m_shown = true;
    if (!QApplication::focusWidget())
        ButtonNew->setFocus(Qt::ActiveWindowFocusReason);
    // The first focus is in view, also where the sheet is larger than the window.
    m_focusInView->showFocusOf(this);
}

void TFormPelvarin05::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the window is visible, showEvent does the fitting instead.
    if (isVisible())
        fitFrame();
}

void TFormPelvarin05::fitFrame()
{
    // A start request (maximised, minimised) changes the state, not the
    // layout: the outer size is fitted in the normal state only.
    if (m_frameFitted || !m_frame
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Where the window system has not reported a frame (yet), the outer size
    // is the client size.
    const QMargins frame = m_frame->margins();
    // Returned without marking the fit done, so a later frame change can still fit the window.
    if (frame.isNull())
        return;
    // The fit happens once; frame changes after it leave the size as the user has it.
    m_frameFitted = true;
    // The layout's position is that of the frame too; the client area lies
    // inside it.
    const QRect outer = outerPlace();
    // Example: the outer rectangle (0, 1, 1036 x 767) with margins 4, 30, 4, 4 puts the client
    // area at (4, 31), sized 1028 x 733.
    setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), outer.size().shrunkBy(frame)));
    // The viewport changed with the frame: the first focus stays in view.
    m_focusInView->showFocusOf(this);
}
