// The "File" and "Detailed" tabs of the setup dialog: the default format and
// folder, the switches, the white board's colours and grid with their
// preview, the pen-order fonts and the picture limit.
#include "setup/SetupDlg.h"

#include "platform/ImageControl.h"
#include "settings/SettingsUi.h"
#include "setup/ColorEditor.h"
#include "setup/SetupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace SetupControls;

// ---- "File" -------------------------------------------------------------------------

void TSetupDlg::CreateFileTab()
{
    // The five captions are marked with QT_TR_NOOP so they are collected for translation, and are
    // translated only when each button is built in the loop below.
    GroupBox2 = new QGroupBox(tr("Default Image Format"), TabItem3);
    GroupBox2->setGeometry(12, 12, 225, 293);
    static const char *const formats[5]
        = {QT_TR_NOOP("JPEG Format"), QT_TR_NOOP("PNG Format"), QT_TR_NOOP("BMP Format"), QT_TR_NOOP("TGA Format"),
           QT_TR_NOOP("PSD (Pen Layer)")};
    for (int i = 0; i < 5; ++i) {
        auto *rb = new QRadioButton(tr(formats[i]), GroupBox2);
        rb->setObjectName(QStringLiteral("DefaultImageIndex%1").arg(i + 1));
        // Tags run from 1 to 5, not 0 to 4, because ShowImageType compares them with
        // ImageTypeDefault and DefaultImageIndexXChange stores them as they are. For example, the
        // PNG button (i = 1) carries Tag 2.
        rb->setProperty("Tag", i + 1);
        SetPixelFont(rb, 16);
        rb->setGeometry(10, 28 + 55 * i, 205, 30);
        // toggled fires for the button going off as well as for the one coming on. Only the one
        // coming on forwards, so one choice writes the setting once.
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                DefaultImageIndexXChange(rb);
        });
        DefaultImageIndex[size_t(i)] = rb;
    }

    // The quality is kept and shown to no one: its group stays hidden.
    GroupBox3 = new QGroupBox(tr("JPEG Quarity"), TabItem3);
    GroupBox3->setGeometry(240, 12, 225, 89);
    GroupBox3->setVisible(false);
    // This box still receives the stored quality in ShowFileTab, so the value round-trips even
    // though nobody sees it.
    ImageJPEGQUalitySP = NewSpinBox(GroupBox3, QRect(37, 32, 150, 40), 0, 100, 1, 20);

    // How long Replay takes over each stroke.
    ReplayGroup = new QGroupBox(tr("Replay"), TabItem3);
    ReplayGroup->setGeometry(240, 112, 225, 89);
    ReplayPaceSB = NewSpinBox(ReplayGroup, QRect(12, 32, 201, 40), 100, 5000, 100, 20);
    ReplayPaceSB->setSuffix(tr(" ms a stroke"));
    // Every change goes straight into ReplayStrokeMs. ShowFileTab blocks this box's signals, so
    // filling it from the settings does not write back.
    connect(ReplayPaceSB, &QSpinBox::valueChanged, this, [](int ms) { Settings().ReplayStrokeMs = ms; });

    GroupBox5 = new QGroupBox(tr("Default Image Folder"), TabItem3);
    GroupBox5->setGeometry(12, 312, 449, 73);
    ImagePathEdit = new QLineEdit(GroupBox5);
    ImagePathEdit->setGeometry(8, 20, 341, 40);
    SetPixelFont(ImagePathEdit, 16);
    Button1 = NewButton(GroupBox5, tr("Browse"), QRect(356, 20, 85, 40));
    SetPixelFont(Button1, 16);
    // Button1Click starts the folder browser from whatever the edit currently holds.
    connect(Button1, &QPushButton::clicked, this, &TSetupDlg::Button1Click);
}

void TSetupDlg::ShowImageType()
{
    const int v = Settings().ImageTypeDefault;
    // Each button is checked exactly when its Tag equals the stored value. Signals are blocked, so
    // toggling here never reaches DefaultImageIndexXChange and showing never rewrites the setting.
    for (QRadioButton *rb : DefaultImageIndex) {
        const QSignalBlocker b(rb);
        // Exclusive buttons cannot all be off; a value outside 1 to 5 checks none.
        rb->setAutoExclusive(false);
        rb->setChecked(SenderTag(rb) == v);
        rb->setAutoExclusive(true);
    }
}

void TSetupDlg::ShowFileTab()
{
    ShowImageType();
    const SettingsModel &s = Settings();
    // Without these blockers the setters below would run the change handlers, and the replay
    // lambda would write ReplayStrokeMs back.
    const QSignalBlocker b1(ImageJPEGQUalitySP), b2(ImagePathEdit), b3(ReplayPaceSB);
    ImageJPEGQUalitySP->setValue(s.ImageJPEGQuality);
    ReplayPaceSB->setValue(s.ReplayStrokeMs);
    ImagePathEdit->setText(s.ImagePathDefault);
}

