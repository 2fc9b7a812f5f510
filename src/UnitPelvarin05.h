#pragma once

// The worksheet window: the one window of the program, which is at the same
// time the sheet that gets printed.

#include "catalogue/CatalogueTable.h"
#include "generation/RandomGenerator.h"
#include "generation/SheetReport.h"
#include "toolkit/BaseFolder.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;

namespace toolkit {
class ComponentRegistry;
class CountField;
class FocusInView;
class ItemPicture;
class KeyboardNavigator;
class KindSelector;
class PrinterSetupDialog;
class SaveDialog;
class SheetButton;
class SheetGroupBox;
class SheetLabel;
class SheetPanel;
class WindowFrame;
} // namespace toolkit

// Placement values set at start-up and the item number generation maintains.
extern int ItemGap;
extern int EdgeMargin;
extern int ItemCounter;

class TFormPelvarin05 : public QWidget {
    Q_OBJECT
public:
    // Builds the window from its layout and runs the start-up sequence
    // (FormCreate); a failure there is shown in the failure report and the
    // window is built all the same. The window is not shown yet. Its
    // operations read the data folder 買う物 in the folder base: the current
    // directory of each access unless another folder is given.
    explicit TFormPelvarin05(toolkit::BaseFolder base = toolkit::BaseFolder());
    ~TFormPelvarin05() override;

    // Components, in the order of the layout.
    toolkit::PrinterSetupDialog *PrinterSetupDialog1 = nullptr;
    toolkit::SheetPanel *PanelButtons = nullptr;
    toolkit::SheetButton *ButtonPrinterSetup = nullptr;
    toolkit::SheetButton *ButtonPrintOut = nullptr;
    toolkit::SheetButton *ButtonNew = nullptr;
    toolkit::SheetButton *ButtonStart = nullptr;
    toolkit::SheetLabel *LabelMondai = nullptr;
    toolkit::SheetLabel *LabelHyoudai = nullptr;
    toolkit::SheetLabel *LabelGappiNamae = nullptr;
    toolkit::SheetLabel *LabelHurigana = nullptr;
    toolkit::SheetLabel *LabelProjectName = nullptr;
    toolkit::SheetPanel *PanelMondai1 = nullptr;
    toolkit::SheetGroupBox *GroupBoxHarauOkane1 = nullptr;
    toolkit::SheetLabel *LabelHarauOkane1 = nullptr;
    toolkit::SheetGroupBox *GroupBoxKaumono1 = nullptr;
    toolkit::SaveDialog *SaveDialogCSVSaveAs = nullptr;
    toolkit::SheetGroupBox *GroupBoxStart = nullptr;
    toolkit::SheetGroupBox *GroupBoxStartKauMono = nullptr;
    toolkit::KindSelector *ComboBoxKauMonoShurui = nullptr;
    toolkit::SheetLabel *LabelStartKauMonoShurui = nullptr;
    toolkit::CountField *SpinEditKazuMin = nullptr;
    toolkit::CountField *SpinEditKazuMax = nullptr;
    toolkit::SheetLabel *LabelStartKauMonoKazu = nullptr;
    toolkit::SheetButton *ButtonGroupBoxStartClose = nullptr;
    toolkit::SheetPanel *PanelMondai2 = nullptr;
    toolkit::SheetGroupBox *GroupBoxHarauOkane2 = nullptr;
    toolkit::SheetLabel *LabelHarauOkane2 = nullptr;
    toolkit::SheetGroupBox *GroupBoxKaumono2 = nullptr;
    toolkit::SheetPanel *PanelMondai3 = nullptr;
    toolkit::SheetGroupBox *GroupBoxHarauOkane3 = nullptr;
    toolkit::SheetLabel *LabelHarauOkane3 = nullptr;
    toolkit::SheetGroupBox *GroupBoxKaumono3 = nullptr;
    toolkit::SheetPanel *PanelMondai4 = nullptr;
    toolkit::SheetGroupBox *GroupBoxHarauOkane4 = nullptr;
    toolkit::SheetLabel *LabelHarauOkane4 = nullptr;
    toolkit::SheetGroupBox *GroupBoxKaumono4 = nullptr;
    // The catalogue table: a plain table of the window, never shown.
    catalogue::CatalogueTable StringGridKauMono;
    toolkit::SheetPanel *PanelTest = nullptr;
    toolkit::SheetButton *ButtonCSVFileSelect = nullptr;
    toolkit::SheetButton *ButtonCSVFileSaveAs = nullptr;
    toolkit::SheetButton *ButtonComponentCreate = nullptr;
    toolkit::SheetButton *ButtonComponentDelete = nullptr;
    toolkit::SheetButton *ButtonRandomSelect = nullptr;
    toolkit::SheetButton *ButtonKauMonoShuruiYomikomi = nullptr;

