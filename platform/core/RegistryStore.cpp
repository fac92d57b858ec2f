// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <QFile>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include "CommonResourceIds.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"
#include "platform/core/TextCodec.h"
#include "platform/core/UserNotices.h"
#include "platform/resources/Resources.h"

namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00";

struct Value
{
    QString name;
    RegistryValueType type = RegistryValueType::String;
    QString text;
    uint32_t dword = 0;
};

// Bounds that keep a small hostile hive from costing every program time and
// memory: a key deeper than this, or with a longer path, is an unreadable
// section (kept in the file as it is) and cannot be written.
constexpr qsizetype kMaxKeyDepth = 512;
constexpr qsizetype kMaxKeyPathLength = 16384;

struct Key
{
    QString path;                         // as first spelt, "" for the hive's root
    QList<Value> values;                  // in file order
    QHash<QString, qsizetype> valueIndex; // folded value name -> index in values
    QStringList rawLines;                 // lines of this section that we cannot read, kept as they are

    Value* Find(const QString& name)
    {
        const auto it = valueIndex.constFind(name.toCaseFolded());
        return it == valueIndex.cend() ? nullptr : &values[it.value()];
    }
    const Value* Find(const QString& name) const { return const_cast<Key*>(this)->Find(name); }
    // Adds the value, or replaces the one of the same name (keeping its
    // first spelling when keepName).
    void Set(const Value& value, bool keepName)
    {
        if (Value* existing = Find(value.name)) {
            const QString name = existing->name;
            *existing = value;
            if (keepName)
                existing->name = name;
            return;
        }
        valueIndex.insert(value.name.toCaseFolded(), values.size());
        values.append(value);
    }
    bool Remove(const QString& name)
    {
        const auto it = valueIndex.constFind(name.toCaseFolded());
        if (it == valueIndex.cend())
            return false;
        values.removeAt(it.value());
        valueIndex.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            valueIndex.insert(values.at(i).name.toCaseFolded(), i);
        return true;
    }
};

// How the file's text is stored; a write keeps it (a hive exported in
// UTF-16 stays UTF-16 for the tools that made it).
enum class HiveEncoding
{
    Text8Bit, // UTF-8, or the Western code page line by line
    Utf16LE,
    Utf16BE,
};

// One hive's content. Keys are found by a folded form of their path, which
// also sorts parents before their children. A key read from the file is
// stored alone (its parents exist implicitly, see KeyExistsIn), so a deep
// key costs its own path once, not once per level.
struct HiveData
{
    QMap<QString, Key> keys;
    QStringList preamble;           // unreadable lines before the first section
    QList<QStringList> rawSections; // sections we cannot read (header line first)
    HiveEncoding encoding = HiveEncoding::Text8Bit;
    bool byteOrderMark = false;
};

struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct CacheEntry
{
    FileIdentity identity;
    bool settled = false; // the file was older than the clock's coarseness when read
    HiveData data;
    size_t reportedDigest = 0;  // content whose unreadable lines were last reported
    bool unreadable = false;    // the file is there but could not be read: it is never written over
    int reportedWriteError = 0; // why the last write failed, said once; 0 after a write that worked
};

QMutex& StoreMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, CacheEntry>& Cache()
{
    static QHash<QString, CacheEntry> cache;
    return cache;
}

QStringList SplitKeyPath(const QString& path)
{
    return path.split('\\', Qt::SkipEmptyParts);
}

QString FoldKey(const QStringList& pieces)
{
    // \x01 between pieces sorts a key right before the keys below it.
    return pieces.join(QChar(1)).toCaseFolded();
}

QString FoldKey(const QString& path)
{
    return FoldKey(SplitKeyPath(path));
}

