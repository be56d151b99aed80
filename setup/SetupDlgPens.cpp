// The "Stock Pen" and "Pen Setup" tabs of the setup dialog: the ten stock
// pens, and the colours and widths the pen dialog offers.
#include "setup/SetupDlg.h"

#include "pens/Pens.h"
#include "platform/Panel.h"
#include "setup/ColorEditor.h"
#include "setup/SetupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace SetupControls;

namespace {
// The frame colours are QRgb values passed to QColor::fromRgba. The selected panel or preset gets
// FrameSelected and the rest get FrameOther.
constexpr TAlphaColor FrameSelected = 0xFFFF0000;
constexpr TAlphaColor FrameOther = 0xFFFFFFFF;
constexpr TAlphaColor PresetOutline = 0xFFB4B4B4;
} // namespace

// ---- "Stock Pen" ------------------------------------------------------------------

void TSetupDlg::CreateStockPenTab()
{
    // The panels sit in two columns of five, picked by t < 5 and t % 5. For example, t = 7 sits at
    // (138, 132).
    for (int t = 0; t < StockPenCount; ++t) {
        auto *r = new Panel(TabItem1);
        r->setObjectName(QStringLiteral("Rectangle%1").arg(t + 1));
        // The zero-based Tag indexes StockPens. The shared paint and click handlers read it back
        // to tell the panels apart.
        r->setProperty("Tag", t);
        r->setGeometry(t < 5 ? 8 : 138, 12 + 60 * (t % 5), 130, 60);
        r->setCursor(Qt::PointingHandCursor);
        r->OnPaint
            = [this](QObject *sender, QPainter &canvas, const QRect &rect) { ColorRectXPaint(sender, canvas, rect); };
        r->OnClick = [this](QObject *sender) { ColorRectXMouseUp(sender); };
        ColorRect[size_t(t)] = r;
    }

    StockPenTypeCB = NewComboBox(TabItem1, QRect(280, 12, 177, 38));
    StockPenTypeCB->setAccessibleName(tr("Stock pen kind"));
    // The item order must match PenTypeRT: StockPenTypeCBChange maps index i to PenTypeRT[i], and
    // PenTypeIndex maps a type back to its index.
    StockPenTypeCB->addItems({tr("Pen"), tr("Marker"), tr("Rainbow Pen"), tr("Rainbow Marker"), tr("Single Arrow"),
                              tr("Both Arrows"), tr("Single Arrrow Marker"), tr("Both Arrows Marker"), tr("Brush"),
                              tr("Pen Order")});
    SetItemHeight(StockPenTypeCB, 36);
    StockPenTypeCB->setMaxVisibleItems(10);
    connect(StockPenTypeCB, &QComboBox::currentIndexChanged, this, &TSetupDlg::StockPenTypeCBChange);

    StockPenColor = new ColorEditor(TabItem1);
    StockPenColor->SetAccessibleName(tr("Stock pen color"));
    StockPenColor->move(280, 56);
    connect(StockPenColor, &ColorEditor::QDChange, this, &TSetupDlg::StockPenColorQDChange);
    connect(StockPenColor, &ColorEditor::BtnClick, this, &TSetupDlg::StockPenColorBtnClick);

    StockPenSB = NewSpinBox(TabItem1, QRect(280, 290, 177, 40), 1, 40, 1, 20);
    // The tab shows no labels; assistive technology gets names instead.
    StockPenSB->setAccessibleName(tr("Stock pen thickness"));
    connect(StockPenSB, &QSpinBox::valueChanged, this, &TSetupDlg::StockPenSBChange);

    StockPenDashCB = NewComboBox(TabItem1, QRect(280, 338, 177, 38));
    StockPenDashCB->setAccessibleName(tr("Stock pen line"));
    // The items follow TStrokeDash from 0 up to sdDashDotDot, because StockPenDashCBChange casts
    // the index straight to TStrokeDash.
    StockPenDashCB->addItems({tr("Solid"), tr("Dash"), tr("Dot"), tr("DashDot"), tr("DashDotDot")});
    SetItemHeight(StockPenDashCB, 36);
    connect(StockPenDashCB, &QComboBox::currentIndexChanged, this, &TSetupDlg::StockPenDashCBChange);
}

// PenTypeIndex searches PenTypeRT in order and returns 0 for a type it does not hold, so such a
// pen shows the first item.
int TSetupDlg::PenTypeIndex(TPWPenType t) const
{
    for (size_t i = 0; i < PenTypeRT.size(); ++i)
        if (PenTypeRT[i] == t)
            return int(i);
    return 0;
}

void TSetupDlg::SelectStockPen(int index)
{
    // An out-of-range index leaves PenIndex and every control as they were.
    if (index < 0 || index >= StockPenCount)
        return;
    PenIndex = index;
    // The pen is copied, so the blocked setters below cannot touch the stored one.
    const TPWMenuItem pen = Settings().StockPens[size_t(index)];
    StockPenColor->ShowColor(pen.PenColor);
    // Showing a pen the controls cannot hold exactly (an edited file) must
    // not rewrite it; only the user's changes do.
    const QSignalBlocker b1(StockPenSB), b2(StockPenDashCB), b3(StockPenTypeCB);
    StockPenSB->setValue(int(RoundEven(pen.PenThickness)));
    // A dash beyond sdDashDotDot, such as sdCustom, is shown as Solid without changing the stored
    // pen.
    StockPenDashCB->setCurrentIndex(pen.PenDash <= sdDashDotDot ? int(pen.PenDash) : 0);
    StockPenTypeCB->setCurrentIndex(PenTypeIndex(pen.PenType));
}

