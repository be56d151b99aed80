// Tile dressing for commands and pens, the down rule of the tool bar, and
// the arithmetic of its tile places applied to the tiles.
#include "tiles/ToolBar.h"

#include "platform/Bitmap.h"
#include "settings/Settings.h"

#include <QCoreApplication>

// Captions are looked up in the user's language every time a tile is dressed.
MenuItemLook MenuCommandLook(TPWPenType t)
{
    // A command maps to a translated caption and a resource icon name; Save and Save As share
    // MT_SAVE. Any other type gets an empty look, and callers take its empty caption to mean "not
    // a command".
    switch (t) {
    case pwEr: return {QCoreApplication::translate("ToolBar", "Eraser"), QStringLiteral("MT_ERASER")};
    case pwMove: return {QCoreApplication::translate("ToolBar", "Move"), QStringLiteral("MT_MOVE")};
    case pwEraseAll: return {QCoreApplication::translate("ToolBar", "Erase All"), QStringLiteral("MT_ERASEALL")};
    case pwOpen: return {QCoreApplication::translate("ToolBar", "Open ..."), QStringLiteral("MT_OPEN")};
    case pwSave: return {QCoreApplication::translate("ToolBar", "Save"), QStringLiteral("MT_SAVE")};
    case pwSaveAs: return {QCoreApplication::translate("ToolBar", "Save As ..."), QStringLiteral("MT_SAVE")};
    case pwUndo: return {QCoreApplication::translate("ToolBar", "Undo"), QStringLiteral("MT_UNDO")};
    case pwRedo: return {QCoreApplication::translate("ToolBar", "Redo"), QStringLiteral("MT_REDO")};
    case pwZoom0: return {QCoreApplication::translate("ToolBar", "Zoom+"), QStringLiteral("MT_ZOOM0")};
    case pwZoom1: return {QCoreApplication::translate("ToolBar", "Zoom-"), QStringLiteral("MT_ZOOM1")};
    case pwWBrd: return {QCoreApplication::translate("ToolBar", "W-Board"), QStringLiteral("MT_WBRD")};
    case pwNext: return {QCoreApplication::translate("ToolBar", "Next"), QStringLiteral("MT_NEXT")};
    case pwPrev: return {QCoreApplication::translate("ToolBar", "Prev"), QStringLiteral("MT_PREV")};
    case pwCenter: return {QCoreApplication::translate("ToolBar", "Center"), QStringLiteral("MT_CENTER")};
    case pwLaunch: return {QCoreApplication::translate("ToolBar", "Menu ..."), QStringLiteral("MT_LAUNCH")};
    case pwMView: return {QCoreApplication::translate("ToolBar", "Multi View"), QStringLiteral("MT_MVIEW")};
    case pwTurnR: return {QCoreApplication::translate("ToolBar", "Turn Right"), QStringLiteral("MT_TURNR")};
    case pwTurnL: return {QCoreApplication::translate("ToolBar", "Turn Left"), QStringLiteral("MT_TURNL")};
    case pwLasso: return {QCoreApplication::translate("ToolBar", "Lasso"), QStringLiteral("MT_LASSO")};
    case pwInfo: return {QCoreApplication::translate("ToolBar", "Info"), QStringLiteral("MT_INFO")};
    case pwSetup: return {QCoreApplication::translate("ToolBar", "Setup ..."), QStringLiteral("MT_SETUP")};
    case pwPenSetup: return {QCoreApplication::translate("ToolBar", "Pen Setup"), QStringLiteral("MT_PENSETUP")};
    case pwClose: return {QCoreApplication::translate("ToolBar", "Close"), QStringLiteral("MT_CLOSE")};
    case pwApp: return {QCoreApplication::translate("ToolBar", "Desktop"), QStringLiteral("MT_DESKTOP")};
    case pwExport: return {QCoreApplication::translate("ToolBar", "Export ..."), QStringLiteral("MT_EXPORT")};
    case pwPrint: return {QCoreApplication::translate("ToolBar", "Print ..."), QStringLiteral("MT_PRINT")};
    case pwReplay: return {QCoreApplication::translate("ToolBar", "Replay"), QStringLiteral("MT_REPLAY")};
    case pwShowOrder: return {QCoreApplication::translate("ToolBar", "Show Order"), QStringLiteral("MT_SHOWORDER")};
    default: return {};
    }
}

