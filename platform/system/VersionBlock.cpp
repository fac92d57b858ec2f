// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/VersionBlock.h"

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/core/FileSystem.h"

namespace {

// Limits that no real block or program comes near; anything beyond is
// treated as damage, not read.
constexpr quint64 kMaxSectionCount = 65536;
constexpr quint64 kMaxBlockSize = quint64{64} * 1024;
constexpr quint64 kMaxNameTableSize = quint64{16} * 1024 * 1024;
// The closing empty key takes a turn of the parser's loop too, so a block can hold at most 255
// pairs.
constexpr int kMaxEntries = 256;

// Reads just enough of an ELF file to find one section by its name. ReadHeader must succeed first:
// it sets the word size, the byte order and the place of the section table, which the other
// methods work from. The file is borrowed and must outlive the reader.
class ElfReader
{
  public:
    explicit ElfReader(QFile& file) : m_file(file) {}

    // Settles word size and byte order from the 16 identification bytes first, since the offsets
    // and numbers read after them depend on both. After false, Find must not be used.
    bool ReadHeader()
    {
        const QByteArray ident = ReadAt(0, 16);
        if (ident.size() != 16 || std::memcmp(ident.constData(),
                                              "\x7f"
                                              "ELF",
                                              4) != 0)
            return false;
        m_is64 = ident[4] == 2;
        if (ident[4] != 1 && ident[4] != 2)
            return false;
        m_bigEndian = ident[5] == 2;
        if (ident[5] != 1 && ident[5] != 2)
            return false;
        const QByteArray header = ReadAt(0, m_is64 ? 64 : 52);
        if (header.size() != (m_is64 ? 64 : 52))
            return false;
        m_sectionOffset = m_is64 ? Number(header, 40, 8) : Number(header, 32, 4);
        m_sectionEntrySize = Number(header, m_is64 ? 58 : 46, 2);
        m_sectionCount = Number(header, m_is64 ? 60 : 48, 2);
        m_nameIndex = Number(header, m_is64 ? 62 : 50, 2);
        // An entry larger than the standard 64 or 40 bytes is accepted, because ReadSection takes
        // this size as the step between entries; with a smaller one the entries would overlap.
        if (m_sectionOffset == 0 || m_sectionEntrySize < (m_is64 ? 64u : 40u))
            return false;
        // Many sections: the real numbers are kept in section 0.
        if (m_sectionCount == 0 || m_nameIndex == 0xffff) {
            // ReadSection can already be used here: it needs the table's offset and entry size,
            // not the section count.
            Section first;
            if (!ReadSection(0, first))
                return false;
            if (m_sectionCount == 0)
                m_sectionCount = first.size;
            if (m_nameIndex == 0xffff)
                m_nameIndex = first.link;
        }
        return m_sectionCount > 0 && m_sectionCount <= kMaxSectionCount && m_nameIndex < m_sectionCount;
    }

    struct Section
    {
        quint64 name = 0;
        quint64 type = 0;
        quint64 offset = 0;
        quint64 size = 0;
        quint64 link = 0;
    };

    bool ReadSection(quint64 index, Section& out)
    {
        // The product cannot overflow, with an index below 65536 and a 16-bit entry size, but
        // adding the offset from the file can: a sum that wrapped is smaller than that offset.
        const quint64 at = m_sectionOffset + index * m_sectionEntrySize;
        if (at < m_sectionOffset)
            return false;
        const QByteArray entry = ReadAt(at, m_is64 ? 64 : 40);
        if (entry.size() != (m_is64 ? 64 : 40))
            return false;
        out.name = Number(entry, 0, 4);
        out.type = Number(entry, 4, 4);
        out.offset = m_is64 ? Number(entry, 24, 8) : Number(entry, 16, 4);
        out.size = m_is64 ? Number(entry, 32, 8) : Number(entry, 20, 4);
        out.link = m_is64 ? Number(entry, 40, 4) : Number(entry, 24, 4);
        return true;
    }

    std::optional<QByteArray> Contents(const Section& s, quint64 limit)
    {
        // A section of this type takes no room in the file, so its offset and size describe no
        // bytes to read.
        constexpr quint64 kNoBits = 8;
        // Checked before the read, so that a damaged size never asks for a huge buffer. An end
        // that wraps past 64 bits is refused as well. In a file of 1000 bytes, offset 900 with
        // size 200 ends at 1100 and gives nothing.
        if (s.type == kNoBits || s.size > limit || s.offset + s.size < s.offset ||
            s.offset + s.size > static_cast<quint64>(m_file.size()))
            return std::nullopt;
        QByteArray bytes = ReadAt(s.offset, s.size);
        if (static_cast<quint64>(bytes.size()) != s.size)
            return std::nullopt;
        return bytes;
    }