void TSetupDlg::DefaultImageIndexXChange(QObject *sender)
{
    // A sender whose tag falls outside 1 to 5 leaves ImageTypeDefault as it was.
    const int t = SenderTag(sender);
    if (t >= 1 && t <= 5)
        Settings().ImageTypeDefault = t;
}

void TSetupDlg::Button1Click()
{
    QString folder = ImagePathEdit->text();
    // When BrowseFolder returns false the edit keeps its old text. Otherwise the chosen folder
    // gets a trailing slash: a chosen /home/pics becomes /home/pics/.
    if (!BrowseFolder(tr("Default Image Folder"), folder, this))
        return;
    // A root already ends with its separator.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ImagePathEdit->setText(folder);
}

// ---- "Detailed" ---------------------------------------------------------------------

void TSetupDlg::CreateDetailedTab()
{
    PenSmoothing = new QCheckBox(tr("Pen Smoothing"), TabItem4);
    PenSmoothing->move(332, 20);
    connect(PenSmoothing, &QCheckBox::toggled, this, &TSetupDlg::PenSmoothingChange);
    MaximizeStartup = new QCheckBox(tr("Maximize at Starup"), TabItem4);
    MaximizeStartup->move(332, 56);
    FitWidths({PenSmoothing, MaximizeStartup}, 135);
    connect(MaximizeStartup, &QCheckBox::toggled, this, &TSetupDlg::MaximizeStartupChange);

    GroupBox1 = new QGroupBox(tr("White Board"), TabItem4);
    GroupBox1->setGeometry(12, 16, 317, 365);
    // The two radio buttons choose which white-board colour the single ColorEditor edits.
    // SelectWBrdColor maps Tag 0 to FillColor (the background) and Tag 1 to DrawColor (the lines).
    WBrdColor0 = new QRadioButton(tr("Background Color"), GroupBox1);
    WBrdColor0->setProperty("Tag", 0);
    WBrdColor0->move(8, 20);
    WBrdColor1 = new QRadioButton(tr("Line Color"), GroupBox1);
    WBrdColor1->setProperty("Tag", 1);
    WBrdColor1->move(8, 56);
    FitWidths({WBrdColor0, WBrdColor1}, 122);
    for (QRadioButton *rb : {WBrdColor0, WBrdColor1})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                WBrdColorXClick(rb);
        });

    // One editor serves both colours. WBrdColorIndex decides which setting its changes are written
    // to.
    WBrdColor = new ColorEditor(GroupBox1);
    WBrdColor->SetAccessibleName(tr("White board color"));
    WBrdColor->move(132, 16);
    connect(WBrdColor, &ColorEditor::QDChange, this, &TSetupDlg::WBrdColorQDChange);
    connect(WBrdColor, &ColorEditor::BtnClick, this, &TSetupDlg::WBrdColorBtnClick);

    Label3 = NewLabel(GroupBox1, tr("Horizontal Grid"), 16, 140);
    // This box writes LineWidth, which WBrdImagePaint uses as the step between vertical lines. A
    // value of 0 draws none.
    WBrdWSB = NewSpinBox(GroupBox1, QRect(16, 160, 100, 22), 0, 80, 10);
    connect(WBrdWSB, &QSpinBox::valueChanged, this, &TSetupDlg::WBrdWSBChange);
    Label2 = NewLabel(GroupBox1, tr("Vertical Grid"), 16, 192);
    // This box writes LineHeight, the step between the preview's horizontal lines.
    WBrdHSB = NewSpinBox(GroupBox1, QRect(16, 212, 100, 22), 0, 80, 10);
    Label3->setBuddy(WBrdWSB);
    Label2->setBuddy(WBrdHSB);
    connect(WBrdHSB, &QSpinBox::valueChanged, this, &TSetupDlg::WBrdHSBChange);

    // The frame is one pixel larger than the image on every side (11,247,295,103 around
    // 12,248,293,101), so its border shows around the preview.
    auto *previewFrame = new QFrame(GroupBox1);
    previewFrame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid palette(mid); }"));
    previewFrame->setGeometry(11, 247, 295, 103);
    WBrdImage = new ImageControl(GroupBox1);
    WBrdImage->setGeometry(12, 248, 293, 101);
    // The preview repaints from Settings each time it draws, so every colour or grid handler only
    // needs to call update().
    WBrdImage->OnPaint = [this](QPainter &canvas, const QRect &r) { WBrdImagePaint(canvas, QRectF(r)); };

    Label4 = NewLabel(TabItem4, tr("Pen Order Number Font"), 333, 89);
    ComboBox2 = NewComboBox(TabItem4, QRect(332, 108, 133, 38));
    Label5 = NewLabel(TabItem4, tr("Pen Order BkImage Font"), 333, 157);
    ComboBox3 = NewComboBox(TabItem4, QRect(332, 176, 133, 38));
    // Both pen-order combo boxes get the same font list and item height.
    for (QComboBox *cb : {ComboBox2, ComboBox3}) {
        FillFontComboBox(cb);
        SetItemHeight(cb, 36);
    }

    Label6 = NewLabel(TabItem4, tr("Image List Max Count"), 331, 225);
    FitWidths({Label4, Label5, Label6}, 134);
    MaxPictCountSB = NewSpinBox(TabItem4, QRect(331, 243, 134, 38), 0, 0, 5, 20);
    Label4->setBuddy(ComboBox2);
    Label5->setBuddy(ComboBox3);
    Label6->setBuddy(MaxPictCountSB);
    // The maximum first, so that the minimum never exceeds it.
    MaxPictCountSB->setMaximum(300);
    MaxPictCountSB->setMinimum(50);

    // The switches are laid out from y 284, just under the picture-limit box, which ends at 281.
    CreateDetailedSwitches();
}

