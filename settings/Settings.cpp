// The process-wide settings: defaults, Setup.ini, normalisation, the pen-kind
// names of the file, font families, the user's folders and the start pen.
#include "settings/Settings.h"

#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

// clang-format off
const std::array<TPWPenEx, 39> PenExTable = {{
    {"pwPn", pwPn},         {"pwMk", pwMk},         {"pwEr", pwEr},           {"pwRbPn", pwRbPn},
    {"pwRbMk", pwRbMk},     {"pwArPn0", pwArPn0},   {"pwArPn1", pwArPn1},     {"pwArMk0", pwArMk0},
    {"pwArMk1", pwArMk1},   {"pwMove", pwMove},     {"pwEraseAll", pwEraseAll}, {"pwOpen", pwOpen},
    {"pwFuPn", pwFuPn},     {"pwFuMk", pwFuMk},     {"pwSave", pwSave},       {"pwSaveAs", pwSaveAs},
    {"pwUndo", pwUndo},     {"pwRedo", pwRedo},     {"pwZoom0", pwZoom0},     {"pwZoom1", pwZoom1},
    {"pwWBrd", pwWBrd},     {"pwNext", pwNext},     {"pwPrev", pwPrev},       {"pwCenter", pwCenter},
    {"pwLaunch", pwLaunch}, {"pwMView", pwMView},   {"pwTurnR", pwTurnR},     {"pwTurnL", pwTurnL},
    {"pwLasso", pwLasso},   {"pwInfo", pwInfo},     {"pwClose", pwClose},     {"pwSetup", pwSetup},
    {"pwPenSetup", pwPenSetup}, {"pwMarkPtr", pwMarkPtr}, {"pwApp", pwApp},
    {"pwExport", pwExport}, {"pwPrint", pwPrint}, {"pwReplay", pwReplay},
    {"pwShowOrder", pwShowOrder},
}};
// clang-format on

namespace {
// The single settings object of the process; LoadSettings fills it and Settings() hands it out.
SettingsModel g_settings;
// An empty value means the default folder under the user's configuration location.
QString g_folder;
// Must be set before SetDefaultSettings runs, since it decides whether the mirror-view command
// joins the default tool bar and launcher.
bool g_mirror = false;

// Commands carry no pen; the defaults fill their other fields like this.
TPWMenuItem Command(TPWPenType t, Single thickness = 1) { return MakeMenuItem(t, 0xFFFFFFFF, thickness); }

// A stock-pen reference holds the plain index, as the launcher's entries do,
// so that tool bar and launcher entries compare equal.
TPWMenuItem MarkPtr(int index) { return MakeMenuItem(pwMarkPtr, TAlphaColor(index), 1); }

// The file keeps only a colour's RGB bits; reading ORs Opaque back in, so 0x123456 reads as
// 0xFF123456.
constexpr TAlphaColor Opaque = 0xFF000000;
constexpr TAlphaColor Rgb = 0x00FFFFFF;

// The pens GetStartPen accepts as they stand: every drawing pen but the eraser.
bool IsStartPen(TPWPenType t) { return IsDrawingPen(t) && t != pwEr; }

// False in a console-only application, where the font lookups below return nothing.
bool HasGuiApplication() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// On Windows a drive colon separates too, so "C:a.png" has the folder "C:".
bool IsSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

// The folder part of a path: up to its last separator, without that final
// "/" unless it is the root or follows a drive colon or another "/"
// ("/home/x/" gives "/home/x", "/" stays "/", "C:/" stays "C:/").
QString FolderPart(const QString &path)
{
    // Walks back to the last separator. For example, "/home/x/a.png" stops at index 7; the
    // character before it is 'x', so "/home/x" is returned. "/a" stops at index 0 and keeps "/".
    qsizetype i = path.size() - 1;
    while (i >= 0 && !IsSeparator(path[i]))
        --i;
    // A bare name with no separator has no folder part.
    if (i < 0)
        return QString();
    if (path[i] == QLatin1Char('/') && i > 0 && !IsSeparator(path[i - 1]))
        return path.left(i);
    return path.left(i + 1);
}

// ImagePathDefault as normalisation leaves it: an existing folder ending with
// "/". A value that names an existing folder is that folder, whether or not
// it ends with "/" (a typed folder rarely does); any other value stands for
// the folder it lies in, so a file's path gives its folder. A relative
// folder would depend on where the program was started, so only an
// absolute one is kept.
QString NormalizeImagePath(const QString &value)
{
#ifdef Q_OS_WIN
    const QString path = QDir::fromNativeSeparators(value);
#else
    const QString &path = value;
#endif
    const auto existing = [](const QString &folder) {
        return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
    };
    const auto withSlash
        = [](const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); };
    // For example, an existing "/home/u/Pictures" gives "/home/u/Pictures/".
    // "/home/u/Pictures/old.png" is no folder, so its folder part "/home/u/Pictures" is tried. A
    // relative "pics" fails both tests and falls back to the pictures folder.
    if (existing(path))
        return withSlash(path);
    const QString folder = FolderPart(path);
    if (existing(folder))
        return withSlash(folder);
    return GetMyPicturesFolder();
}

