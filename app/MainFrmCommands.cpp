// Command dispatch and the keyboard: every command, from a tile, the
// launcher or a key, is one TPWMenuItem handed to MenuButtonClick.
#include "app/MainFrm.h"

#include "platform/Errors.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

// Pushes the wait cursor onto Qt's override stack and tells BusyProbe which work started. End pops
// that cursor only once, so calling End early and then letting the destructor run restores just
// one level.
BusyCursor::BusyCursor(const QString &what)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TWBDMainFrm::BusyProbe)
        TWBDMainFrm::BusyProbe(what);
}

// std::exchange clears m_shown and returns its old value, so only the first call restores the
// cursor. The destructor's call after an explicit End does nothing.
void BusyCursor::End()
{
    if (std::exchange(m_shown, false))
        QApplication::restoreOverrideCursor();
}

// A key is refused while the board reports work of its own or while a command runs. PWImage is
// tested first because it may still be null.
bool TWBDMainFrm::IsBusy() const { return (PWImage && PWImage->isWorking()) || isWorking; }

// Remembers the board's pen as the one to go back to, but never the eraser or the hand. Switching
// either of those off therefore returns to a drawing pen, not to the other toggle.
void TWBDMainFrm::PrPenSave()
{
    const TPWPenType k = PWImage->CrPen().PenType;
    if (k != pwEr && k != pwMove)
        PrPen = PWImage->CrPen();
}

namespace {
// When MessageSink is set, the message goes there and no box is built. Otherwise a modal box with
// only OK blocks until the user closes it.
void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &message)
{
    if (TWBDMainFrm::MessageSink) {
        TWBDMainFrm::MessageSink(message);
        return;
    }
    QMessageBox box(icon, QStringLiteral("TOVAREK W"), message, QMessageBox::Ok, owner);
    box.exec();
}
} // namespace

void TWBDMainFrm::ShowError(const QString &message) { ShowMessage(this, QMessageBox::Critical, message); }

void TWBDMainFrm::ShowWarning(const QString &message) { ShowMessage(this, QMessageBox::Warning, message); }