FileIdentity Identify(const QString& filePath)
{
    FileIdentity id;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

// A file changed in place within the file system's clock step can keep its
// size and time stamp: only an identity taken well after the last change is
// trusted to stand for the content (a missing file always is).
bool IsSettled(const FileIdentity& id)
{
    if (!id.exists)
        return true;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nowNs - id.mtimeNs > qint64(2) * 1000000000;
}

bool KeyWithinBounds(const QStringList& pieces)
{
    if (pieces.size() > kMaxKeyDepth)
        return false;
    qsizetype length = 0;
    for (const QString& piece : pieces)
        length += piece.size() + 1;
    return length <= kMaxKeyPathLength;
}

// Adds the key alone (a section read from the file); returns it.
Key& AddKey(HiveData& data, const QStringList& pieces)
{
    const QString folded = FoldKey(pieces);
    auto it = data.keys.find(folded);
    if (it == data.keys.end())
        it = data.keys.insert(folded, Key{pieces.join('\\'), {}, {}, {}});
    return it.value();
}

// Adds the key and every key above it (a write: the file then lists the
// parents, as an export does); returns the key.
Key& EnsureKey(HiveData& data, const QStringList& pieces)
{
    QString folded, path;
    for (qsizetype n = 0; n < pieces.size(); ++n) {
        if (n > 0) {
            folded += QChar(1);
            path += '\\';
        }
        folded += pieces.at(n).toCaseFolded();
        path += pieces.at(n);
        if (!data.keys.contains(folded))
            data.keys.insert(folded, Key{path, {}, {}, {}});
    }
    if (!data.keys.contains(QString()))
        data.keys.insert(QString(), Key{});
    return data.keys[folded];
}

// A key exists when it was stored or any key below it was.
bool KeyExistsIn(const HiveData& data, const QString& folded)
{
    if (folded.isEmpty() || data.keys.contains(folded))
        return true;
    const QString below = folded + QChar(1);
    const auto it = data.keys.lowerBound(below);
    return it != data.keys.cend() && it.key().startsWith(below);
}

// Quoted text as the file keeps it. A UTF-16 surrogate without its partner
// (a file name whose bytes are not UTF-8 is held that way) has no UTF-8 form:
// it is written as \uXXXX so that it reads back as itself.
QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            } else {
                // D800..DFFF: always four hex digits.
                out += QLatin1String("\\u") + QString::number(c.unicode(), 16).toUpper();
            }
        } else if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c == '"')
            out += QLatin1String("\\\"");
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// Reads a quoted string starting at line[pos] == '"'; pos ends past the
// closing quote. False when the quote is not closed.
bool ReadQuoted(const QString& line, qsizetype& pos, QString& out)
{
    out.clear();
    ++pos;
    while (pos < line.size()) {
        const QChar c = line.at(pos++);
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const QChar e = line.at(pos++);
        if (e == 'u' && pos + 4 <= line.size()) {
            bool ok = false;
            const ushort unit = QStringView(line).mid(pos, 4).toUShort(&ok, 16);
            if (ok && QChar::isSurrogate(unit)) {
                out += QChar(unit);
                pos += 4;
                continue;
            }
        }
        out += e == 'n' ? QChar('\n') : e == 'r' ? QChar('\r') : e;
    }
    return false;
}

// Parses one value line ("name"=data or @=data).
bool ParseValueLine(const QString& line, Value& value)
{
    qsizetype pos = 0;
    if (line.startsWith('@')) {
        value.name.clear();
        pos = 1;
    } else if (line.startsWith('"')) {
        if (!ReadQuoted(line, pos, value.name))
            return false;
    } else {
        return false;
    }
    while (pos < line.size() && line.at(pos).isSpace())
        ++pos;
    if (pos >= line.size() || line.at(pos) != '=')
        return false;
    ++pos;
    while (pos < line.size() && line.at(pos).isSpace())
        ++pos;
    const QStringView data = QStringView(line).mid(pos).trimmed();
    if (data.startsWith('"')) {
        qsizetype at = pos;
        if (!ReadQuoted(line, at, value.text) || !QStringView(line).mid(at).trimmed().isEmpty())
            return false;
        value.type = RegistryValueType::String;
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6);
        bool ok = false;
        const qulonglong number = digits.toULongLong(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith('+') || digits.startsWith('-'))
            return false;
        value.type = RegistryValueType::Dword;
        value.dword = uint32_t(number);
        return true;
    }
    return false;
}