// Builds the key of an indexed field: Indexed("PenType", 3) is "PenType3".
QString Indexed(const char *stem, int i) { return QLatin1String(stem) + QString::number(i); }

void ReadItem(const IniFile &ini, const QString &section, int i, TPWMenuItem &item)
{
    // Each field falls back to the item's current value when its key is missing, so a file that
    // lists only some fields keeps the rest. A type name that is not in PenExTable reads as
    // pwNone.
    item.PenType = PenTypeFromName(ini.readString(section, Indexed("PenType", i), PenTypeToName(item.PenType)));
    const TAlphaColor rgb
        = TAlphaColor(ini.readInteger(section, Indexed("PenColor", i), int(item.PenColor & Rgb))) & Rgb;
    // A stock-pen reference keeps its index in the colour, so no alpha is added and MarkPtr(2)
    // reads back as colour 2, equal to the launcher's entry. Every other colour is made opaque.
    item.PenColor = item.PenType == pwMarkPtr ? rgb : rgb | Opaque;
    item.PenThickness = ini.readSingle(section, Indexed("PenThickness", i), item.PenThickness);
    // Dash ordinals are kept as read; a number no dash field can hold keeps the old one.
    const int dash = ini.readInteger(section, Indexed("PenDash", i), int(item.PenDash));
    if (dash >= 0 && dash <= 255)
        item.PenDash = TStrokeDash(dash);
}

void WriteItem(IniFile &ini, const QString &section, int i, const TPWMenuItem &item)
{
    ini.writeString(section, Indexed("PenType", i), PenTypeToName(item.PenType));
    // Only the RGB bits are written; reading restores the alpha.
    ini.writeInteger(section, Indexed("PenColor", i), int(item.PenColor & Rgb));
    ini.writeSingle(section, Indexed("PenThickness", i), item.PenThickness);
    ini.writeInteger(section, Indexed("PenDash", i), int(item.PenDash));
}

TAlphaColor ReadColor(const IniFile &ini, const QString &section, const QString &key, TAlphaColor def)
{
    return (TAlphaColor(ini.readInteger(section, key, int(def & Rgb))) & Rgb) | Opaque;
}

void WriteColor(IniFile &ini, const QString &section, const QString &key, TAlphaColor c)
{
    ini.writeInteger(section, key, int(c & Rgb));
}

// "Unable to write to <path>", followed by the system's reason when it gave one.
[[noreturn]] void WriteFailed(const QString &path, const QString &reason)
{
    // The message is translated, and the path is shown with the platform's own separators.
    QString text = QCoreApplication::translate("Settings", "Unable to write to %1").arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    throw FileError(text);
}
} // namespace

SettingsModel &Settings() { return g_settings; }

QString SettingsFolder()
{
    // With no folder set, a fixed subfolder of the user's configuration location is used.
    if (g_folder.isEmpty())
        return GetLocalAppDataFolder() + QStringLiteral("/ORVEN PROJECT/TOVAREK WBD");
    return g_folder;
}

void SetSettingsFolder(const QString &folder) { g_folder = folder; }

QString SettingsFilePath() { return SettingsFolder() + QStringLiteral("/Setup.ini"); }

void SetMirrorViewExists(bool exists) { g_mirror = exists; }

bool MirrorViewExists() { return g_mirror; }

