// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

namespace FileSystem {

QByteArray EncodeName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size() * 3);
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            put(QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.append(char(u - 0xDC00)); // an escaped byte
        } else if (QChar::isSurrogate(u)) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return out;
}

QString DecodeName(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            out.append(QChar(lead));
            ++i;
            continue;
        }
        // The length and smallest value of a sequence by its first byte;
        // overlong forms, surrogates and values above U+10FFFF are invalid.
        int length = 0;
        char32_t c = 0;
        char32_t smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            smallest = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (b[i + k] & 0x3F);
        }
        valid = valid && c >= smallest && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            out.append(QChar(char16_t(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += length;
    }
    return out;
}

int OpenForReading(const QString& path)
{
    if (path.isEmpty())
        return -1;
    return ::open(EncodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

namespace {

QByteArray Native(const QString& path)
{
    return EncodeName(path);
}

// Closes a descriptor when the scope ends.
class Fd
{
  public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    bool Valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int m_fd;
};

// The permission bits a new file gets: 0666 less the process's umask.
mode_t NewFileMode()
{
    static mode_t mode = [] {
        const mode_t mask = ::umask(0022);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

EntryKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

// The raw names of a folder opened as `dirFd` (the descriptor stays open).
QList<QByteArray> RawNames(int dirFd)
{
    QList<QByteArray> names;
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    // readdir is safe on a stream of this thread's own (glibc, POSIX.1-2008).
    while (dirent* entry = ::readdir(dir)) { // NOLINT(concurrency-mt-unsafe)
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Creates a new, empty temporary file in the folder `dirFd` that no other
// process can have opened; returns its descriptor and name.
// .<name>.<pid>-<random>.tmp: the process id tells a temporary file that a
// killed save left behind from one that a running save is about to rename.
QByteArray TempPrefix(const QByteArray& baseName)
{
    return "." + baseName.left(100) + ".";
}

QByteArray NewTempName(const QByteArray& baseName)
{
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    quint64 tag;
    {
        std::lock_guard lock(mutex);
        tag = random();
    }
    return TempPrefix(baseName) + QByteArray::number(::getpid()) + "-" + QByteArray::number(tag, 36) + ".tmp";
}

// A save killed in the moment between naming its finished file and renaming
// it over the target (or during the whole write, where the file system has
// no unnamed files) leaves its temporary file. The next save of the same
// file removes such files of processes that no longer run.
void RemoveLeftoverTemps(int dirFd, const QByteArray& baseName)
{
    const QByteArray prefix = TempPrefix(baseName);
    for (const QByteArray& entry : RawNames(dirFd)) {
        if (!entry.startsWith(prefix) || !entry.endsWith(".tmp"))
            continue;
        const QByteArray middle = entry.mid(prefix.size(), entry.size() - prefix.size() - 4);
        const qsizetype dash = middle.indexOf('-');
        bool isNumber = false;
        const qint64 pid = middle.left(dash).toLongLong(&isNumber);
        if (dash <= 0 || !isNumber || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(dirFd, entry.constData(), 0);
    }
}

int CreateTempAt(int dirFd, const QByteArray& baseName, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = NewTempName(baseName);
        const int fd =
            ::openat(dirFd, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An unnamed file (O_TMPFILE) in the folder `dirFd`, or -1 where the file
// system has none or the process cannot give it a name later (that goes
// through /proc/self/fd).
int CreateUnnamedAt(int dirFd)
{
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFds)
        return -1;
    return ::openat(dirFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
}

// Gives the complete unnamed file a temporary name in the folder (a link
// cannot replace a file: the rename that follows does).
bool NameUnnamedAt(int fd, int dirFd, const QByteArray& baseName, QByteArray& tempName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = NewTempName(baseName);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, tempName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    tempName.clear();
    return false;
}

// Writes `parts` (or the content of `sourceFd`) to a new file in `dirFd` and
// renames it to `name`, replacing what was there (a link is replaced, never
// written through). The new file has no name until it is complete (an
// unnamed O_TMPFILE file, named and renamed in two calls in a row at the
// end), so a write interrupted - a crash, kill -9, a power cut - leaves no
// temporary file behind but in that moment; where the file system has no
// unnamed files a named temporary file is used. The next save removes what
// an interrupted one left.
// The new file gets `mode` and, when `owner` is given, the owner and group of
// the file it replaces (root saving a user's file leaves it the user's). On
// failure errno says why.
struct Owner
{
    uid_t uid;
    gid_t gid;
};

bool ReplaceAt(int dirFd, const QByteArray& name, const QList<QByteArrayView>* parts, int sourceFd, mode_t mode,
               const std::optional<Owner>& owner = std::nullopt)
{
    int error = 0;
    const auto check = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
        return ok;
    };
    QByteArray tempName;
    Fd out(CreateUnnamedAt(dirFd));
    const bool unnamed = out.Valid();
    if (!unnamed)
        out.Reset(CreateTempAt(dirFd, name, tempName));
    if (!check(out.Valid()))
        return false;
    bool ok = true;
    if (parts) {
        for (const QByteArrayView part : *parts)
            ok = ok && check(WriteAll(out.Get(), part.data(), part.size()));
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(sourceFd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (!check(got >= 0)) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (!check(WriteAll(out.Get(), buffer, got))) {
                ok = false;
                break;
            }
        }
    }
    if (ok && owner) {
        struct stat st
        {
        };
        if (::fstat(out.Get(), &st) == 0 && (st.st_uid != owner->uid || st.st_gid != owner->gid) &&
            ::fchown(out.Get(), owner->uid, owner->gid) != 0) {
            // Only the group may stay another (a user who is not in the
            // old file's group); a file must never change hands.
            ok = check(st.st_uid == owner->uid);
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    ok = ok && check(::fchmod(out.Get(), mode) == 0);
    ok = ok && check(::fdatasync(out.Get()) == 0);
    if (unnamed) {
        // Named and renamed in two calls in a row: the new file has a name
        // of its own for as short a time as can be.
        ok = ok && check(NameUnnamedAt(out.Get(), dirFd, name, tempName));
        ok = ok && check(::renameat(dirFd, tempName.constData(), dirFd, name.constData()) == 0);
        ok = check(out.Close()) && ok;
    } else {
        ok = check(out.Close()) && ok;
        ok = ok && check(::renameat(dirFd, tempName.constData(), dirFd, name.constData()) == 0);
    }
    if (!ok && !tempName.isEmpty())
        ::unlinkat(dirFd, tempName.constData(), 0);
    if (ok)
        RemoveLeftoverTemps(dirFd, name);
    if (!ok)
        errno = error;
    return ok;
}

// Writes `parts` into the existing file `name` itself, for a file with
// several hard links (a new file renamed over one name would part it from
// the others, which would keep the old content) and for another user's file
// that a normal user may write but could not give back to its owner. The
// room for the new content is taken first, so a full disk fails before a
// byte of the file changes; only a crash in the middle of the write itself
// can leave it part old, part new, the price of keeping it one file. On
// failure errno says why.
bool RewriteInPlaceAt(int dirFd, const QByteArray& name, const QList<QByteArrayView>& parts,
                      const struct stat& expected)
{
    Fd out(::openat(dirFd, name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st
    {
    };
    if (!out.Valid() || ::fstat(out.Get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
        errno = EAGAIN; // replaced meanwhile
        return false;
    }
    qint64 total = 0;
    for (const QByteArrayView part : parts)
        total += part.size();
    if (total > st.st_size) {
        const int reserved = ::fallocate(out.Get(), FALLOC_FL_KEEP_SIZE, 0, off_t(total));
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    // The file was just opened: the writes start at its beginning.
    for (const QByteArrayView part : parts) {
        if (!WriteAll(out.Get(), part.data(), part.size()))
            return false;
    }
    if (::ftruncate(out.Get(), off_t(total)) != 0 || ::fdatasync(out.Get()) != 0)
        return false;
    return out.Close();
}

// Follows the symbolic links at the end of `path` to the name the content
// lives under: a settings file kept in a dotfiles folder and linked into
// place is saved there, and the link stays. A link whose target does not
// exist yet names the file to create. False (ELOOP) for a loop.
bool ResolveFinalLinks(QByteArray& path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st
        {
        };
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size()) {
            errno = length == 0 ? ENOENT : errno;
            return false;
        }
        target.truncate(length);
        if (target.startsWith('/')) {
            path = target;
        } else {
            const qsizetype slash = path.lastIndexOf('/');
            path = slash < 0 ? target : path.left(slash + 1) + target;
        }
    }
    errno = ELOOP;
    return false;
}

// True when the existing file may not be written by this process, as a
// read-only file may not on Windows. Root passes every permission check, so
// for root a file nobody may write to (0444) counts as read-only too.
bool IsReadOnlyAt(int dirFd, const QByteArray& name, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::faccessat(dirFd, name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Splits a path into its folder (opened) and its last name.
bool OpenParent(const QString& path, Fd& dirFd, QByteArray& name)
{
    const QByteArray native = Native(path);
    if (native.isEmpty() || native.endsWith('/'))
        return false;
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    name = native.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    dirFd.Reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dirFd.Valid();
}

// The mount a folder belongs to: its file system and, where the kernel
// tells, the mount itself (a bind mount of a folder of the same file system
// has the same device).
struct MountIdentity
{
    dev_t device = 0;
    quint64 mountId = 0;
    bool hasMountId = false;
    bool operator==(const MountIdentity& other) const
    {
        return device == other.device && (!hasMountId || !other.hasMountId || mountId == other.mountId);
    }
};

// name empty: the folder dirFd itself.
std::optional<MountIdentity> MountOf(int dirFd, const QByteArray& name)
{
    struct statx info
    {
    };
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name.constData(), flags, STATX_BASIC_STATS | STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    MountIdentity mount;
    mount.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    mount.hasMountId = (info.stx_mask & STATX_MNT_ID) != 0;
    mount.mountId = mount.hasMountId ? quint64(info.stx_mnt_id) : 0;
    return mount;
}

// Deletes what the folder holds without ever crossing into another mount
// (another file system, or a bind mount of a folder from elsewhere): a
// mount point inside is left with everything in it, and the result is false.
bool RemoveContentsAt(int dirFd, const MountIdentity& mount, int depthLeft)
{
    bool ok = true;
    for (const QByteArray& name : RawNames(dirFd)) {
        struct stat st
        {
        };
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const std::optional<MountIdentity> inner = MountOf(dirFd, name);
            if (!inner || !(*inner == mount)) {
                ok = false; // a mount point: its files belong to another file system
                continue;
            }
            Fd sub(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.Valid() || depthLeft <= 0) {
                ok = false;
                continue;
            }
            if (!RemoveContentsAt(sub.Get(), mount, depthLeft - 1))
                ok = false;
            sub.Close();
            if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(dirFd, name.constData(), 0) != 0) {
            ok = false;
        }
    }
    return ok;
}

// The folder being made by a copy, so that a target inside its own source is
// never copied into itself.
struct CopyRoot
{
    dev_t device = 0;
    ino_t inode = 0;
};

bool CopyContentsAt(int sourceFd, const QList<QByteArray>& names, int targetFd, const CopyRoot& root, int depthLeft)
{
    bool ok = true;
    for (const QByteArray& name : names) {
        struct stat st
        {
        };
        if (::fstatat(sourceFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        struct stat existing
        {
        };
        const bool targetExists = ::fstatat(targetFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISLNK(st.st_mode)) {
            // The link itself is copied, with its text unchanged.
            QByteArray linkText(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), '\0');
            const ssize_t length = ::readlinkat(sourceFd, name.constData(), linkText.data(), size_t(linkText.size()));
            if (length < 0 || length >= linkText.size()) {
                ok = false;
                continue;
            }
            linkText.truncate(length);
            if (targetExists && (S_ISDIR(existing.st_mode) || ::unlinkat(targetFd, name.constData(), 0) != 0)) {
                ok = false;
                continue;
            }
            if (::symlinkat(linkText.constData(), targetFd, name.constData()) != 0)
                ok = false;
        } else if (S_ISREG(st.st_mode)) {
            Fd in(::openat(sourceFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!in.Valid() || (targetExists && S_ISDIR(existing.st_mode)) ||
                !ReplaceAt(targetFd, name, nullptr, in.Get(), st.st_mode & 0777))
                ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == root.device && st.st_ino == root.inode)
                continue; // the copy being made, inside its own source
            if (depthLeft <= 0) {
                ok = false;
                continue;
            }
            if (!targetExists && ::mkdirat(targetFd, name.constData(), 0777) != 0) {
                ok = false;
                continue;
            }
            Fd from(::openat(sourceFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // O_NOFOLLOW: a link in the target's place is never written through.
            Fd to(::openat(targetFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!from.Valid() || !to.Valid() ||
                !CopyContentsAt(from.Get(), RawNames(from.Get()), to.Get(), root, depthLeft - 1))
                ok = false;
        } else {
            ok = false; // devices, pipes and sockets are not copied
        }
    }
    return ok;
}

bool MakeFolderPath(const QString& path)
{
    const QStringList pieces = path.split('/');
    QString built = path.startsWith('/') ? QStringLiteral("/") : QString();
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        built += piece;
        if (!MakeFolder(built))
            return false;
        built += '/';
    }
    return IsFolder(path);
}

} // namespace

QList<Entry> ListFolder(const QString& folder)
{
    QList<Entry> entries;
    if (folder.isEmpty())
        return entries;
    Fd dir(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return entries;
    for (const QByteArray& raw : RawNames(dir.Get())) {
        struct stat st
        {
        };
        if (::fstatat(dir.Get(), raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Entry entry;
        entry.name = DecodeName(raw);
        entry.isLink = S_ISLNK(st.st_mode);
        if (entry.isLink) {
            struct stat target
            {
            };
            entry.kind =
                ::fstatat(dir.Get(), raw.constData(), &target, 0) == 0 ? KindOf(target.st_mode) : EntryKind::Other;
        } else {
            entry.kind = KindOf(st.st_mode);
        }
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(EncodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool IsFolder(const QString& path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (::mkdir(Native(path).constData(), 0777) == 0)
        return true;
    return errno == EEXIST && IsFolder(path);
}

bool RemoveTree(const QString& folder, int maxDepth)
{
    // A trailing "/" would make a link to a folder count as that folder.
    QString path = folder;
    while (path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    const QByteArray native = Native(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return ::unlink(native.constData()) == 0; // the link goes, never what it points to
    if (!S_ISDIR(st.st_mode))
        return false;
    Fd dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid())
        return false;
    const std::optional<MountIdentity> mount = MountOf(dir.Get(), QByteArray());
    bool ok = mount && RemoveContentsAt(dir.Get(), *mount, maxDepth);
    dir.Close();
    if (::rmdir(native.constData()) != 0)
        ok = false;
    return ok;
}

bool CopyTree(const QString& source, const QString& target, int maxDepth)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    // The source is listed before the target is made, so that a target
    // inside the source is not part of the copy.
    Fd from(::open(Native(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only a source that is not there is an empty one: one that is there but
    // cannot be opened as a folder is a failure, never an empty copy.
    const bool sourceMissing = !from.Valid() && errno == ENOENT;
    const QList<QByteArray> names = from.Valid() ? RawNames(from.Get()) : QList<QByteArray>();
    bool ok = true;
    if (!IsFolder(target) && !MakeFolderPath(target))
        ok = false;
    if (!from.Valid())
        return sourceMissing && ok && IsFolder(target); // nothing to copy
    Fd to(::open(Native(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat targetInfo
    {
    };
    if (!to.Valid() || ::fstat(to.Get(), &targetInfo) != 0)
        return false;
    return CopyContentsAt(from.Get(), names, to.Get(), CopyRoot{targetInfo.st_dev, targetInfo.st_ino}, maxDepth) && ok;
}

bool MoveNoReplace(const QString& from, const QString& to, bool* transient)
{
    if (transient)
        *transient = false;
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QByteArray source = Native(from);
    const QByteArray target = Native(to);
    int error = 0;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // The file system cannot refuse to replace: a file is linked under its
        // new name (which fails when that name exists) and then unlinked; a
        // folder is renamed only after checking that nothing has the new name.
        struct stat st
        {
        };
        if (::lstat(source.constData(), &st) != 0) {
            error = errno;
        } else if (!S_ISDIR(st.st_mode) && ::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        } else {
            struct stat existing
            {
            };
            if (::lstat(target.constData(), &existing) == 0)
                error = EEXIST;
            else if (::rename(source.constData(), target.constData()) == 0)
                return true;
            else
                error = errno;
        }
    }
    if (transient) {
        *transient = error == EBUSY || error == EAGAIN || error == EINTR || error == ETXTBSY || error == EACCES ||
                     error == EPERM;
    }
    return false;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    return WriteFileAtomic(path, QList<QByteArrayView>{QByteArrayView(bytes)});
}

bool WriteFileAtomic(const QString& path, const QList<QByteArrayView>& parts)
{
    QByteArray native = Native(path);
    if (native.isEmpty() || native.endsWith('/')) {
        errno = EINVAL;
        return false;
    }
    if (!ResolveFinalLinks(native))
        return false;
    Fd dir;
    QByteArray name;
    if (!OpenParent(DecodeName(native), dir, name))
        return false;
    struct stat existing
    {
    };
    if (::fstatat(dir.Get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return false;
        return ReplaceAt(dir.Get(), name, &parts, -1, NewFileMode());
    }
    if (S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (IsReadOnlyAt(dir.Get(), name, existing)) {
        errno = EACCES;
        return false;
    }
    // A file with several names, or another user's file this user may write
    // (a shared, group-writable one) but cannot give back to its owner after
    // a replacement: written in place, so it stays one file and its owner's.
    const bool foreign = ::geteuid() != 0 && existing.st_uid != ::geteuid();
    if (S_ISREG(existing.st_mode) && (existing.st_nlink > 1 || foreign))
        return RewriteInPlaceAt(dir.Get(), name, parts, existing);
    return ReplaceAt(dir.Get(), name, &parts, -1, existing.st_mode & 07777, Owner{existing.st_uid, existing.st_gid});
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes)
{
    if (path.isEmpty())
        return false;
    Fd in(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st
    {
    };
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return false;
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (data.size() + got > maxBytes)
            return false;
        data.append(buffer, got);
    }
    bytes = data;
    return true;
}

} // namespace FileSystem
