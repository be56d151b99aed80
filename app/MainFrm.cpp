/*
 * Builds the main window: a picture strip along the bottom with arrow buttons and a thin listing
 * progress line, a tool bar on the right, and the board area filling the rest, into which the
 * drawing surface PWImage is placed. The constructor creates the panels and then calls FormCreate.
 * FormCreate loads the settings, makes the buttons and the board, wires the mirror window and
 * enters the white board. FormDestroy, run at most once because of m_created, saves the settings
 * and frees what FormCreate made. Strokes move between PWImage and either WBrdRecArray or the
 * shown picture's record, as isWBrd and PictureIndex choose. File actions run through RunGuarded,
 * which shows failures as messages.
 */
#include "app/MainFrm.h"

#include "app/PictureLister.h"
#include "app/SaveNotice.h"

#include "mirror/ViewFrm.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "settings/Settings.h"
#include "tiles/MetroButton.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {
// Pixel sizes of the bottom strip and the right tool bar; DoLayout uses zero for both when the
// tool bar is hidden.
constexpr int StripHeight = 100;
constexpr int ToolBarWidth = 140;

QIcon ArrowIcon(const char *name) { return QIcon(QPixmap::fromImage(ResourceImage(QString::fromLatin1(name)))); }
} // namespace

TWBDMainFrm::TWBDMainFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("TOVAREK W"));
    setWindowIcon(QIcon(QPixmap::fromImage(ResourceImage(QStringLiteral("ICON")))));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    resize(1024, 728);

    PicturePanel = new Panel(this, 0xFF000000);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    Button1 = new QPushButton(PicturePanel);
    // Both arrows share Button1Click, which is handed the clicked button; the Tag property tells
    // them apart, -1 on the left arrow and 1 on the right.
    Button1->setProperty("Tag", -1);
    Button1->setIcon(ArrowIcon("ARROW_L"));
    Button1->setIconSize(QSize(13, 20));
    Button1->setFocusPolicy(Qt::NoFocus);
    Button2 = new QPushButton(PicturePanel);
    Button2->setProperty("Tag", 1);
    Button2->setIcon(ArrowIcon("ARROW_R"));
    Button2->setIconSize(QSize(13, 20));
    Button2->setFocusPolicy(Qt::NoFocus);
    // Names for assistive technology, which sees only arrows here.
    Button1->setAccessibleName(tr("Previous pictures"));
    Button2->setAccessibleName(tr("Next pictures"));
    PicturePanel->setAccessibleName(tr("Pictures"));

    MenuPanel = new Panel(this, 0xFF1F1F1F);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setAccessibleName(tr("Tool bar"));
    MenuRectangle = new Panel(MenuPanel, 0xFF000000);
    MenuRectangle->setObjectName(QStringLiteral("MenuRectangle"));
    RectangleBG = new Panel(this, 0);
    RectangleBG->setCursor(Qt::BlankCursor);
    // A thin line along the top of the strip, above its tiles, while a
    // folder's thumbnails are made; it keeps nothing from being clicked.
    ProgressBar1 = new QProgressBar(PicturePanel);
    ProgressBar1->setObjectName(QStringLiteral("ListingProgress"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    // Clicks pass through the line to the tiles under it.
    ProgressBar1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar { background-color: #333333; border: none; }"
                                               " QProgressBar::chunk { background-color: #8CBF26; }"));
    ProgressBar1->setAccessibleName(tr("Thumbnails made"));
    ProgressBar1->hide();

    PicturePanel->OnResize = [this](QObject *) { PicturePanelResize(); };
    MenuPanel->OnResize = [this](QObject *) { MenuPanelResize(); };
    MenuRectangle->OnClick = [this](QObject *) { MenuRectangleClick(); };
    MenuRectangle->OnPaint = [this](QObject *, QPainter &p, const QRect &r) { MenuRectanglePaint(p, r); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });
    m_saveNotice = new SaveNotice(this);
    m_lister = new PictureLister(this);
    connect(m_lister, &PictureLister::ThumbnailReady, this, &TWBDMainFrm::PictureThumbnailReady);
    connect(m_lister, &PictureLister::Finished, this, &TWBDMainFrm::ListingEnd);

    // FormCreate runs last, because its layout and button creation need every panel above to
    // exist.
    FormCreate();
}

// FormDestroy's m_created check keeps this from repeating work already done.
TWBDMainFrm::~TWBDMainFrm() { FormDestroy(); }