void AddMenuItem(TPWPenType t, Single thickness, TAlphaColor color, TStrokeDash dash)
{
    SettingsModel &s = g_settings;
    // When the table is full, or the count is out of range, the entry is dropped rather than
    // written past the array.
    if (s.MenuCount < 0 || s.MenuCount >= MenuSlotCount)
        return;
    // The count moves on after the slot is filled, so it always equals the number of entries
    // added.
    s.MenuItems[size_t(s.MenuCount++)] = MakeMenuItem(t, color, thickness, dash);
}

void AddLnchItem(TPWPenType t, Single thickness, TAlphaColor color, TStrokeDash dash)
{
    SettingsModel &s = g_settings;
    if (s.LnchCount < 0 || s.LnchCount >= LnchSlotCount)
        return;
    s.LnchItems[size_t(s.LnchCount++)] = MakeMenuItem(t, color, thickness, dash);
}

void SetDefaultSettings()
{
    SettingsModel &s = g_settings;
    s.isMaximized = false;

    // Ten stock pens. The tool bar and launcher refer to them by index through MarkPtr, and
    // GetStartPen falls back to the first one.
    s.StockPens = {MakeMenuItem(pwPn, 0xFF000000, 8),    MakeMenuItem(pwPn, 0xFFFF0000, 8),
                   MakeMenuItem(pwPn, 0xFF0000FF, 8),    MakeMenuItem(pwMk, 0xFF00FFFF, 20),
                   MakeMenuItem(pwPn, 0xFFFFFF00, 40),   MakeMenuItem(pwPn, 0xFF000000, 8, sdDash),
                   MakeMenuItem(pwRbPn, 0xFFFFFFFF, 8),  MakeMenuItem(pwRbMk, 0xFFFFFFFF, 40),
                   MakeMenuItem(pwArPn0, 0xFF000000, 8), MakeMenuItem(pwArPn1, 0xFFFF0000, 8)};

    // Takes either adder, so the tool bar and the launcher are built the same way from plain item
    // lists.
    const auto add = [](void (*to)(TPWPenType, Single, TAlphaColor, TStrokeDash), const TPWMenuItem &m) {
        to(m.PenType, m.PenThickness, m.PenColor, m.PenDash);
    };
    s.MenuCount = 0;
    // Slots beyond MenuCount stay pwNone, the rule NormalizeSettings relies on.
    s.MenuItems.fill(Command(pwNone));
    // The default tool bar: these thirteen entries, then the mirror view when it exists, then info
    // and setup last, which is sixteen entries at most.
    for (const TPWMenuItem &m : {Command(pwOpen), Command(pwSaveAs), Command(pwUndo), Command(pwRedo), MarkPtr(0),
                                 MarkPtr(1), MarkPtr(2), Command(pwPenSetup), Command(pwEr, 40), Command(pwEraseAll),
                                 Command(pwLaunch), Command(pwMove), Command(pwCenter)})
        add(AddMenuItem, m);
    if (MirrorViewExists())
        add(AddMenuItem, Command(pwMView));
    add(AddMenuItem, Command(pwInfo));
    add(AddMenuItem, Command(pwSetup));

    s.LnchCount = 0;
    s.LnchItems.fill(Command(pwNone));
    for (const TPWMenuItem &m :
         {Command(pwOpen), Command(pwSaveAs), Command(pwUndo), Command(pwRedo), Command(pwPrev), Command(pwNext),
          Command(pwEr, 40), Command(pwEraseAll), Command(pwZoom0), Command(pwZoom1), Command(pwMove), Command(pwWBrd),
          Command(pwCenter), Command(pwLasso), Command(pwPenSetup)})
        add(AddLnchItem, m);
    // Each stock pen gets a launcher entry that refers to it by index.
    for (int i = 0; i < StockPenCount; ++i)
        add(AddLnchItem, MarkPtr(i));
    if (MirrorViewExists())
        add(AddLnchItem, Command(pwMView));
    add(AddLnchItem, Command(pwTurnL));
    add(AddLnchItem, Command(pwTurnR));
    for (TPWPenType t : {pwExport, pwPrint, pwReplay, pwShowOrder})
        add(AddLnchItem, Command(t));
    // The command that starts the sibling program appears only when that program's file is found
    // beside this one.
    if (DesktopProgramExists())
        add(AddLnchItem, Command(pwApp));
    add(AddLnchItem, Command(pwInfo));
    add(AddLnchItem, Command(pwClose));

    s.PenSetupThickness = {2, 10, 20, 40, 60};
    s.PenSetupColor = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000,
                       0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFF39800, 0xFFB865CC};
    s.ImageTypeDefault = 1;
    s.ImageJPEGQuality = 100;
    s.ImagePathDefault = GetMyPicturesFolder();
    s.FillColor = 0xFFFFFFFF;
    s.DrawColor = 0xFFEEEEEE;
    s.LineWidth = 0;
    s.LineHeight = 50;
    s.isSmoothing = true;
    s.isScreenPenWidth = true;
    s.isKeepStrokes = true;
    s.isShareThumbnails = true;
    s.ReplayStrokeMs = 1000;
    s.isPressure = true;
    s.isCheckStrokeOrder = false;
    // Both fonts are empty without a GUI application, because DefaultFontFamily returns nothing
    // then.
    s.NumFont = s.BkFont = DefaultFontFamily();
    s.MaxPictureCount = 50;
}