    // A section's name is an offset into the name table, so that table is loaded once and the
    // sections are compared with it in order. The first match decides, even when Contents then
    // refuses it.
    std::optional<QByteArray> Find(const char* wanted)
    {
        Section names;
        if (!ReadSection(m_nameIndex, names))
            return std::nullopt;
        const std::optional<QByteArray> table = Contents(names, kMaxNameTableSize);
        if (!table)
            return std::nullopt;
        const QByteArray target(wanted);
        for (quint64 i = 1; i < m_sectionCount; ++i) {
            Section s;
            if (!ReadSection(i, s))
                return std::nullopt;
            // A name offset outside the table skips this section only, while an entry that cannot
            // be read ends the search.
            if (s.name >= static_cast<quint64>(table->size()))
                continue;
            const char* name = table->constData() + s.name;
            const qsizetype room = table->size() - static_cast<qsizetype>(s.name);
            // The length is measured within what is left of the table, so a name without a closing
            // zero is not followed past the end. Comparing lengths also keeps a longer name with
            // the same beginning from matching.
            if (qstrnlen(name, static_cast<uint>(room)) == static_cast<uint>(target.size()) &&
                std::memcmp(name, target.constData(), static_cast<size_t>(target.size())) == 0)
                return Contents(s, kMaxBlockSize);
        }
        return std::nullopt;
    }

  private:
    // Gives fewer bytes than asked for, or none, at the end of the file or on a failure; callers
    // compare the size with what they need.
    QByteArray ReadAt(quint64 offset, quint64 size)
    {
        if (offset > static_cast<quint64>(m_file.size()) || !m_file.seek(static_cast<qint64>(offset)))
            return {};
        return m_file.read(static_cast<qint64>(size));
    }

    quint64 Number(const QByteArray& bytes, int at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            // Goes from the most significant byte down in either byte order. The little-endian
            // bytes 34 12 are taken as 12, then 34, and the value grows from 0x12 to 0x1234.
            const auto byte = static_cast<quint8>(bytes[at + (m_bigEndian ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    QFile& m_file;
    bool m_is64 = false;
    bool m_bigEndian = false;
    quint64 m_sectionOffset = 0;
    quint64 m_sectionEntrySize = 0;
    quint64 m_sectionCount = 0;
    quint64 m_nameIndex = 0;
};

} // namespace

std::optional<VersionBlock> ParseVersionBlock(const QByteArray& bytes)
{
    const QByteArray magic(kVersionBlockMagic);
    // The size test comes before the index, so that the byte after the magic text exists when it
    // is looked at.
    if (!bytes.startsWith(magic) || bytes.size() <= magic.size() || bytes[magic.size()] != '\0')
        return std::nullopt;
    VersionBlock block;
    qsizetype at = magic.size() + 1;
    // Takes the text up to the next zero byte and steps over that byte. Without one it returns
    // false, so a block cut off in the middle is refused as a whole.
    auto next = [&](QByteArray& text) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            return false;
        text = bytes.mid(at, end - at);
        at = end + 1;
        return true;
    };
    for (int n = 0; n < kMaxEntries; ++n) {
        QByteArray key;
        QByteArray value;
        if (!next(key))
            return std::nullopt;
        // The only successful end; bytes after the empty key are ignored.
        if (key.isEmpty())
            return block;
        if (!next(value))
            return std::nullopt;
        // A key that comes twice keeps its later value.
        block.values.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return std::nullopt;
}

std::optional<VersionBlock> ReadVersionBlock(const QString& path)
{
    // Only a regular file is read: a pipe or a device by that name (a
    // screensaver path from a list or a folder) would block the read.
    const int fd = FileSystem::OpenForReading(path);
    struct stat st
    {
    };
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on the returns below; until
    // then each failure has to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    if (file.size() < 64)
        return std::nullopt;
    ElfReader elf(file);
    if (!elf.ReadHeader())
        return std::nullopt;
    const std::optional<QByteArray> section = elf.Find(kVersionSectionName);
    if (!section)
        return std::nullopt;
    return ParseVersionBlock(*section);
}