void TWBDMainFrm::FormCreate()
{
    isWorking = true;
    isFuMode = false;
    CrSetup = -1;
    PictureIndex = -1;
    PictureCount = 0;
    LoadSettings();
    WBrdRecArray.RecInit();
    // PWImage does not exist yet, so this pass skips it; the second DoLayout below sizes it to
    // RectangleBG.
    DoLayout();
    PictureButtonCreate();
    MenuButtonCreate();

    PWImage = new TPWImage(RectangleBG);
    PenIndex = 0;
    PWImage->SetCrPen(GetStartPen(PenIndex));
    // PrPen keeps the pen chosen at start-up.
    PrPen = PWImage->CrPen();
    ApplyBoardSettings();
    ConnectMirror();
    // Each change of a history goes to the store as it happens.
    connect(PWImage, &TPWImage::HistoryChanged, this, &TWBDMainFrm::KeepBoardStrokes);
    m_created = true;
    DoLayout();

    WBrdEnter();
    PWImage->PWResize();

    // The application's idle notification keeps the mirror's cursor in step.
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (PWImage)
                PWImage->ViewFrmOnIdle();
        });
    LastFile.clear();
    isWorking = false;
}

void TWBDMainFrm::ApplyBoardSettings()
{
    const SettingsModel &s = Settings();
    TRenderStyle style;
    style.Smoothing = s.isSmoothing;
    style.NumberFont = s.NumFont;
    PWImage->SetRenderStyle(style);
    PWImage->SetWordFont(s.BkFont);
    PWImage->SetScreenPenWidth(s.isScreenPenWidth);
    PWImage->SetReplayPace(s.ReplayStrokeMs);
    PWImage->SetPressureOn(s.isPressure);
    ApplyOrderCheck();
    // A stylus's eraser end erases as the tool bar's eraser does.
    for (int i = 0; i < s.MenuCount && i < int(s.MenuItems.size()); ++i)
        if (s.MenuItems[size_t(i)].PenType == pwEr) {
            PWImage->SetEraserPen(s.MenuItems[size_t(i)]);
            break;
        }
}

void TWBDMainFrm::ConnectMirror()
{
    // Without a mirror window, nothing is connected and the board runs alone.
    if (!ViewFrm)
        return;
    // The mirror repeats what the board announces; the board knows nothing of it.
    connect(PWImage, &TPWImage::ViewChanged, ViewFrm,
            [this] { ViewFrm->ShowPicture(PWImage->ViewBitmap(), PWImage->ViewRect(), PWImage->PictureOpaque()); });
    connect(PWImage, &TPWImage::ViewCursorChanged, ViewFrm, &TViewFrm::ShowCursor);
    connect(PWImage, &TPWImage::ViewCursorMoved, ViewFrm, &TViewFrm::MoveCursor);
    ViewFrm->OnViewResize = [this](QObject *) { PWImage->ViewResize(ViewFrm->Image->size()); };
}

void TWBDMainFrm::DoViewFrmShowMaximize()
{
    ViewFrmShowMaximize(this);
    if (!ViewFrm)
        return;
    // A hidden mirror gets an empty size.
    PWImage->ViewResize(ViewFrm->isVisible() ? ViewFrm->Image->size() : QSize());
    PWImage->ViewCursorUpdate();
    PWImage->ViewFrmUpdate();
}

void TWBDMainFrm::FormDestroy()
{
    // m_created is cleared at once, so a second call from the destructor does nothing.
    if (!m_created)
        return;
    m_created = false;
    // The mirror's resize callback is cleared first, so it cannot reach PWImage once PWImage is
    // deleted below.
    if (ViewFrm)
        ViewFrm->OnViewResize = nullptr;
    // The settings could not be kept: the user is told, and the program still ends.
    RunGuarded([] { SaveSettings(); });
    PictureButtonFree();
    MenuButtonFree();
    delete PWImage;
    PWImage = nullptr;
}

void TWBDMainFrm::OpenCommandLine(const QStringList &arguments)
{
    // Only a single argument that names an ordinary file is opened; anything else opens nothing.
    if (arguments.size() == 1 && IsOrdinaryFile(arguments[0]))
        // Absolute from here on: Qt's own way of making it so loses the bytes
        // of a name that is not UTF-8.
        RunGuarded([&] { ImageOpen(AbsoluteFileName(arguments[0])); });
}

void TWBDMainFrm::OpenHandedOver(const QStringList &arguments)
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // While a modal dialog is up or the window is busy, the request is tried again every 250 ms;
    // the arguments are captured by value for the retry.
    if (QApplication::activeModalWidget() || IsBusy()) {
        QTimer::singleShot(250, this, [this, arguments] { OpenHandedOver(arguments); });
        return;
    }
    OpenCommandLine(arguments);
}