    // Operations. Each takes the component that caused it and ignores it; a
    // failure raises the failure's exception, which the event that started the
    // operation shows in the failure report.
    void FormCreate(QObject *Sender);
    void Renew(QObject *Sender);
    void ComponentDelete(QObject *Sender);
    void ComponentCreate(QObject *Sender);
    void KauMonoShuruiYomikomi(QObject *Sender);
    void CSVFileSelect(QObject *Sender);
    void CSVFileSave(QObject *Sender);
    void ButtonPrintOutClick(QObject *Sender);
    void ButtonPrinterSetupClick(QObject *Sender);
    void ButtonStartClick(QObject *Sender);
    void ButtonGroupBoxStartCloseClick(QObject *Sender);
    void ComboBoxKauMonoShuruiChange(QObject *Sender);
    void SpinEditKazuMinChange(QObject *Sender);
    void SpinEditKazuMaxChange(QObject *Sender);

    // The control owned by the window that bears the name, compared without
    // regard to ASCII letter case; nullptr when there is none.
    QObject *FindComponent(const QString &name) const;

    // The item box of problem row p (1 to 4).
    toolkit::SheetGroupBox *itemBox(int p) const;
    // The kind: the kind selector's text as code page 932 bytes, those of the
    // kinds-file line when the text was chosen from the list.
    std::string kind() const;
    // The count range (lower, upper), each end limited to 1 to 5.
    int countLower() const;
    int countUpper() const;
    // The visible client area (the scroll area's viewport).
    QWidget *clientArea() const;
    // The sheet image's size: the client area's, grown in each direction to
    // the extent of the controls shown at start (1018 x 732 at 96 dots per
    // inch) where the client area is smaller.
    QSize sheetImageSize() const;
    // The sheet image: the sheet drawn from its own top-left corner whatever
    // the scroll position, at sheetImageSize(), on white, as its controls
    // draw themselves; hidden controls and all they contain are left out, and
    // scroll bars are never part of it. Null when no raster of that size can
    // be made.
    QImage sheetImage() const;
    // The folder that holds the data folder the operations read.
    const toolkit::BaseFolder &baseFolder() const { return m_baseFolder; }
    // Takes the folder that holds the data folder the operations read from
    // now on. Loads and renews nothing.
    void setBaseFolder(toolkit::BaseFolder base) { m_baseFolder = std::move(base); }
    // What the latest run of ComponentCreate drew, as far as it came: its
    // items in the order drawn, with rectangles in the sheet's coordinates
    // (those of the sheet image), and how it ended.
    const generation::SheetReport &generationReport() const { return m_report; }
    // The layout's scale: the measured character height of the window font
    // (12 at 96 dots per inch).
    int textHeight() const { return m_textHeight; }
    // A rectangle given for 96 dots per inch, in a control's parent's
    // coordinates, scaled with the layout: left and top scaled by
    // textHeight() / 12, width and height taken from the scaled far edges,
    // each rounded to the nearest whole number, halves away from zero.
    QRect layoutRect(int left, int top, int width, int height) const;
    // The window's outer rectangle, frame and caption bar included, on the
    // screen: the layout's 1036 x 767 at 0, 1 where the screen's work area
    // (the screen less its panels) holds it there; else at the work area's
    // top-left + (0, 1), no larger than the layout's size and the work area
    // below that offset.
    QRect outerPlace() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void wireEvents();
    // Once the window system reports the frame of the window in its normal
    // state, sizes and places the window so that frame and caption bar
    // included it has the layout's outer size and position: before the window
    // first appears where the frame is known by then. Done once; a window
    // started maximised or minimised gets it when it is first restored.
    void fitFrame();
    // Places a control by its layout geometry, scaled to the screen's density.
    void place(QWidget *control, int left, int top, int width, int height) const;
    QFont windowFont() const;
    QFont ownFont(int pixelHeight, bool underline = false) const;
    void registerName(QObject *control, const QString &name);
    // Runs the operation, guarded, on every click of the button.
    void connectGuarded(toolkit::SheetButton *button, void (TFormPelvarin05::*operation)(QObject *));

    toolkit::ComponentRegistry *m_registry;
    QScrollArea *m_client = nullptr;
    QWidget *m_sheet = nullptr;
    toolkit::KeyboardNavigator *m_navigator = nullptr;
    toolkit::WindowFrame *m_frame = nullptr;
    toolkit::FocusInView *m_focusInView = nullptr;
    generation::RandomGenerator m_random;
    toolkit::BaseFolder m_baseFolder;
    generation::SheetReport m_report;
    int m_windowFontHeight = 12;
    int m_textHeight = 12;
    bool m_frameFitted = false;
    bool m_shown = false;
};

extern TFormPelvarin05 *FormPelvarin05;
