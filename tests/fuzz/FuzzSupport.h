// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// What the harnesses share: a private folder for the files a reader takes
// by path (made once per run; XDG_DATA_HOME and the hives point into it, so
// no harness ever touches the real home folder).
class FuzzFolder
{
  public:
    static FuzzFolder& Get()
    {
        static FuzzFolder folder;
        return folder;
    }
    QString Path() const { return m_dir.path(); }
    // Writes the input to a file of that name in the folder; its path.
    QString Write(const QString& name, const std::uint8_t* data, std::size_t size) const
    {
        const QString file = m_dir.filePath(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(reinterpret_cast<const char*>(data), qint64(size));
        return file;
    }

  private:
    FuzzFolder()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        qputenv("ORVELA_USER_HIVE", QFile::encodeName(m_dir.filePath("user.reg")));
        qputenv("ORVELA_MACHINE_HIVE", QFile::encodeName(m_dir.filePath("machine.reg")));
    }
    QTemporaryDir m_dir;
};

inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
