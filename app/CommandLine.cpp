/*
 * Turns the program's arguments into one of three outcomes: print a text and end, fail with a
 * message and an exit code, or go on with the files named. Options the toolkit takes are known by
 * name from a fixed table and skipped here, along with their value. After "--", every argument is
 * a file, even one starting with "-". Files are checked only once all arguments are read; the
 * first unreadable one fails with code 1, while an unknown option or a missing value fails with
 * code 2.
 */
#include "app/CommandLine.h"
#include "platform/FileName.h"

#include <array>
#include <unistd.h>

namespace {
// Options the toolkit takes itself, and whether a value follows them.
struct TToolkitOption {
    const char *name;
    // True when a value belongs to the option, so the next argument is skipped unless the value is
    // attached with "=".
    bool value;
};
constexpr std::array<TToolkitOption, 20> ToolkitOptions{{
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true},     {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"title", true},           {"name", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},           {"qmljsdebugger", false},
}};

// The option's entry when it is one of the toolkit's (with one dash or two,
// its value after "=" or in the next argument), else nullptr.
const TToolkitOption *ToolkitOption(const QString &arg, bool *valueAttached)
{
    // One or two leading dashes are dropped: "--style=fusion" becomes "style=fusion" and
    // "-platform" becomes "platform", while "---x" keeps a dash and matches nothing.
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    *valueAttached = name.contains(QLatin1Char('='));
    // Keeps what comes before the first "="; a name without "=" stays as it is.
    name = name.section(QLatin1Char('='), 0, 0);
    for (const TToolkitOption &o : ToolkitOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

QString Help(const QString &program)
{
    return QStringLiteral("Usage: %1 [OPTION]... [FILE]\n"
                          "TOVAREK W, a white board for the classroom: draw over pictures and word lists.\n"
                          "\n"
                          "FILE, a picture, a PDF document or a text file of words, is opened at start-up;\n"
                          "without it the white board is shown.\n"
                          "\n"
                          "  -h, --help     show this help and end\n"
                          "  -v, --version  show the version and end\n"
                          "\n"
                          "The toolkit's own options (-platform, -style, -display and others) are taken as well.\n")
        .arg(program);
}

// Why a named file cannot be opened, or empty when it can.
QString FileProblem(const QString &file)
{
    const FileKind kind = FileKindOf(file);
    if (kind == FileKind::Missing)
        return QStringLiteral("there is no such file");
    if (kind == FileKind::Folder)
        return QStringLiteral("it is a folder, not a file");
    // The name's bytes from FileNameBytes go to access(), so readability is checked for the file
    // exactly as named.
    if (::access(FileNameBytes(file).constData(), R_OK) != 0)
        return QStringLiteral("it cannot be read (permission denied)");
    return {};
}

TCommandLine Failure(const QString &message, int code)
{
    TCommandLine r;
    r.Action = TCommandLine::Fail;
    r.Message = message;
    r.ExitCode = code;
    return r;
}
} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments, const QString &program, const QString &version)
{
    TCommandLine r;
    bool options = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // From here on, nothing is read as an option, so "-h" after "--" is taken as a file.
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            // Help and version return at once, before any file is checked, so "-h missing.png"
            // still prints the help.
            r = {TCommandLine::Print, Help(program), 0, {}};
            return r;
        } else if (options && (arg == QLatin1String("-v") || arg == QLatin1String("--version"))) {
            r = {TCommandLine::Print, QStringLiteral("TOVAREK W %1\n").arg(version), 0, {}};
            return r;
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            bool attached = false;
            const TToolkitOption *o = ToolkitOption(arg, &attached);
            if (!o)
                return Failure(
                    QStringLiteral("%1: unknown option %2\nTry '%1 --help' for the options.\n").arg(program, arg), 2);
            // ++i takes the next argument as the value: ["-style", "fusion", "a.png"] skips
            // "fusion", and ["-style"] alone fails because i becomes 1, which equals the size.
            if (o->value && !attached && ++i >= arguments.size())
                return Failure(QStringLiteral("%1: the option %2 needs a value\n").arg(program, arg), 2);
        } else {
            r.Files << arg;
        }
    }
    // Runs only after the whole loop, so an unknown option later on the line is reported before a
    // missing file named earlier.
    for (const QString &file : r.Files) {
        const QString problem = FileProblem(file);
        if (!problem.isEmpty())
            return Failure(QStringLiteral("%1: cannot open %2: %3\n").arg(program, file, problem), 1);
    }
    return r;
}