MenuItemLook MenuPenLook(TPWPenType t)
{
    // The third field says whether the tile takes the item's pen colour (see MenuButtonSubSet).
    // The rainbow and Fu entries keep the tile colour. Each arrow look serves both its pen and its
    // marker type.
    switch (t) {
    case pwPn: return {QCoreApplication::translate("ToolBar", "Pen"), QStringLiteral("MT_PEN"), true};
    case pwMk: return {QCoreApplication::translate("ToolBar", "Marker"), QStringLiteral("MT_MARKER"), true};
    case pwRbPn: return {QCoreApplication::translate("ToolBar", "Pen"), QStringLiteral("MT_RBPEN"), false};
    case pwRbMk: return {QCoreApplication::translate("ToolBar", "Marker"), QStringLiteral("MT_RBMARKER"), false};
    case pwArPn0:
    case pwArMk0: return {QCoreApplication::translate("ToolBar", "Arrow"), QStringLiteral("MT_ARROWS"), true};
    case pwArPn1:
    case pwArMk1: return {QCoreApplication::translate("ToolBar", "Arrow Both"), QStringLiteral("MT_ARROWD"), true};
    case pwFuPn: return {QCoreApplication::translate("ToolBar", "Brush"), QStringLiteral("MT_FUPEN"), false};
    case pwFuMk: return {QCoreApplication::translate("ToolBar", "Pen Order"), QStringLiteral("MT_FUMARKER"), false};
    default: return {};
    }
}

void MenuButtonSubSet(const TPWMenuItem &item, TMetroButton *button)
{
    if (!button)
        return;
    const MenuItemLook look = MenuPenLook(item.PenType);
    // A type missing from the pen table, such as a command or pwMarkPtr, leaves the tile exactly
    // as it was.
    if (look.Caption.isEmpty())
        return;
    button->SetText(look.Caption);
    if (look.Colored)
        button->SetColor(item.PenColor);
    button->SetBitmap(ResourceImage(look.Icon));
}

void MenuButtonSet(const TPWMenuItem &item, TMetroButton *button, int &penIndex)
{
    if (!button)
        return;
    // A pwMarkPtr entry refers to a stock pen, and its tile is dressed as that pen from Settings.
    if (item.PenType == pwMarkPtr) {
        const int k = StockPenIndex(item);
        if (k < 0) {
            // Only an edited settings file gets here: show what the entry is
            // meant to be without reading past the stock pens.
            button->SetText(QCoreApplication::translate("ToolBar", "Stock Pen"));
            button->SetBitmap(QImage());
            return;
        }
        // penIndex is written only here, so for any other item it keeps the caller's value.
        penIndex = k;
        MenuButtonSubSet(Settings().StockPens[size_t(k)], button);
        return;
    }
    // The command table is tried first. Only when it gives no caption does the item fall back to
    // the pen table.
    const MenuItemLook look = MenuCommandLook(item.PenType);
    if (!look.Caption.isEmpty()) {
        button->SetText(look.Caption);
        button->SetBitmap(ResourceImage(look.Icon));
        return;
    }
    MenuButtonSubSet(item, button);
}

bool MenuItemIsDown(const TPWMenuItem &entry, const TPWMenuItem &current)
{
    switch (entry.PenType) {
    case pwPn:
    case pwMk:
    case pwArPn0:
    case pwArPn1:
    case pwArMk0:
    case pwArMk1:
    case pwFuPn:
    // Drawing pens compare the whole item, so two tiles of one pen type with different settings
    // are not both down.
    case pwFuMk: return entry == current;
    case pwEr:
    case pwRbPn:
    case pwRbMk:
    case pwMove:
    // These tools compare only their type, so any eraser, move or lasso item matches one of its
    // kind.
    case pwLasso: return entry.PenType == current.PenType;
    case pwMarkPtr: {
        const int k = StockPenIndex(entry);
        // A stock-pen tile is down when its stock pen equals the current item. An index below zero
        // is never down.
        return k >= 0 && Settings().StockPens[size_t(k)] == current;
    }
    // Commands never show pressed.
    default: return false;
    }
}

int MenuEntryForTile(int tile, int crSetup, int menuCount)
{
    // The tile at crSetup always shows the last entry. Example: with menuCount 10, crSetup 5 and
    // entry 8 being pwLaunch, tile 5 shows entry 9, tile 4 shows entry 8, and tiles 0 to 3 show
    // entries 0 to 3. The launcher swap applies only when entries were cut (crSetup < menuCount -
    // 1); menuCount >= 2 keeps the index menuCount - 2 valid.
    if (tile == crSetup)
        return menuCount - 1;
    // Entries that do not fit are left out, but never the launcher: with it
    // every command stays within reach.
    if (tile == crSetup - 1 && crSetup < menuCount - 1 && menuCount >= 2
        && Settings().MenuItems[size_t(menuCount - 2)].PenType == pwLaunch)
        return menuCount - 2;
    // Every other tile shows the entry with its own index.
    return tile;
}