void NormalizeSettings()
{
    SettingsModel &s = g_settings;
    // Normalisation runs after every load and before every save, so each rule here holds both in
    // memory and in the file.
    s.ImagePathDefault = NormalizeImagePath(s.ImagePathDefault);

    // The tool bar keeps at most 29 entries of its own and always ends with
    // the launcher and the setup command; a missing sibling program takes
    // its command with it. Slots from MenuCount on are empty by rule; one a
    // caller forgot to clear is not brought back into the tool bar.
    s.MenuCount = qBound(0, s.MenuCount, MenuSlotCount);
    const bool app = DesktopProgramExists();
    std::array<TPWMenuItem, MenuSlotCount> kept;
    kept.fill(Command(pwNone));
    int n = 0;
    // n stops two short of MenuSlotCount, leaving room for the launcher and setup commands
    // appended after the loop. Entries of either kind are dropped wherever they stood, so each
    // appears exactly once, at the end. For example, Open, Setup, Undo becomes Open, Undo, Launch,
    // Setup with MenuCount 4.
    for (int i = 0; i < s.MenuCount && n < MenuSlotCount - 2; ++i) {
        const TPWMenuItem &m = s.MenuItems[size_t(i)];
        if (m.PenType == pwNone || m.PenType == pwLaunch || m.PenType == pwSetup)
            continue;
        // An entry for the sibling program is dropped when that program is not installed.
        if (m.PenType == pwApp && !app)
            continue;
        kept[size_t(n++)] = m;
    }
    kept[size_t(n++)] = Command(pwLaunch);
    kept[size_t(n++)] = Command(pwSetup);
    s.MenuItems = kept;
    s.MenuCount = n;

    // Each thickness is clamped into 1..60: 0.5 becomes 1 and 80 becomes 60.
    for (Single &t : s.PenSetupThickness) {
        if (!(t >= 1)) // also catches NaN
            t = 1;
        else if (t > 60)
            t = 60;
    }
    // Every palette colour is made opaque, whatever set it.
    for (TAlphaColor &c : s.PenSetupColor)
        c |= Opaque;
    // A family the system does not list becomes DefaultFontFamily(); the comparison ignores case,
    // so "arial" is kept as written.
    s.NumFont = CheckFontFamily(s.NumFont);
    s.BkFont = CheckFontFamily(s.BkFont);
    // The picture count is clamped into 50..300: 10 becomes 50 and 1000 becomes 300.
    s.MaxPictureCount = qBound(50, s.MaxPictureCount, 300);
}