// The switches under the picture limit, added after the tab's first controls.
void TSetupDlg::CreateDetailedSwitches()
{
    ScreenPenWidth = new QCheckBox(tr("Pen width as seen on the screen"), TabItem4);
    connect(ScreenPenWidth, &QCheckBox::toggled, this, &TSetupDlg::ScreenPenWidthChange);
    ShareThumbnails = new QCheckBox(tr("Share thumbnails"), TabItem4);
    ShareThumbnails->setToolTip(tr("Keep the picture list's thumbnails where file managers find them, and use theirs"));
    connect(ShareThumbnails, &QCheckBox::toggled, this, &TSetupDlg::ShareThumbnailsChange);
    KeepStrokes = new QCheckBox(tr("Keep strokes after closing"), TabItem4);
    connect(KeepStrokes, &QCheckBox::toggled, this, &TSetupDlg::KeepStrokesChange);
    ForgetStrokes = new QPushButton(tr("Forget kept strokes"), TabItem4);
    connect(ForgetStrokes, &QPushButton::clicked, this, [this] {
        // OnForgetStrokes may be empty; the button then does nothing.
        if (OnForgetStrokes)
            OnForgetStrokes();
    });
    // In the dialog's own font, on as many lines as each caption needs,
    // one under the other below the picture limit and down to the page's foot.
    constexpr int left = 332, width = 137, top = 284, foot = 389;
    // y advances by each box's height after wrapping, so a caption that wraps onto two lines
    // pushes the boxes below it down.
    int y = top;
    for (QCheckBox *box : {ScreenPenWidth, ShareThumbnails, KeepStrokes}) {
        WrapCheckBox(box, width);
        box->move(left, y);
        y += box->height();
    }
    // Worked example: three 20-pixel boxes end at y 344, 389 - 344 - 2 = 43 clamps to 28, and the
    // button spans 361 to 389. Three 30-pixel boxes end at 374, and 13 clamps to 22.
    const int buttonHeight = std::clamp(foot - y - 2, 22, 28);
    ForgetStrokes->setGeometry(left, foot - buttonHeight, width - 2, buttonHeight);
}

void TSetupDlg::ShowDetailedTab()
{
    // Showing the tab always resets the colour choice to the background colour.
    SelectWBrdColor(0);
    ShowWBrdGrid();
    // The lookup tries an exact, case-sensitive match first and then a case-insensitive one. If
    // neither finds the family, index -1 leaves the combo box with no selection.
    const auto selectFont = [](QComboBox *cb, const QString &family) {
        const QSignalBlocker b(cb);
        int i = cb->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0)
            i = cb->findText(family, Qt::MatchFixedString);
        cb->setCurrentIndex(i);
    };
    const SettingsModel &s = Settings();
    // Pressure and CheckStrokeOrder live on the Pen Setup tab but are filled here too, so they are
    // blocked along with this tab's own controls.
    const QSignalBlocker b1(PenSmoothing), b2(MaximizeStartup), b3(MaxPictCountSB), b4(ScreenPenWidth), b5(KeepStrokes),
        b6(ShareThumbnails), b7(Pressure), b8(CheckStrokeOrder);
    PenSmoothing->setChecked(s.isSmoothing);
    ScreenPenWidth->setChecked(s.isScreenPenWidth);
    KeepStrokes->setChecked(s.isKeepStrokes);
    ShareThumbnails->setChecked(s.isShareThumbnails);
    Pressure->setChecked(s.isPressure);
    CheckStrokeOrder->setChecked(s.isCheckStrokeOrder);
    selectFont(ComboBox2, s.NumFont);
    selectFont(ComboBox3, s.BkFont);
    MaximizeStartup->setChecked(s.isMaximized);
    // A stored count outside the box's range is shown clamped by QSpinBox.
    MaxPictCountSB->setValue(s.MaxPictureCount);
}