void TWBDMainFrm::RunGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FileError &e) {
        ShowError(e.message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void TWBDMainFrm::closeEvent(QCloseEvent *e)
{
    // A page render that is running may take the close event itself; its result ends the handling
    // here.
    if (StopPageRender(e))
        return;
    // A close during an export is remembered and refused for now, so the export is not cut off.
    if (m_exporting) {
        m_closeAfterExport = true;
        e->ignore();
        return;
    }
    // A listing still running stops handing out thumbnails; its workers
    // finish the picture each is reading and nothing waits for the rest.
    m_lister->Cancel();
    QWidget::closeEvent(e);
}

void TWBDMainFrm::DoLayout()
{
    // Worked through at 1024x728 with the tool bar shown: the strip sits at y 628, 100 high; the
    // tool bar sits at x 884, 140 wide and 628 high; the board gets 884x628.
    const int W = width(), H = height();
    const int ph = m_toolBarShown ? StripHeight : 0;
    const int mw = m_toolBarShown ? ToolBarWidth : 0;
    PicturePanel->setGeometry(0, H - ph, W, ph);
    Button1->setGeometry(0, 0, 20, ph);
    Button2->setGeometry(W - 20, 0, 20, ph);
    MenuPanel->setGeometry(W - mw, 0, mw, H - ph);
    MenuRectangle->setGeometry(0, 0, mw, 30);
    RectangleBG->setGeometry(0, 0, W - mw, H - ph);
    // The line runs between the two 20-pixel arrows, 4 pixels high; qMax keeps its width from
    // going negative when the window is narrower than 40 pixels.
    ProgressBar1->setGeometry(20, 0, qMax(0, W - 40), 4);
    if (PWImage)
        PWImage->setGeometry(0, 0, RectangleBG->width(), RectangleBG->height());
}

void TWBDMainFrm::resizeEvent(QResizeEvent *) { DoLayout(); }

// ---- white board ---------------------------------------------------------------

QImage TWBDMainFrm::WBrdBitmapMake()
{
    // The primary screen's size: the white board fills it when fitted.
    QSize size(1024, 768);
    // Without a primary screen, the board stays 1024x768.
    if (QScreen *s = QGuiApplication::primaryScreen())
        size = s->size();
    const SettingsModel &st = Settings();
    // Both sides are at least 1, so the image is never null.
    QImage b(qMax(size.width(), 1), qMax(size.height(), 1), BitmapFormat);
    BitmapClear(b, st.FillColor);
    QPainter p(&b);
    // Grid lines are one pixel wide and sit on whole pixels, crisp at any fill colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(st.DrawColor), 1));
    p.setOpacity(0.9);
    if (st.LineWidth > 0)
        for (qint64 x = st.LineWidth; x < b.width(); x += st.LineWidth)
            p.drawLine(QPointF(x, 0), QPointF(x, b.height()));
    if (st.LineHeight > 0)
        for (qint64 y = st.LineHeight; y < b.height(); y += st.LineHeight)
            p.drawLine(QPointF(0, y), QPointF(b.width(), y));
    return b;
}

void TWBDMainFrm::WBrdEnter()
{
    // Kept strokes are loaded into WBrdRecArray before the board takes that array.
    LoadKeptBoardStrokes();
    const QImage b = WBrdBitmapMake();
    PWImage->SrcBitmapRecPictSet(b, WBrdRecArray);
    PWImage->ZoomPosSet(this);
    isWBrd = true;
}

void TWBDMainFrm::WBrdLeave()
{
    // Strokes go back into WBrdRecArray, so the next WBrdEnter replays them.
    RecCopy(PWImage->PWRecArray(), WBrdRecArray);
    isWBrd = false;
}

void TWBDMainFrm::WBrdShow()
{
    // Nothing happens while PictureIndex is -1.
    if (PictureIndex == -1)
        return;
    StoreBoardStrokes();
    WBrdEnter();
}

void TWBDMainFrm::StoreBoardStrokes()
{
    // An index outside the list stores nothing, so no picture's record gets the board's strokes.
    if (isWBrd)
        WBrdLeave();
    else if (PictureIndex >= 0 && PictureIndex < PictureFiles.Files.size())
        RecCopy(PWImage->PWRecArray(), PictureFiles.Files[PictureIndex].PWRecArray);
}