void TSetupDlg::ColorRectXMouseUp(QObject *sender)
{
    SelectStockPen(SenderTag(sender));
    // Repainting the whole tab moves the selection frame from the old panel to the new one.
    TabItem1->update();
}

void TSetupDlg::ColorRectXPaint(QObject *sender, QPainter &canvas, const QRect &r)
{
    const int t = SenderTag(sender);
    if (t < 0 || t >= StockPenCount)
        return;
    const QRectF rf(r);
    canvas.save();
    // The pen's own drawing is kept inside save and restore, so the frame below starts from a
    // known painter state.
    PWMenuItemDraw(Settings().StockPens[size_t(t)], canvas, rf);
    canvas.restore();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setOpacity(1);
    canvas.setBrush(Qt::NoBrush);
    QPen frame(QColor::fromRgba(t == PenIndex ? FrameSelected : FrameOther), 2);
    frame.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(frame);
    // Insetting by one pixel keeps the 2-pixel frame inside the panel's rectangle.
    canvas.drawRect(rf.adjusted(1, 1, -1, -1));
}

void TSetupDlg::StockPenTypeCBChange()
{
    const int i = StockPenTypeCB->currentIndex();
    // A cleared combo box (index -1) or an unselected pen writes nothing.
    if (i < 0 || i >= int(PenTypeRT.size()) || PenIndex < 0 || PenIndex >= StockPenCount)
        return;
    Settings().StockPens[size_t(PenIndex)].PenType = PenTypeRT[size_t(i)];
    TabItem1->update();
}

void TSetupDlg::StockPenColorQDChange()
{
    if (PenIndex < 0 || PenIndex >= StockPenCount)
        return;
    const TAlphaColor c = StockPenColor->Color();
    Settings().StockPens[size_t(PenIndex)].PenColor = c;
    StockPenColor->SetEditColor(c);
    TabItem1->update();
}

void TSetupDlg::StockPenColorBtnClick()
{
    if (PenIndex < 0 || PenIndex >= StockPenCount)
        return;
    const TAlphaColor c = ParseColorText(StockPenColor->EditText());
    Settings().StockPens[size_t(PenIndex)].PenColor = c;
    // The edit shows what was taken, also when the text did not read.
    StockPenColor->ShowColor(c);
    TabItem1->update();
}

void TSetupDlg::StockPenSBChange()
{
    if (PenIndex < 0 || PenIndex >= StockPenCount)
        return;
    // The pen keeps whole-number thicknesses from the spin box, stored as Single.
    Settings().StockPens[size_t(PenIndex)].PenThickness = Single(StockPenSB->value());
    TabItem1->update();
}

void TSetupDlg::StockPenDashCBChange()
{
    const int i = StockPenDashCB->currentIndex();
    // Indexes past sdDashDotDot are refused, so only the five listed styles are ever written.
    if (i < 0 || i > sdDashDotDot || PenIndex < 0 || PenIndex >= StockPenCount)
        return;
    Settings().StockPens[size_t(PenIndex)].PenDash = TStrokeDash(i);
    TabItem1->update();
}

// ---- "Pen Setup" ------------------------------------------------------------------