// These handlers copy a box's state into its flag. They run only on user toggles, because every
// Show function blocks the boxes' signals while filling them.
void TSetupDlg::PenSmoothingChange() { Settings().isSmoothing = PenSmoothing->isChecked(); }

void TSetupDlg::MaximizeStartupChange() { Settings().isMaximized = MaximizeStartup->isChecked(); }

void TSetupDlg::ScreenPenWidthChange() { Settings().isScreenPenWidth = ScreenPenWidth->isChecked(); }

void TSetupDlg::KeepStrokesChange() { Settings().isKeepStrokes = KeepStrokes->isChecked(); }

void TSetupDlg::ShareThumbnailsChange() { Settings().isShareThumbnails = ShareThumbnails->isChecked(); }

void TSetupDlg::PressureChange() { Settings().isPressure = Pressure->isChecked(); }

void TSetupDlg::SelectWBrdColor(int index)
{
    // WBrdColorIndex is set before anything else so that editor changes made from now on go to the
    // matching setting.
    WBrdColorIndex = index;
    {
        // The radio buttons are set with signals blocked, so calling this from their own toggle
        // handler does not re-enter it.
        const QSignalBlocker b0(WBrdColor0), b1(WBrdColor1);
        WBrdColor0->setChecked(index == 0);
        WBrdColor1->setChecked(index == 1);
    }
    const SettingsModel &s = Settings();
    // Index 0 shows FillColor, and any other index shows DrawColor, matching the write side in the
    // two colour handlers.
    const TAlphaColor c = index != 0 ? s.DrawColor : s.FillColor;
    WBrdColor->ShowColor(c);
}

void TSetupDlg::WBrdColorXClick(QObject *sender)
{
    SelectWBrdColor(SenderTag(sender));
    // Selecting only changes which colour is edited; the repaint keeps the preview in step with
    // the settings.
    WBrdImage->update();
}

void TSetupDlg::WBrdColorQDChange()
{
    const TAlphaColor c = WBrdColor->Color();
    (WBrdColorIndex != 0 ? Settings().DrawColor : Settings().FillColor) = c;
    WBrdColor->SetEditColor(c);
    WBrdImage->update();
}

void TSetupDlg::WBrdColorBtnClick()
{
    // The typed text is parsed and stored, then ShowColor shows the stored colour, so the editor
    // agrees with the setting even when the text did not read.
    const TAlphaColor c = ParseColorText(WBrdColor->EditText());
    (WBrdColorIndex != 0 ? Settings().DrawColor : Settings().FillColor) = c;
    WBrdColor->ShowColor(c);
    WBrdImage->update();
}

void TSetupDlg::ShowWBrdGrid()
{
    const QSignalBlocker b1(WBrdWSB), b2(WBrdHSB);
    // A value the spin box cannot show (an edited file) is shown clamped but not rewritten.
    WBrdWSB->setValue(Settings().LineWidth);
    WBrdHSB->setValue(Settings().LineHeight);
}

void TSetupDlg::WBrdWSBChange()
{
    Settings().LineWidth = WBrdWSB->value();
    // Each grid change repaints the preview at once.
    WBrdImage->update();
}

void TSetupDlg::WBrdHSBChange()
{
    Settings().LineHeight = WBrdHSB->value();
    WBrdImage->update();
}

void TSetupDlg::WBrdImagePaint(QPainter &canvas, const QRectF &r)
{
    const SettingsModel &s = Settings();
    // save and restore hand the painter back with its own opacity, pen and render hints.
    canvas.save();
    canvas.setOpacity(1);
    // The whole area gets the background colour at full opacity, then the lines are drawn at 0.9
    // opacity.
    canvas.fillRect(r, QColor::fromRgba(s.FillColor));
    // One-pixel lines on whole pixels, as on the white board itself.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(QColor::fromRgba(s.DrawColor), 1));
    canvas.setOpacity(0.9);
    // A step of 0 turns that direction's lines off and keeps the loop from never advancing. With r
    // 293 wide from 0 and LineWidth 80, lines fall at x 80, 160 and 240.
    if (s.LineWidth > 0)
        for (qint64 x = qint64(r.left()) + s.LineWidth; x < r.right(); x += s.LineWidth)
            canvas.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    if (s.LineHeight > 0)
        for (qint64 y = qint64(r.top()) + s.LineHeight; y < r.bottom(); y += s.LineHeight)
            canvas.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    canvas.restore();
}