int MenuPanelLayout::EntryIndex(int tile) const
{
    // A hidden tile maps to no entry, which callers see as -1.
    if (!IsVisible(tile))
        return -1;
    return MenuEntryForTile(tile, CrSetup, MenuCount);
}

MenuPanelLayout MenuPanelLayoutFor(int panelHeight, int headerHeight, int menuCount)
{
    MenuPanelLayout l;
    // The count is clamped to the tiles that exist. Places is the number of whole row steps below
    // the header times two, because each row holds two tiles (MenuButtonPos uses i % 2 for the
    // column).
    l.MenuCount = qBound(0, menuCount, MenuButtonCount);
    // A panel shorter than its header fits no row rather than a negative number of them.
    l.Places = qMax(0, int(TruncZero(double(panelHeight - headerHeight) / MenuRowStep)) * 2);
    // CrSetup is the index of the last tile that shows an entry, or -1 when there are no places or
    // no entries. Example: 10 entries and 6 places give 5; 4 entries and 6 places give 3.
    l.CrSetup = qMin(l.MenuCount, qMin(l.Places, MenuButtonCount)) - 1;
    return l;
}

// Tiles go two per row, starting at (5, 35). Tile 3, for example, is in column 1 of row 1: (5 +
// MenuRowStep, 35 + MenuRowStep).
QPoint MenuButtonPos(int i) { return QPoint(5 + (i % 2) * MenuRowStep, (i / 2) * MenuRowStep + 35); }

TMetroButton *MenuButtonNew(QWidget *panel, int i, std::function<void(QObject *)> onExecute)
{
    auto *b = new TMetroButton(panel, mtSmallSingle);
    b->move(MenuButtonPos(i));
    // Tag carries the tile index, so an execute handler given the tile can tell which place was
    // pressed.
    b->Tag = i;
    b->OnExecute = std::move(onExecute);
    return b;
}

void MenuPanelApply(const MenuPanelLayout &layout, std::span<TMetroButton *const> tiles, int &penIndex)
{
    const auto &items = Settings().MenuItems;
    const int n = int(tiles.size());
    // Visibility is set on every tile present, including those past CrSetup.
    for (int i = 0; i < n; ++i)
        if (tiles[size_t(i)])
            tiles[size_t(i)]->setVisible(layout.IsVisible(i));
    // The tile whose index is the last entry's gets the double or single shape, whichever IsDouble
    // picks for it.
    const int last = layout.MenuCount - 1;
    if (last >= 0 && last < n && tiles[size_t(last)])
        tiles[size_t(last)]->SetMetroButtonType(layout.IsDouble(last) ? mtSmallDouble : mtSmallSingle);
    // Only tiles 0 to CrSetup are dressed; tiles beyond keep whatever they last showed.
    for (int i = 0; i <= layout.CrSetup && i < n; ++i) {
        TMetroButton *b = tiles[size_t(i)];
        if (!b)
            continue;
        // Tiles are reused from one layout to the next: a tile that showed a
        // coloured pen must not lend its colour or icon to a command (the
        // dressing of a command leaves the colour alone).
        b->SetColor(MetroBlue);
        // Text and icon are cleared as well, so an item that MenuButtonSet leaves undressed shows
        // a blank tile rather than stale content.
        b->SetText(QString());
        b->SetBitmap(QImage());
        // EntryIndex goes through MenuEntryForTile, so the last tile gets the last entry and the
        // launcher swap applies here too.
        MenuButtonSet(items[size_t(layout.EntryIndex(i))], b, penIndex);
        b->update();
    }
}

void MenuButtonDownSet(int crSetup, std::span<TMetroButton *const> tiles, const TPWMenuItem &current)
{
    // A negative crSetup means no tile shows an entry, so no tile's state is touched.
    if (crSetup < 0)
        return;
    const auto &items = Settings().MenuItems;
    // The count comes from Settings rather than from a layout, and it is not clamped here.
    const int menuCount = Settings().MenuCount;
    // Each tile is set either up or down. Tiles at or past crSetup, including the one showing the
    // last entry, always end up not down.
    for (int i = 0; i < int(tiles.size()); ++i) {
        TMetroButton *b = tiles[size_t(i)];
        if (b)
            b->SetDown(i < crSetup && MenuItemIsDown(items[size_t(MenuEntryForTile(i, crSetup, menuCount))], current));
    }
}