struct HiveText
{
    QString text;
    HiveEncoding encoding = HiveEncoding::Text8Bit;
    bool byteOrderMark = false;
    bool readable = true; // false: not a text file at all
};

// UTF-16 without a byte-order mark shows itself by the zero bytes of its
// first line: every character of that line is Latin ("Windows Registry
// Editor", a section, a value), so one byte of each pair is zero, and which
// one tells the byte order.
std::optional<HiveEncoding> Utf16ByZeroPattern(const QByteArray& bytes)
{
    qsizetype pairs = 0, zeroLow = 0, zeroHigh = 0;
    for (qsizetype i = 0; i + 1 < bytes.size() && pairs < 256; i += 2, ++pairs) {
        const char first = bytes.at(i);
        const char second = bytes.at(i + 1);
        if ((first == '\n' && second == 0) || (first == 0 && second == '\n'))
            break;
        zeroLow += first == 0 ? 1 : 0;
        zeroHigh += second == 0 ? 1 : 0;
    }
    if (pairs < 2)
        return std::nullopt;
    if (zeroHigh == pairs && zeroLow == 0)
        return HiveEncoding::Utf16LE;
    if (zeroLow == pairs && zeroHigh == 0)
        return HiveEncoding::Utf16BE;
    return std::nullopt;
}

QString DecodeUtf16(QByteArrayView bytes, HiveEncoding encoding)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar a = uchar(bytes.at(2 * i));
        const uchar b = uchar(bytes.at(2 * i + 1));
        text[i] = encoding == HiveEncoding::Utf16LE ? QChar(ushort(a | (b << 8))) : QChar(ushort((a << 8) | b));
    }
    return text;
}

QByteArray EncodeUtf16(const QString& text, HiveEncoding encoding, bool byteOrderMark)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    auto put = [&](ushort unit) {
        if (encoding == HiveEncoding::Utf16LE) {
            bytes.append(char(unit & 0xFF));
            bytes.append(char(unit >> 8));
        } else {
            bytes.append(char(unit >> 8));
            bytes.append(char(unit & 0xFF));
        }
    };
    if (byteOrderMark)
        put(0xFEFF);
    for (const QChar c : text)
        put(c.unicode());
    return bytes;
}

// A text file holds no control characters but line ends, tabs, form feeds
// and an end-of-file mark; a hive with any other (a zero byte above all) is
// binary, and no line of it can be kept as it is.
bool LooksLikeText(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v' && u != 0x1A)
            return false;
    }
    return true;
}

HiveText DecodeHiveText(const QByteArray& bytes)
{
    HiveText decoded;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        decoded.encoding = bytes.startsWith("\xFF\xFE") ? HiveEncoding::Utf16LE : HiveEncoding::Utf16BE;
        decoded.byteOrderMark = true;
        decoded.text = DecodeUtf16(QByteArrayView(bytes).sliced(2), decoded.encoding);
    } else if (const std::optional<HiveEncoding> utf16 = Utf16ByZeroPattern(bytes)) {
        decoded.encoding = *utf16;
        decoded.text = DecodeUtf16(bytes, decoded.encoding);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        decoded.text = QString::fromUtf8(bytes.mid(3));
    } else {
        // A hand-edited file may be in the Western code page: read as UTF-8
        // its accented letters would be lost on the next write.
        decoded.text = DecodeText8Bit(bytes);
    }
    decoded.readable = LooksLikeText(decoded.text);
    return decoded;
}