void ReadSettings(const IniFile &ini)
{
    SettingsModel &s = g_settings;
    const QString setup = QStringLiteral("Setup"), pen = QStringLiteral("Pen"), menu = QStringLiteral("Menu"),
                  mark = QStringLiteral("Mark"), wbrd = QStringLiteral("WhiteBoard"),
                  penSetup = QStringLiteral("PenSetup"), penOrder = QStringLiteral("PenOrder");

    // Each key falls back to the value already held, so missing keys get defaults only because
    // LoadSettings calls SetDefaultSettings first.
    s.isMaximized = ini.readBool(setup, QStringLiteral("isMaximized"), s.isMaximized);
    s.ImageTypeDefault = ini.readInteger(setup, QStringLiteral("ImageTypeDefault"), s.ImageTypeDefault);
    s.ImageJPEGQuality = ini.readInteger(setup, QStringLiteral("ImageJPEGQuality"), s.ImageJPEGQuality);
    s.ImagePathDefault = ini.readString(setup, QStringLiteral("ImagePathDefault"), s.ImagePathDefault);
    s.isSmoothing = ini.readBool(pen, QStringLiteral("isSmoothing"), s.isSmoothing);

    // 30, not 31: the last slot is the setup command, which normalisation appends.
    s.MenuCount = qBound(0, ini.readInteger(menu, QStringLiteral("Count"), s.MenuCount), MenuSlotCount - 1);
    for (int i = 0; i < s.MenuCount; ++i)
        ReadItem(ini, menu, i, s.MenuItems[size_t(i)]);
    // Slots beyond the count read are marked empty so NormalizeSettings ignores them; their other
    // fields are left as they were.
    for (int i = s.MenuCount; i < MenuSlotCount; ++i)
        s.MenuItems[size_t(i)].PenType = pwNone;
    // The stock pens are a fixed number of entries with no count in the file, each field read over
    // its default.
    for (int i = 0; i < StockPenCount; ++i)
        ReadItem(ini, mark, i, s.StockPens[size_t(i)]);

    s.FillColor = ReadColor(ini, wbrd, QStringLiteral("FillColor"), s.FillColor);
    s.DrawColor = ReadColor(ini, wbrd, QStringLiteral("DrawColor"), s.DrawColor);
    s.LineWidth = ini.readInteger(wbrd, QStringLiteral("LineWidth"), s.LineWidth);
    s.LineHeight = ini.readInteger(wbrd, QStringLiteral("LineHeight"), s.LineHeight);

    for (int i = 0; i < int(s.PenSetupThickness.size()); ++i)
        s.PenSetupThickness[size_t(i)]
            = ini.readSingle(penSetup, Indexed("Thickness", i), s.PenSetupThickness[size_t(i)]);
    for (int i = 0; i < int(s.PenSetupColor.size()); ++i)
        s.PenSetupColor[size_t(i)] = ReadColor(ini, penSetup, Indexed("Color", i), s.PenSetupColor[size_t(i)]);

    s.NumFont = ini.readString(penOrder, QStringLiteral("NumFont"), s.NumFont);
    s.BkFont = ini.readString(penOrder, QStringLiteral("BkFont"), s.BkFont);
    s.MaxPictureCount = ini.readInteger(menu, QStringLiteral("MaxPictureCount"), s.MaxPictureCount);
    s.isScreenPenWidth
        = ini.readBool(QStringLiteral("Detailed"), QStringLiteral("isScreenPenWidth"), s.isScreenPenWidth);
    s.isKeepStrokes = ini.readBool(QStringLiteral("Detailed"), QStringLiteral("isKeepStrokes"), s.isKeepStrokes);
    s.isShareThumbnails
        = ini.readBool(QStringLiteral("Detailed"), QStringLiteral("isShareThumbnails"), s.isShareThumbnails);
    // The replay time per stroke is clamped into 100..5000 milliseconds: 50 becomes 100.
    s.ReplayStrokeMs = qBound(
        100, ini.readInteger(QStringLiteral("Detailed"), QStringLiteral("ReplayStrokeMs"), s.ReplayStrokeMs), 5000);
    s.isPressure = ini.readBool(QStringLiteral("Detailed"), QStringLiteral("isPressure"), s.isPressure);
    s.isCheckStrokeOrder
        = ini.readBool(QStringLiteral("Detailed"), QStringLiteral("isCheckStrokeOrder"), s.isCheckStrokeOrder);
}

