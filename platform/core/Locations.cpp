// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QFile>
#include <QFileInfo>

#include "platform/core/RegistryStore.h"

namespace {

// An environment variable that holds an absolute path (XDG ignores relative
// ones); empty otherwise.
QString AbsoluteEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.startsWith('/') ? value : QString();
}

// Stops at one character, so "/" stays the root while "/data//" becomes "/data".
QString WithoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// A folder under the installation, unless the variable moves it.
QString InstallSubfolder(const char* variable, const QString& name)
{
    // An absolute value in the variable replaces the whole path, name included, and spares the
    // lookup of the installation folder.
    const QString moved = AbsoluteEnv(variable);
    if (!moved.isEmpty())
        return WithoutTrailingSlashes(moved);
    return JoinPath(Locations::InstallFolder(), name);
}

// An entry of $XDG_CONFIG_HOME/user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
QString FolderFromUserDirs(const QString& home, const QString& key)
{
    QString config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = JoinPath(home, ".config");
    QFile file(JoinPath(config, "user-dirs.dirs"));
    // config is empty when there is neither an absolute XDG_CONFIG_HOME nor a home folder; there
    // is nothing to open then.
    if (config.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        // The '=' is part of the match, so a longer key with the same beginning is passed over, as
        // are comment lines.
        if (!line.startsWith(key + '='))
            continue;
        QString value = line.mid(key.size() + 1);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        // With home "/home/user", "$HOME/Desktop" becomes "/home/user/Desktop". The first line
        // with the key decides: if its value is unusable the result is empty, and later lines are
        // not read.
        if (value.startsWith("$HOME")) {
            if (home.isEmpty())
                return {};
            value = home + value.mid(5);
        }
        return value.startsWith('/') ? WithoutTrailingSlashes(value) : QString();
    }
    return {};
}

} // namespace

namespace Locations {

QString HomeFolder()
{
    const QString home = AbsoluteEnv("HOME");
    if (!home.isEmpty())
        return WithoutTrailingSlashes(home);
    // Holds the strings that entry points to, so pw_dir must be turned into a QString before this
    // goes out of scope.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; found is null then.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        const QString dir = QFile::decodeName(found->pw_dir);
        if (dir.startsWith('/'))
            return WithoutTrailingSlashes(dir);
    }
    // JoinPath passes an empty folder on as an empty path, so the folders built on the home folder
    // come out empty too, not relative or under the root.
    return {};
}

QString UserConfigFolder()
{
    const QString config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (!config.isEmpty())
        return WithoutTrailingSlashes(config);
    return JoinPath(HomeFolder(), ".config");
}

QString UserHivePath()
{
    // The variable names the hive file itself, not a folder, and is returned unchanged.
    const QString moved = AbsoluteEnv("ORVELA_USER_HIVE");
    if (!moved.isEmpty())
        return moved;
    return JoinPath(UserConfigFolder(), "Kestrune/HKEY_CURRENT_USER.reg");
}

QString MachineHivePath()
{
    const QString moved = AbsoluteEnv("ORVELA_MACHINE_HIVE");
    if (!moved.isEmpty())
        return moved;
    QString first;
    // Takes the first absolute entry: "etc:/opt/xdg/:/etc/xdg" gives "/opt/xdg".
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts)) {
        if (dir.startsWith('/')) {
            first = WithoutTrailingSlashes(dir);
            break;
        }
    }
    if (first.isEmpty())
        first = "/etc/xdg";
    return JoinPath(first, "Kestrune/HKEY_LOCAL_MACHINE.reg");
}

QString UserAppDataFolder()
{
    const QString data = AbsoluteEnv("XDG_DATA_HOME");
    if (!data.isEmpty())
        return WithoutTrailingSlashes(data);
    return JoinPath(HomeFolder(), ".local/share");
}

