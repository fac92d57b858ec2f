// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/activator/RunningScreensaver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

// Xlib's macros last.
#include <X11/Xlib.h>

namespace {

// Finds out whether a user-started screensaver covers the display, first from the window tree and
// then from /proc. A full-screen, override-redirect child of the root with the expected name
// settles it at once. Otherwise this user's processes are filtered by command line, then by
// display and state; a full-screen .scr command counts by itself, while a window id option counts
// only if its window is such a cover. Window queries run under a temporary error handler, with a
// sync on either side so that errors of other requests do not reach it. Unreadable /proc files
// read as empty and so lead to no match.
QByteArray ReadProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(1 << 20);
}

// A zombie has ended: its windows are gone.
bool HasEnded(const QString& folder)
{
    // The state letter follows the name in parentheses, which may itself contain ')', so the last
    // one counts: in "42 (a) b) Z 1" it is at 8 and the state at 10. An unreadable file counts as
    // ended.
    const QByteArray stat = ReadProcFile(folder + QStringLiteral("/stat"));
    const qsizetype name = stat.lastIndexOf(')');
    return name < 0 || stat.mid(name + 2, 1) == "Z" || stat.mid(name + 2, 1) == "X";
}

// The '=' belongs to the prefix, so DISPLAY does not match DISPLAYS=x. A missing variable and an
// empty one both give an empty value.
QByteArray EnvironmentValue(const QByteArray& environment, const QByteArray& name)
{
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : environment.split('\0')) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return {};
}

// A window of the user's full-screen screensaver: shown over the whole
// screen, override-redirect as a screensaver's cover is.
bool IsFullScreenCover(Display* display, unsigned long window)
{
    XWindowAttributes attributes{};
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes))
        return false;
    const Screen* screen = attributes.screen;
    // Only the size is compared, not the position; a window larger than the screen passes too.
    return attributes.override_redirect && attributes.map_state == IsViewable && screen &&
           attributes.width >= WidthOfScreen(screen) && attributes.height >= HeightOfScreen(screen);
}

// Xlib's default handler ends the process on an error such as BadWindow; with this one the failed
// call just reports failure.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

bool RunsCollectionProgramInCover(Display* display, const QList<QByteArray>& argv)
{
    // Stops one short of the end, so an option without a value is passed over. The first option
    // that has one decides the result.
    for (qsizetype i = 1; i + 1 < argv.size(); ++i) {
        if (argv[i] != "--window-id" && argv[i] != "-window-id")
            continue;
        bool ok = false;
        // Base 0 takes decimal as well as prefixed hexadecimal: "0x1a" is 26.
        const unsigned long window = argv[i + 1].toULong(&ok, 0);
        if (!ok)
            return false;
        // A window that has just gone must not end the activator.
        XSync(display, False);
        // The handler is global to the process, so the previous one is put back as soon as the
        // query is done.
        auto* previous = XSetErrorHandler(IgnoreXError);
        const bool cover = IsFullScreenCover(display, window);
        XSync(display, False);
        XSetErrorHandler(previous);
        return cover;
    }
    return false;
}

// Orvela's full-screen window for a program of the collection is shown (the
// app runs one full screen): named "Screensaver", whatever the program in it
// has become since its start.
bool OrvelaCoverShown(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Looks at direct children of the root only; window managers do not put override-redirect
    // windows into frames.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            shown = qstrcmp(name, "Screensaver") == 0 && IsFullScreenCover(display, children[i]);
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return shown;
}

} // namespace

// A dot counts only after the last colon: "a.b:1.0" becomes "a.b:1", and "a.b:1" stays as it is.
QByteArray DisplayWithoutScreen(const QByteArray& name)
{
    const qsizetype colon = name.lastIndexOf(':');
    const qsizetype dot = name.lastIndexOf('.');
    return colon >= 0 && dot > colon ? name.left(dot) : name;
}

// Compares neighbouring arguments, ignoring case: {"sh", "X.SCR", "/S"} matches at its second
// pair, {"x.scr", "-v", "/s"} does not.
bool IsFullScreenScreensaverCommand(const QList<QByteArray>& argv)
{
    for (qsizetype i = 0; i + 1 < argv.size(); ++i) {
        const QByteArray program = argv[i].toLower();
        const QByteArray option = argv[i + 1].toLower();
        if (program.endsWith(".scr") && (option == "/s" || option == "-s"))
            return true;
    }
    return false;
}

bool IsScreensaverRunningOnDisplay(void* displayPointer, qint64 ownPid)
{
    auto* display = static_cast<Display*>(displayPointer);
    if (!display)
        return false;
    {
        // Windows that go meanwhile must not end the activator.
        XSync(display, False);
        auto* previous = XSetErrorHandler(IgnoreXError);
        const bool shown = OrvelaCoverShown(display);
        XSync(display, False);
        XSetErrorHandler(previous);
        if (shown)
            return true;
    }
    const QByteArray ownDisplay = DisplayWithoutScreen(DisplayString(display));
    const uid_t user = ::getuid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        const qint64 value = pid.toLongLong(&number);
        // /proc also has folders that are not processes; their names are not numbers.
        if (!number || value == ownPid)
            continue;
        const QString folder = QStringLiteral("/proc/") + pid;
        struct stat info
        {
        };
        // A process may end at any point of this loop; a failed stat just skips it.
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != user)
            continue;
        // Each argument ends with a NUL, so the split leaves an empty element after the last one,
        // which is dropped.
        QList<QByteArray> argv = ReadProcFile(folder + QStringLiteral("/cmdline")).split('\0');
        if (!argv.isEmpty() && argv.last().isEmpty())
            argv.removeLast();
        const bool fullScreen = IsFullScreenScreensaverCommand(argv);
        if (!fullScreen && !argv.contains("--window-id") && !argv.contains("-window-id"))
            continue;
        const QByteArray environment = ReadProcFile(folder + QStringLiteral("/environ"));
        if (DisplayWithoutScreen(EnvironmentValue(environment, "DISPLAY")) != ownDisplay || HasEnded(folder))
            continue;
        if (fullScreen || RunsCollectionProgramInCover(display, argv))
            return true;
    }
    return false;
}