bool TWBDMainFrm::AskYesNo(const QString &question)
{
    // A set QuestionSink answers in place of the user, and no box is shown.
    if (QuestionSink)
        return QuestionSink(question);
    QMessageBox box(QMessageBox::Question, QStringLiteral("TOVAREK W"), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Every command passes through here. isWorking makes IsBusy true, so keys are refused while the
// command runs. An error the command raises is shown through RunGuarded, and the tiles are
// refreshed afterwards even when the command failed.
void TWBDMainFrm::MenuButtonClick(const TPWMenuItem &item)
{
    // A command may run another (the launcher dispatches its choice from
    // inside its own command); only the outermost one clears the flag.
    const bool outer = !isWorking;
    isWorking = true;
    RunGuarded([&] {
        // Any command ends a replay or a model shown first (they start them anew).
        PWImage->ReplayStop();
        PWImage->ShowOrderStop();
        PWImage->LassoUpdate();
        RunCommand(item);
    });
    if (outer)
        isWorking = false;
    // This also runs after nested commands, so the tiles match the pen after each one.
    MenuButtonUpdate();
}

bool TWBDMainFrm::RunPenCommand(const TPWMenuItem &item)
{
    TPWImage &b = *PWImage;
    switch (item.PenType) {
    // These are drawing pens and the lasso. The pen in use becomes PrPen before the new one is
    // set.
    case pwPn:
    case pwMk:
    case pwRbPn:
    case pwRbMk:
    case pwArPn0:
    case pwArPn1:
    case pwArMk0:
    case pwArMk1:
    case pwLasso:
        PrPen = b.CrPen();
        b.SetCrPen(item);
        break;
    case pwEr:
    case pwMove:
        // The eraser and the hand are toggles around the pen used before them.
        if (b.CrPen().PenType == item.PenType) {
            b.SetCrPen(PrPen);
        } else {
            PrPenSave();
            b.SetCrPen(item);
        }
        break;
    case pwPenSetup: {
        const TPWPenType k = b.CrPen().PenType;
        // The dialog starts from the drawing pen. While erasing or panning, that pen is PrPen, not
        // the current tool.
        const TPWMenuItem base = (k == pwEr || k == pwMove) ? PrPen : b.CrPen();
        b.SetCrPen(PenSetupExecute(base));
        break;
    }
    case pwMarkPtr: {
        // An index beyond the ten stock pens (an edited settings file) chooses nothing.
        const int index = StockPenIndex(item);
        if (index < 0)
            return true;
        PenIndex = index;
        b.SetCrPen(Settings().StockPens[PenIndex]);
        break;
    }
    case pwMarkIdx:
        // Steps through stock pens 0 to 9 and wraps. For example, 3 becomes 4, and 9 or any
        // negative index becomes 0.
        PenIndex = PenIndex + 1 > 9 || PenIndex < 0 ? 0 : PenIndex + 1;
        b.SetCrPen(Settings().StockPens[PenIndex]);
        break;
    // Not a pen command: RunCommand goes on to its own switch.
    default: return false;
    }
    RepaintHeader();
    return true;
}

void TWBDMainFrm::RunCommand(const TPWMenuItem &item)
{
    // Pen commands are tried first. Any type neither switch knows does nothing.
    if (RunPenCommand(item))
        return;
    TPWImage &b = *PWImage;
    switch (item.PenType) {
    case pwEraseAll: b.EraseAll(); break;
    case pwOpen: ImageOpenExecute(); break;
    case pwSave: ImageSave(); break;
    case pwSaveAs: ImageSaveAs(); break;
    case pwUndo: b.PWUndo(); break;
    case pwRedo: b.PWRedo(); break;
    // Zooms by 1.2 around the board's centre. pwZoom1 divides by the same factor, so one zoom in
    // and one zoom out return to the starting zoom.
    case pwZoom0: b.ZoomSet(b.Zoom() * Single(1.2), Single(b.width()) / 2, Single(b.height()) / 2); break;
    case pwZoom1: b.ZoomSet(b.Zoom() / Single(1.2), Single(b.width()) / 2, Single(b.height()) / 2); break;
    case pwWBrd: WBrdShow(); break;
    case pwNext:
        // Next and previous act only while a list is open. The neighbouring index is handed to
        // PictureSelect as it is, at the ends of the list too.
        if (PictureIndex != -1)
            PictureSelect(PictureIndex + 1);
        break;
    case pwPrev:
        if (PictureIndex != -1)
            PictureSelect(PictureIndex - 1);
        break;
    case pwCenter: b.ZoomPosSet(this); break;
    case pwLaunch: LaunchExecute(); break;
    case pwMView: DoViewFrmShowMaximize(); break;
    case pwTurnR:
    case pwTurnL: {
        BusyCursor busy(QStringLiteral("turn"));
        // +1 turns right and -1 turns left. The busy cursor stays until the block ends.
        b.SrcBitmapRotate(item.PenType == pwTurnR ? 1 : -1);
        break;
    }
    // PenThickness carries the signed pan distance, as KeyDown sets it from PanStep.
    case pwMoveV: b.PWHandMove(0, item.PenThickness); break;
    case pwMoveH: b.PWHandMove(item.PenThickness, 0); break;
    case pwInfo: InfoExecute(); break;
    case pwSetup: SetupExecute(); break;
    case pwApp: AppExecute(); break;
    case pwExport: ExportExecute(); break;
    case pwPrint: PrintExecute(); break;
    case pwReplay: b.ReplayStart(); break;
    case pwShowOrder: ShowOrderExecute(); break;
    case pwNone:
    case pwFuPn:
    case pwFuMk:
    case pwFunc:
    case pwEdit:
    case pwClose:
    default: break;
    }
}

void TWBDMainFrm::keyPressEvent(QKeyEvent *e)
{
    // Keys that KeyDown does not take go to QWidget's default handling.
    if (!KeyDown(e))
        QWidget::keyPressEvent(e);
}

namespace {
// The undo and redo keys every other program has, beside the board's own:
// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z; pwNone for any other key.
TPWPenType UndoRedoChord(int key, Qt::KeyboardModifiers mods)
{
    // Only Ctrl, Shift, Alt and Meta count here. The chord must be Ctrl alone or Ctrl+Shift, so
    // Ctrl+Alt+Z gives pwNone.
    const Qt::KeyboardModifiers chord
        = mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord != Qt::ControlModifier && chord != (Qt::ControlModifier | Qt::ShiftModifier))
        return pwNone;
    const bool shift = chord & Qt::ShiftModifier;
    if (key == Qt::Key_Z)
        return shift ? pwRedo : pwUndo;
    // Ctrl+Shift+Y is not redo; only Ctrl+Shift+Z is.
    if (key == Qt::Key_Y && !shift)
        return pwRedo;
    return pwNone;
}

// Pan step: a sixteenth of the board across the picture's longer side;
// Shift four times as far, Ctrl one pixel.
Single PanStep(const TPWImage &board, Qt::KeyboardModifiers mods)
{
    // Ctrl takes precedence over Shift, so Ctrl+Shift also moves one pixel.
    if (mods & Qt::ControlModifier)
        return 1;
    // Example: a landscape picture on an 800-pixel-high board steps 800 / 16 = 50 pixels, or 200
    // with Shift.
    const bool wide = board.SrcBitmap().width() > board.SrcBitmap().height();
    const Single s = Single(wide ? board.height() : board.width()) / 16;
    return mods & Qt::ShiftModifier ? s * 4 : s;
}
} // namespace

bool TWBDMainFrm::KeyDown(QKeyEvent *e)
{
    // Returns true when the key was taken. While a replay or a model is shown, any key is taken
    // just to stop it.
    if (PWImage->IsReplaying() || PWImage->IsShowingOrder()) { // the key stops them, and only that
        PWImage->ReplayStop();
        PWImage->ShowOrderStop();
        return true;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    const Single s = PanStep(*PWImage, mods);
    // The item starts as pwNone. The switches below set its type and, for pans, put the signed
    // step in PenThickness.
    TPWMenuItem item = MakeMenuItem(pwNone, 0xFFFFFFFF, 1, sdSolid);
    // While busy the key is not taken, so it falls through to default handling.
    if (IsBusy())
        return false;

    const bool keypad = mods & Qt::KeypadModifier;
    // Keypad keys never form undo or redo chords, so keypad digits keep their own meanings below.
    if (const TPWPenType chord = keypad ? pwNone : UndoRedoChord(e->key(), mods); chord != pwNone) {
        item.PenType = chord;
        MenuButtonClick(item);
        return true;
    }
    switch (e->key()) {
    case Qt::Key_PageUp: item.PenType = pwZoom0; break;
    case Qt::Key_PageDown: item.PenType = pwZoom1; break;
    case Qt::Key_Home: item.PenType = pwCenter; break;
    case Qt::Key_Left:
        item.PenType = pwMoveH;
        item.PenThickness = -s;
        break;
    case Qt::Key_Right:
        item.PenType = pwMoveH;
        item.PenThickness = s;
        break;
    case Qt::Key_Up:
        item.PenType = pwMoveV;
        item.PenThickness = -s;
        break;
    case Qt::Key_Down:
        item.PenType = pwMoveV;
        item.PenThickness = s;
        break;
    default:
        // Only the keypad's keys get these meanings. The same keys on the main rows are not taken.
        if (!keypad)
            return false;
        switch (e->key()) {
        case Qt::Key_9: item.PenType = pwZoom0; break;
        case Qt::Key_3: item.PenType = pwZoom1; break;
        case Qt::Key_5: item.PenType = pwCenter; break;
        case Qt::Key_4:
            item.PenType = pwMoveH;
            item.PenThickness = -s;
            break;
        case Qt::Key_6:
            item.PenType = pwMoveH;
            item.PenThickness = s;
            break;
        case Qt::Key_8:
            item.PenType = pwMoveV;
            item.PenThickness = -s;
            break;
        case Qt::Key_2:
            item.PenType = pwMoveV;
            item.PenThickness = s;
            break;
        // Keypad 0 toggles the hand, just like its tile.
        case Qt::Key_0: item.PenType = pwMove; break;
        case Qt::Key_1: item.PenType = pwTurnL; break;
        case Qt::Key_7: item.PenType = pwTurnR; break;
        case Qt::Key_Plus: item.PenType = pwSave; break;
        case Qt::Key_Minus: item.PenType = pwEraseAll; break;
        case Qt::Key_Period:
        case Qt::Key_Comma: // the keypad's decimal key, whatever separator it types
            item.PenType = pwWBrd;
            break;
        case Qt::Key_Slash: item.PenType = pwMarkIdx; break;
        default: return false;
        }
    }
    MenuButtonClick(item);
    return true;
}