void WriteSettings(IniFile &ini)
{
    const SettingsModel &s = g_settings;
    const QString setup = QStringLiteral("Setup"), pen = QStringLiteral("Pen"), menu = QStringLiteral("Menu"),
                  mark = QStringLiteral("Mark"), wbrd = QStringLiteral("WhiteBoard"),
                  penSetup = QStringLiteral("PenSetup"), penOrder = QStringLiteral("PenOrder");

    ini.writeBool(setup, QStringLiteral("isMaximized"), s.isMaximized);
    ini.writeInteger(setup, QStringLiteral("ImageTypeDefault"), s.ImageTypeDefault);
    ini.writeInteger(setup, QStringLiteral("ImageJPEGQuality"), s.ImageJPEGQuality);
    ini.writeString(setup, QStringLiteral("ImagePathDefault"), s.ImagePathDefault);
    ini.writeBool(pen, QStringLiteral("isSmoothing"), s.isSmoothing);

    // A count outside the table is clamped, so the loop stays inside the array.
    const int count = qBound(0, s.MenuCount, MenuSlotCount);
    ini.writeInteger(menu, QStringLiteral("Count"), count);
    for (int i = 0; i < count; ++i)
        WriteItem(ini, menu, i, s.MenuItems[size_t(i)]);
    for (int i = 0; i < StockPenCount; ++i)
        WriteItem(ini, mark, i, s.StockPens[size_t(i)]);

    WriteColor(ini, wbrd, QStringLiteral("FillColor"), s.FillColor);
    WriteColor(ini, wbrd, QStringLiteral("DrawColor"), s.DrawColor);
    ini.writeInteger(wbrd, QStringLiteral("LineWidth"), s.LineWidth);
    ini.writeInteger(wbrd, QStringLiteral("LineHeight"), s.LineHeight);

    for (int i = 0; i < int(s.PenSetupThickness.size()); ++i)
        ini.writeSingle(penSetup, Indexed("Thickness", i), s.PenSetupThickness[size_t(i)]);
    for (int i = 0; i < int(s.PenSetupColor.size()); ++i)
        WriteColor(ini, penSetup, Indexed("Color", i), s.PenSetupColor[size_t(i)]);

    ini.writeString(penOrder, QStringLiteral("NumFont"), s.NumFont);
    ini.writeString(penOrder, QStringLiteral("BkFont"), s.BkFont);
    // This count lives in the Menu section but is written here, after the pen-order fonts, and is
    // read back by key, so its place in the file does not matter.
    ini.writeInteger(menu, QStringLiteral("MaxPictureCount"), s.MaxPictureCount);
    // Last and in a section of its own: the lines files of earlier versions hold stay as they were.
    ini.writeBool(QStringLiteral("Detailed"), QStringLiteral("isScreenPenWidth"), s.isScreenPenWidth);
    ini.writeBool(QStringLiteral("Detailed"), QStringLiteral("isKeepStrokes"), s.isKeepStrokes);
    ini.writeBool(QStringLiteral("Detailed"), QStringLiteral("isShareThumbnails"), s.isShareThumbnails);
    ini.writeInteger(QStringLiteral("Detailed"), QStringLiteral("ReplayStrokeMs"), s.ReplayStrokeMs);
    ini.writeBool(QStringLiteral("Detailed"), QStringLiteral("isPressure"), s.isPressure);
    ini.writeBool(QStringLiteral("Detailed"), QStringLiteral("isCheckStrokeOrder"), s.isCheckStrokeOrder);
}

void ReadSetupIni()
{
    const QString path = SettingsFilePath();
    // A missing or unreadable file leaves the current values as they are and raises no error.
    if (!QFileInfo(path).isFile())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    IniFile ini;
    ini.parse(f.readAll());
    ReadSettings(ini);
}

void WriteSetupIni()
{
    // Normalising first means the file holds the same clamped values and tool bar layout the
    // program is using.
    NormalizeSettings();
    const QString path = SettingsFilePath();
    QString reason;
    // The settings folder and any missing parents are created; when that fails, the save stops
    // with the system's reason.
    if (!MakeFolders(SettingsFolder(), &reason))
        WriteFailed(path, reason);

    // Keys and lines this program does not write are kept, so an old file
    // that cannot be read must not be replaced by a fresh one.
    IniFile ini;
    const QFileInfo info(path);
    // A link is checked even when it leads nowhere (exists() is false for it), so a save never
    // quietly replaces it; a link to a non-file, or a file that cannot be opened, stops the save.
    if (info.exists() || info.isSymLink()) {
        if (info.isDir())
            WriteFailed(path, SystemErrorText(EISDIR));
        QFile old(path);
        if (!info.isFile() || !old.open(QIODevice::ReadOnly))
            WriteFailed(path, old.errorString());
        const QByteArray data = old.readAll();
        // An error part way through reading stops the save too, so the file is not rewritten from
        // a partial copy.
        if (old.error() != QFileDevice::NoError)
            WriteFailed(path, old.errorString());
        ini.parse(data);
    }
    // The program's keys overwrite their old values in the parsed file; every other key and line
    // parsed from it stays.
    WriteSettings(ini);

#ifdef Q_OS_WIN
    const QByteArray eol("\r\n");
#else
    const QByteArray eol("\n");
#endif
    // The whole text is built in memory before anything touches the disk.
    const QByteArray data = ini.toByteArray(eol);
    SafeFileWriter out(path);
    // The writer puts the text in a temporary file beside the old one and renames it over the old
    // file only when every byte is written; a failed step throws with the first system reason, and
    // the temporary file is removed.
    if (!out.create() || out.write(data) != data.size() || !out.commit())
        WriteFailed(path, out.reason());
}