HiveData Parse(const QString& text, const QByteArray& bytes, const QString& hiveName, const QString& filePath,
               size_t& reportedDigest)
{
    HiveData data;
    AddKey(data, {});
    Key* current = nullptr;
    QStringList* rawSection = nullptr;
    int unreadable = 0;
    int firstBad = 0;
    bool sawHeader = false;
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!sawHeader && (trimmed == QLatin1String(kHeader) || trimmed == QLatin1String("REGEDIT4"))) {
            sawHeader = true;
            continue;
        }
        auto keepRaw = [&](bool damaged) {
            if (damaged && unreadable++ == 0)
                firstBad = int(i + 1);
            if (rawSection)
                rawSection->append(line);
            else if (current)
                current->rawLines.append(line);
            else
                data.preamble.append(line);
        };
        if (trimmed.startsWith(';')) {
            keepRaw(false); // a comment
            continue;
        }
        if (trimmed.startsWith('[')) {
            current = nullptr;
            rawSection = nullptr;
            const QStringList pieces = trimmed.endsWith(']') && !trimmed.startsWith(QLatin1String("[-"))
                                           ? SplitKeyPath(trimmed.mid(1, trimmed.size() - 2))
                                           : QStringList();
            if (!pieces.isEmpty() && pieces.first().compare(hiveName, Qt::CaseInsensitive) == 0 &&
                KeyWithinBounds(pieces.mid(1))) {
                current = &AddKey(data, pieces.mid(1));
            } else {
                if (unreadable++ == 0)
                    firstBad = int(i + 1);
                data.rawSections.append(QStringList{line});
                rawSection = &data.rawSections.last();
            }
            continue;
        }
        Value value;
        if (rawSection || !current || !ParseValueLine(trimmed, value)) {
            keepRaw(true);
            continue;
        }
        current->Set(value, false);
    }
    const size_t digest = qHash(bytes) | 1;
    if (unreadable > 0 && digest != reportedDigest) {
        reportedDigest = digest;
        std::fprintf(stderr,
                     "Orvela: %d unreadable line(s) in the registry file \"%s\" (first at line %d) were skipped; "
                     "they are kept in the file as they are.\n",
                     unreadable, QFile::encodeName(filePath).constData(), firstBad);
    }
    return data;
}