QString RunningProgramFolder()
{
    // The link leads to the running executable, so the result depends neither on the working
    // directory nor on how the program was started. Empty when the link cannot be resolved.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

// Prefers the registered folder if the program is in it, then the folder of the running program.
// When neither holds it, the registered folder is returned all the same, or an empty string if
// that was missing or relative.
QString ResolveInstallFolder(const QString& registered)
{
    const QString stored = registered.startsWith('/') ? WithoutTrailingSlashes(registered) : QString();
    auto holdsProgram = [](const QString& folder) {
        return !folder.isEmpty() && QFileInfo(JoinPath(folder, "Orvela")).isExecutable();
    };
    if (holdsProgram(stored))
        return stored;
    const QString own = RunningProgramFolder();
    if (holdsProgram(own))
        return own;
    return stored;
}

QString InstallFolder()
{
    const RegistryStore machine(RegistryHive::LocalMachine);
    // A missing value becomes an empty string, which leaves the choice to the running program's
    // folder.
    return ResolveInstallFolder(machine.ReadString("Software\\Kestrune\\Orvela", "InstallDir").value_or(QString()));
}

QString CommonAppDataFolder()
{
    return InstallSubfolder("ORVELA_COMMON_APPDATA", "CommonAppData");
}

QString WindowsFolder()
{
    return InstallSubfolder("ORVELA_WINDOWS_DIR", "Windows");
}

QString SystemFolder()
{
    return InstallSubfolder("ORVELA_SYSTEM_DIR", "System");
}

QString SystemScreensaversFolder()
{
    // Belongs to the system, not to the installation, so the default is a fixed path and
    // InstallFolder is not asked.
    const QString moved = AbsoluteEnv("ORVELA_SYSTEM_SCREENSAVERS_DIR");
    return moved.isEmpty() ? QStringLiteral("/usr/libexec/xscreensaver") : WithoutTrailingSlashes(moved);
}

QString SystemScreensaversConfigFolder()
{
    const QString moved = AbsoluteEnv("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR");
    return moved.isEmpty() ? QStringLiteral("/usr/share/xscreensaver/config") : WithoutTrailingSlashes(moved);
}

QString DesktopFolder()
{
    // The environment comes before user-dirs.dirs, and that file before the plain "Desktop" under
    // the home folder. PicturesFolder keeps the same order.
    const QString desktop = AbsoluteEnv("XDG_DESKTOP_DIR");
    if (!desktop.isEmpty())
        return WithoutTrailingSlashes(desktop);
    const QString home = HomeFolder();
    const QString fromUserDirs = FolderFromUserDirs(home, "XDG_DESKTOP_DIR");
    if (!fromUserDirs.isEmpty())
        return fromUserDirs;
    return JoinPath(home, "Desktop");
}

QString PicturesFolder()
{
    const QString pictures = AbsoluteEnv("XDG_PICTURES_DIR");
    if (!pictures.isEmpty())
        return WithoutTrailingSlashes(pictures);
    const QString home = HomeFolder();
    const QString fromUserDirs = FolderFromUserDirs(home, "XDG_PICTURES_DIR");
    if (!fromUserDirs.isEmpty())
        return fromUserDirs;
    return JoinPath(home, "Pictures");
}

} // namespace Locations

// Puts exactly one slash at the seam if folder ends in at most one: "/usr/" and "/lib" give
// "/usr/lib". An empty folder gives an empty path, so an unknown base does not turn into a path
// under the root.
QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == '/')
        ++start;
    // A name that is empty or just slashes adds nothing.
    if (start == name.size())
        return folder;
    if (folder.endsWith('/'))
        return folder + name.mid(start);
    return folder + '/' + name.mid(start);
}

QString JoinPath(std::initializer_list<QString> pieces)
{
    QString result;
    // The first piece is taken as it is; joining it to the empty result would give an empty path.
    // If that piece is empty, so is the whole result.
    bool first = true;
    for (const QString& piece : pieces) {
        result = first ? piece : JoinPath(result, piece);
        first = false;
    }
    return result;
}