void TSetupDlg::CreatePenSetupTab()
{
    Label1 = NewLabel(TabItem5, tr("Pen Color"), 8, 20);
    // The form's names of the preset rectangles, by Tag.
    static const int rectangleNumber[10] = {11, 13, 14, 15, 16, 17, 18, 19, 20, 12};
    for (int t = 0; t < 10; ++t) {
        auto *r = new Panel(TabItem5);
        r->setObjectName(QStringLiteral("Rectangle%1").arg(rectangleNumber[t]));
        r->setProperty("Tag", t);
        // The presets sit in two columns of 60-pixel squares, five to a column, by t < 5 and t %
        // 5.
        r->setGeometry(t < 5 ? 8 : 78, 40 + 60 * (t % 5), 60, 60);
        r->setCursor(Qt::PointingHandCursor);
        r->OnPaint
            = [this](QObject *sender, QPainter &canvas, const QRect &rect) { PenColorXPaint(sender, canvas, rect); };
        r->OnClick = [this](QObject *sender) { PenColorXMouseUp(sender); };
        PenColorRect[size_t(t)] = r;
    }

    PenColor = new ColorEditor(TabItem5);
    PenColor->SetAccessibleName(tr("Pen color"));
    PenColor->move(148, 40);
    connect(PenColor, &ColorEditor::QDChange, this, &TSetupDlg::PenColorQDChange);
    connect(PenColor, &ColorEditor::BtnClick, this, &TSetupDlg::PenColorBtnClick);

    GroupBox4 = new QGroupBox(tr("Pen Thickness"), TabItem5);
    GroupBox4->setGeometry(336, 20, 129, 265);
    for (int t = 0; t < 5; ++t) {
        // The five boxes carry Tags 0 to 4, which index PenSetupThickness in PenThicknessSBXChange
        // and ShowPenThickness.
        QSpinBox *sb = NewSpinBox(GroupBox4, QRect(8, 22 + 48 * t, 110, 40), 1, 60, 1, 20);
        sb->setObjectName(QStringLiteral("PenThicknessSB%1").arg(t));
        sb->setProperty("Tag", t);
        // The lambda passes the box itself as the sender, so one handler serves all five.
        connect(sb, &QSpinBox::valueChanged, this, [this, sb] { PenThicknessSBXChange(sb); });
        PenThicknessSB[size_t(t)] = sb;
    }
    // A stylus's pressure, under the pen dialog's widths.
    Pressure = new QCheckBox(tr("Pen pressure"), TabItem5);
    Pressure->move(336, 300);
    FitWidths({Pressure}, 129);
    connect(Pressure, &QCheckBox::toggled, this, &TSetupDlg::PressureChange);
    // The pen-order pen's writing checked against each character's stroke
    // order: the Detailed tab's column by the pen-order fonts is full, so it
    // sits with the pen's other switch.
    CheckStrokeOrder = new QCheckBox(tr("Check stroke order"), TabItem5);
    CheckStrokeOrder->setObjectName(QStringLiteral("CheckStrokeOrder"));
    // This caption is wrapped to the column's 129-pixel width, unlike Pressure, which is fitted on
    // one line.
    WrapCheckBox(CheckStrokeOrder, 129);
    CheckStrokeOrder->move(336, 330);
    connect(CheckStrokeOrder, &QCheckBox::toggled, this,
            [this] { Settings().isCheckStrokeOrder = CheckStrokeOrder->isChecked(); });
}

void TSetupDlg::SelectPenColor(int index)
{
    // SelectPenColor does not repaint; PenColorXMouseUp calls update afterwards.
    if (index < 0 || index >= 10)
        return;
    PenColorIndex = index;
    const TAlphaColor c = Settings().PenSetupColor[size_t(index)];
    PenColor->ShowColor(c);
}

void TSetupDlg::ShowPenThickness()
{
    for (size_t t = 0; t < PenThicknessSB.size(); ++t) {
        // Each box is blocked while it is filled, so showing the stored widths never writes them
        // back.
        const QSignalBlocker b(PenThicknessSB[t]);
        PenThicknessSB[t]->setValue(int(RoundEven(Settings().PenSetupThickness[t])));
    }
}

void TSetupDlg::PenColorXMouseUp(QObject *sender)
{
    SelectPenColor(SenderTag(sender));
    TabItem5->update();
}

void TSetupDlg::PenColorXPaint(QObject *sender, QPainter &canvas, const QRect &r)
{
    const int t = SenderTag(sender);
    if (t < 0 || t >= 10)
        return;
    const QRectF rf(r);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setOpacity(1);
    // The colour fills the square inset by 3 pixels, leaving room for the 2-pixel selection frame
    // drawn around it.
    const QRectF fill = rf.adjusted(3, 3, -3, -3);
    canvas.fillRect(fill, QColor::fromRgba(Settings().PenSetupColor[size_t(t)]));
    // A hairline keeps a white preset visible on the light page.
    canvas.setPen(QPen(QColor::fromRgba(PresetOutline), 1));
    // With antialiasing off, a 1-pixel rectangle covers one pixel more than its size, so shrinking
    // it by one keeps the outline on the fill's edge pixels.
    canvas.drawRect(fill.adjusted(0, 0, -1, -1));
    canvas.setBrush(Qt::NoBrush);
    QPen frame(QColor::fromRgba(t == PenColorIndex ? FrameSelected : FrameOther), 2);
    frame.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(frame);
    canvas.drawRect(rf.adjusted(1, 1, -1, -1));
}

void TSetupDlg::PenColorQDChange()
{
    if (PenColorIndex < 0 || PenColorIndex >= 10)
        return;
    const TAlphaColor c = PenColor->Color();
    Settings().PenSetupColor[size_t(PenColorIndex)] = c;
    PenColor->SetEditColor(c);
    TabItem5->update();
}

void TSetupDlg::PenColorBtnClick()
{
    if (PenColorIndex < 0 || PenColorIndex >= 10)
        return;
    const TAlphaColor c = ParseColorText(PenColor->EditText());
    Settings().PenSetupColor[size_t(PenColorIndex)] = c;
    PenColor->ShowColor(c);
    TabItem5->update();
}

void TSetupDlg::PenThicknessSBXChange(QObject *sender)
{
    const int t = SenderTag(sender);
    auto *sb = qobject_cast<QSpinBox *>(sender);
    // The handler needs both a spin box as sender and a tag from 0 to 4; otherwise nothing is
    // written.
    if (!sb || t < 0 || t >= 5)
        return;
    Settings().PenSetupThickness[size_t(t)] = Single(sb->value());
}