QByteArray Serialize(const HiveData& data, const QString& hiveName)
{
    QString out = QLatin1String(kHeader) + QLatin1String("\r\n\r\n");
    if (!data.preamble.isEmpty())
        out += data.preamble.join(QLatin1String("\r\n")) + QLatin1String("\r\n\r\n");
    for (const Key& key : data.keys) {
        if (key.path.isEmpty() && key.values.isEmpty() && key.rawLines.isEmpty())
            continue;
        out += '[' + hiveName + (key.path.isEmpty() ? QString() : '\\' + key.path) + QLatin1String("]\r\n");
        for (const Value& value : key.values) {
            out += value.name.isEmpty() ? QStringLiteral("@") : '"' + Escape(value.name) + '"';
            if (value.type == RegistryValueType::Dword)
                out += QStringLiteral("=dword:%1\r\n").arg(value.dword, 8, 16, QChar('0'));
            else
                out += QLatin1String("=\"") + Escape(value.text) + QLatin1String("\"\r\n");
        }
        for (const QString& raw : key.rawLines)
            out += raw + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    for (const QStringList& section : data.rawSections)
        out += section.join(QLatin1String("\r\n")) + QLatin1String("\r\n\r\n");
    if (data.encoding != HiveEncoding::Text8Bit)
        return EncodeUtf16(out, data.encoding, data.byteOrderMark);
    return out.toUtf8();
}

// The hive as it is on disk now (from the cache when the file did not
// change). Call with the store's mutex held.
const HiveData& Load(const QString& filePath, const QString& hiveName)
{
    CacheEntry& entry = Cache()[filePath];
    const FileIdentity id = Identify(filePath);
    if (entry.settled && entry.identity == id && !entry.data.keys.isEmpty())
        return entry.data;
    QByteArray bytes;
    entry.unreadable = id.exists && !FileSystem::ReadWholeFile(filePath, bytes, qint64(64) << 20);
    HiveText decoded = entry.unreadable ? HiveText{} : DecodeHiveText(bytes);
    if (entry.unreadable) {
        std::fprintf(stderr, "Orvela: the registry file \"%s\" cannot be read.\n",
                     QFile::encodeName(filePath).constData());
    } else if (!decoded.readable) {
        // Binary content: read as lines and written back it would be lost.
        entry.unreadable = true;
        decoded = HiveText{};
        const size_t digest = qHash(bytes) | 1;
        if (digest != entry.reportedDigest) {
            entry.reportedDigest = digest;
            std::fprintf(stderr, "Orvela: the registry file \"%s\" is unreadable: it is not a text file.\n",
                         QFile::encodeName(filePath).constData());
        }
    }
    entry.data = Parse(decoded.text, bytes, hiveName, filePath, entry.reportedDigest);
    entry.data.encoding = decoded.encoding;
    entry.data.byteOrderMark = decoded.byteOrderMark;
    entry.identity = Identify(filePath) == id ? id : FileIdentity{};
    entry.settled = IsSettled(entry.identity);
    return entry.data;
}

const Key* FindKey(const HiveData& data, const QString& key)
{
    const auto it = data.keys.constFind(FoldKey(key));
    return it == data.keys.cend() ? nullptr : &it.value();
}

const Value* FindValue(const HiveData& data, const QString& key, const QString& name)
{
    const Key* found = FindKey(data, key);
    return found ? found->Find(name) : nullptr;
}

// Holds the hive's lock file for the life of the object.
class HiveLock
{
  public:
    explicit HiveLock(const QString& filePath)
    {
        m_fd = ::open(QFile::encodeName(filePath + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return;
        int result;
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        m_locked = result == 0;
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Locked() const { return m_locked; }

  private:
    int m_fd = -1;
    bool m_locked = false;
};

bool MakeFolders(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString built = folder.startsWith('/') ? QStringLiteral("/") : QString();
    for (const QString& piece : folder.split('/', Qt::SkipEmptyParts)) {
        built += piece;
        if (!FileSystem::MakeFolder(built))
            return false;
        built += '/';
    }
    return true;
}

// The cause of the user's notice that a hive's changes are not saved.
QString SaveNoticeCause(const QString& filePath)
{
    return QStringLiteral("settings-save:") + filePath;
}

// Tells the user that a hive's changes are not saved, in the language in
// force (the text is looked up now, on whatever thread failed: look-ups are
// safe from any thread). A program without a resource module has no text to
// tell and no frame to show it.
void RaiseSaveNotice(const QString& filePath, int textId, const QString& reason = QString())
{
    const QString format = LoadResString(textId);
    if (format.isEmpty())
        return;
    RaiseUserNotice(SaveNoticeCause(filePath), reason.isNull() ? format.arg(filePath) : format.arg(filePath, reason));
}

// Read-modify-write of the whole hive under its lock. `change` edits the
// data and returns false when nothing changed (then nothing is written).
template <typename Change> bool Modify(const QString& filePath, const QString& hiveName, Change change)
{
    if (filePath.isEmpty())
        return false;
    QMutexLocker locker(&StoreMutex());
    const qsizetype slash = filePath.lastIndexOf('/');
    if (slash > 0 && !MakeFolders(filePath.left(slash))) {
        std::fprintf(stderr, "Orvela: the folder of the registry file \"%s\" cannot be created.\n",
                     QFile::encodeName(filePath).constData());
        RaiseSaveNotice(filePath, IDS_SETTINGS_FOLDER_NOT_CREATED);
        return false;
    }
    HiveLock lock(filePath);
    if (!lock.Locked()) {
        std::fprintf(stderr, "Orvela: the registry file \"%s\" cannot be locked.\n",
                     QFile::encodeName(filePath).constData());
        RaiseSaveNotice(filePath, IDS_SETTINGS_NOT_LOCKED);
        return false;
    }
    HiveData data = Load(filePath, hiveName);
    if (Cache()[filePath].unreadable) {
        // Writing now would replace every setting the file holds with the one change.
        std::fprintf(stderr, "Orvela: the registry file \"%s\" is unreadable; it is left unchanged.\n",
                     QFile::encodeName(filePath).constData());
        RaiseSaveNotice(filePath, IDS_SETTINGS_UNREADABLE);
        return false;
    }
    if (!change(data))
        return true;
    const QByteArray bytes = Serialize(data, hiveName);
    if (!FileSystem::WriteFileAtomic(filePath, bytes)) {
        // Said once while the same cause stays (a full disk would otherwise
        // add a line at every scheduled update).
        const int error = errno != 0 ? errno : EIO;
        CacheEntry& failed = Cache()[filePath];
        if (failed.reportedWriteError != error) {
            failed.reportedWriteError = error;
            std::fprintf(stderr, "Orvela: the registry file \"%s\" cannot be written: %s.\n",
                         // glibc's strerror writes into a buffer per thread.
                         QFile::encodeName(filePath).constData(),
                         std::strerror(error)); // NOLINT(concurrency-mt-unsafe)
            RaiseSaveNotice(filePath, IDS_SETTINGS_NOT_WRITTEN,
                            QString::fromLocal8Bit(std::strerror(error))); // NOLINT(concurrency-mt-unsafe)
        }
        return false;
    }
    ResolveUserNotice(SaveNoticeCause(filePath));
    CacheEntry& entry = Cache()[filePath];
    entry.reportedWriteError = 0;
    entry.data = std::move(data);
    entry.identity = Identify(filePath);
    entry.settled = IsSettled(entry.identity);
    if (entry.reportedDigest != 0)
        entry.reportedDigest = qHash(bytes) | 1; // the lines kept were reported already
    return true;
}

// False when the key already holds the value as it is: then the file is not
// written again (a wallpaper update sets several values that seldom change,
// and each write waits for the disk).
bool SetValue(HiveData& data, const QStringList& pieces, const Value& value)
{
    Key& key = EnsureKey(data, pieces);
    if (const Value* existing = key.Find(value.name)) {
        if (existing->type == value.type && existing->text == value.text && existing->dword == value.dword)
            return false;
    }
    key.Set(value, true);
    return true;
}

} // namespace

QString RegistryHiveName(RegistryHive hive)
{
    return hive == RegistryHive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                             : QStringLiteral("HKEY_LOCAL_MACHINE");
}

RegistryStore::RegistryStore(RegistryHive hive) : m_hive(hive) {}

RegistryStore::RegistryStore(RegistryHive hive, const QString& filePath) : m_hive(hive), m_filePath(filePath) {}

QString RegistryStore::FilePath() const
{
    if (!m_filePath.isEmpty())
        return m_filePath;
    return m_hive == RegistryHive::CurrentUser ? Locations::UserHivePath() : Locations::MachineHivePath();
}

std::optional<QString> RegistryStore::ReadString(const QString& key, const QString& name) const
{
    const QString path = FilePath();
    if (path.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&StoreMutex());
    const Value* value = FindValue(Load(path, RegistryHiveName(m_hive)), key, name);
    if (!value || value->type != RegistryValueType::String)
        return std::nullopt;
    return value->text;
}

std::optional<uint32_t> RegistryStore::ReadDword(const QString& key, const QString& name) const
{
    const QString path = FilePath();
    if (path.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&StoreMutex());
    const Value* value = FindValue(Load(path, RegistryHiveName(m_hive)), key, name);
    if (!value || value->type != RegistryValueType::Dword)
        return std::nullopt;
    return value->dword;
}

std::optional<RegistryValueType> RegistryStore::ValueType(const QString& key, const QString& name) const
{
    const QString path = FilePath();
    if (path.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&StoreMutex());
    const Value* value = FindValue(Load(path, RegistryHiveName(m_hive)), key, name);
    if (!value)
        return std::nullopt;
    return value->type;
}

bool RegistryStore::WriteString(const QString& key, const QString& name, const QString& value)
{
    const QStringList pieces = SplitKeyPath(key);
    if (!KeyWithinBounds(pieces))
        return false;
    return Modify(FilePath(), RegistryHiveName(m_hive), [&](HiveData& data) {
        return SetValue(data, pieces, Value{name, RegistryValueType::String, value, 0});
    });
}

bool RegistryStore::WriteDword(const QString& key, const QString& name, uint32_t value)
{
    const QStringList pieces = SplitKeyPath(key);
    if (!KeyWithinBounds(pieces))
        return false;
    return Modify(FilePath(), RegistryHiveName(m_hive), [&](HiveData& data) {
        return SetValue(data, pieces, Value{name, RegistryValueType::Dword, QString(), value});
    });
}

bool RegistryStore::DeleteValue(const QString& key, const QString& name)
{
    return Modify(FilePath(), RegistryHiveName(m_hive), [&](HiveData& data) {
        auto it = data.keys.find(FoldKey(key));
        if (it == data.keys.end())
            return false;
        return it->Remove(name);
    });
}

bool RegistryStore::DeleteKey(const QString& key)
{
    const QStringList pieces = SplitKeyPath(key);
    if (pieces.isEmpty())
        return false; // the hive's root cannot be deleted
    return Modify(FilePath(), RegistryHiveName(m_hive), [&](HiveData& data) {
        const QString folded = FoldKey(pieces);
        const QString below = folded + QChar(1);
        bool changed = false;
        for (auto it = data.keys.begin(); it != data.keys.end();) {
            if (it.key() == folded || it.key().startsWith(below)) {
                it = data.keys.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        return changed;
    });
}

bool RegistryStore::DeleteFileWhenEmpty()
{
    const QString path = FilePath();
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&StoreMutex());
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    HiveLock lock(path);
    if (!lock.Locked())
        return false;
    const HiveData& data = Load(path, RegistryHiveName(m_hive));
    if (Cache()[path].unreadable || !data.preamble.isEmpty() || !data.rawSections.isEmpty())
        return false;
    for (const Key& key : data.keys) {
        if (!key.values.isEmpty() || !key.rawLines.isEmpty())
            return false;
    }
    if (::unlink(native.constData()) != 0)
        return false;
    ::unlink(QFile::encodeName(path + ".lock").constData());
    Cache().remove(path);
    return true;
}

bool RegistryStore::KeyExists(const QString& key) const
{
    const QString path = FilePath();
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&StoreMutex());
    return KeyExistsIn(Load(path, RegistryHiveName(m_hive)), FoldKey(key));
}

QStringList RegistryStore::EnumSubkeys(const QString& key) const
{
    QStringList names;
    const QString path = FilePath();
    if (path.isEmpty())
        return names;
    QMutexLocker locker(&StoreMutex());
    const HiveData& data = Load(path, RegistryHiveName(m_hive));
    const QStringList pieces = SplitKeyPath(key);
    if (!KeyExistsIn(data, FoldKey(pieces)))
        return names;
    // Each child once, whether stored itself or only through keys below
    // it: after a child, the walk jumps past its whole subtree.
    const QString prefix = pieces.isEmpty() ? QString() : FoldKey(pieces) + QChar(1);
    auto it = data.keys.lowerBound(prefix);
    while (it != data.keys.cend() && it.key().startsWith(prefix)) {
        if (it.key().size() == prefix.size()) { // the root's own entry
            ++it;
            continue;
        }
        const qsizetype end = it.key().indexOf(QChar(1), prefix.size());
        const QString child = end < 0 ? it.key() : it.key().left(end);
        const QStringList spelt = SplitKeyPath(it->path);
        if (pieces.size() < spelt.size())
            names.append(spelt.at(pieces.size()));
        it = data.keys.lowerBound(child + QChar(2));
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList RegistryStore::EnumValues(const QString& key) const
{
    QStringList names;
    const QString path = FilePath();
    if (path.isEmpty())
        return names;
    QMutexLocker locker(&StoreMutex());
    if (const Key* found = FindKey(Load(path, RegistryHiveName(m_hive)), key)) {
        for (const Value& value : found->values)
            names.append(value.name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}