void LoadSettings()
{
    // Defaults first, then the file over them, then the rules; ReadSettings needs the defaults in
    // place to fill any key the file leaves out.
    SetDefaultSettings();
    ReadSetupIni();
    NormalizeSettings();
}

void SaveSettings() { WriteSetupIni(); }

TPWPenType PenTypeFromName(const QString &name)
{
    // A linear search of the table; any name it does not hold, "pwNone" included, gives pwNone.
    for (const TPWPenEx &e : PenExTable)
        if (name == QLatin1String(e.s))
            return e.p;
    return pwNone;
}

QString PenTypeToName(TPWPenType t)
{
    // Kinds that have no name in the table, such as pwMoveV, pwMoveH and pwMarkIdx, are written as
    // "pwNone" and so read back as empty slots.
    for (const TPWPenEx &e : PenExTable)
        if (e.p == t)
            return QLatin1String(e.s);
    return QStringLiteral("pwNone");
}

QStringList GetFontFamilies()
{
    QStringList result;
    if (!HasGuiApplication()) // the font database needs the GUI side of Qt
        return result;
    // Families that contain any of @, $, & or % are left out of the list.
    static const QRegularExpression unusable(QStringLiteral("[@$&%]"));
    for (const QString &f : QFontDatabase::families())
        if (!f.contains(unusable))
            result << f;
    return result;
}

QString CheckFontFamily(const QString &family)
{
    // The family comes back as the caller spelled it, not as the font database spells it.
    if (GetFontFamilies().contains(family, Qt::CaseInsensitive))
        return family;
    return DefaultFontFamily();
}

QString DefaultFontFamily()
{
    if (!HasGuiApplication())
        return QString();
    // The family the toolkit's default font actually resolves to, so that it
    // is one of GetFontFamilies and the setup dialog can select it.
    return QFontInfo(QGuiApplication::font()).family();
}

// The first tool bar entry that is a drawing pen other than the eraser, or a stock-pen reference
// with a usable index, is the start pen. penIndex is set only for a stock pen and is left
// unchanged for a direct pen. With neither, stock pen 0 is used.
TPWMenuItem GetStartPen(int &penIndex)
{
    const SettingsModel &s = g_settings;
    const int count = qBound(0, s.MenuCount, MenuSlotCount);
    for (int i = 0; i < count; ++i) {
        const TPWMenuItem &m = s.MenuItems[size_t(i)];
        if (IsStartPen(m.PenType))
            return m;
        if (m.PenType == pwMarkPtr) {
            const int k = StockPenIndex(m);
            // A negative index skips the entry and the search goes on to the next one.
            if (k >= 0) {
                penIndex = k;
                return s.StockPens[size_t(k)];
            }
        }
    }
    penIndex = 0;
    return s.StockPens[0];
}

QString GetMyPicturesFolder()
{
    QString p = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The home folder stands in when the system names no pictures folder or that folder does not
    // exist; either way the result ends with "/".
    if (p.isEmpty() || !QFileInfo(p).isDir())
        p = QDir::homePath();
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString GetLocalAppDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

// True only when a regular file of that name is found; a folder of that name does not count.
bool DesktopProgramExists() { return QFileInfo(DesktopProgramPath()).isFile(); }

QString DesktopProgramPath()
{
#ifdef Q_OS_WIN
    // The sibling program is looked for in the executable's own folder; on Windows its name ends
    // in .exe.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TOVAREK_DSK.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TOVAREK_DSK");
#endif
}
