// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

// The registry: keys holding typed values (text REG_SZ, 32-bit number DWORD)
// in two hives, the user's (HKEY_CURRENT_USER) and the machine's
// (HKEY_LOCAL_MACHINE). Each hive is one UTF-8 text file in the .reg export
// syntax (a hive exported in UTF-16, either byte order, with or without its
// byte-order mark, is read and written back in the same form):
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Kestrune\Orvela\Wallpapers]
//     "ActiveThemeList"="Orvela"
//     "UpdateSecondInterval"=dword:0000003c
//
// Inside a string, "\" and the double quote are escaped with "\" (line
// breaks as \n and \r, so that every value stays on one line).
//
// Key paths are relative to the hive and separated by "\"
// ("Software\Kestrune\Orvela\Settings"); key and value names compare without
// regard to case. The empty value name is the key's default value ("@").
//
// Several programs share the hives (the main program, the screensaver, the
// utilities): reads see what another process wrote (the file is read again
// whenever it changed on disk), and every write is a read-modify-write of the
// whole file under a lock file (<hive>.lock), written to a temporary file and
// renamed, so concurrent writers lose nothing. A damaged or hand-edited hive
// never stops a program: unreadable lines are skipped with one message on
// standard error. A hive that is no text file at all (binary) reads as empty,
// is said to be unreadable and is never written over. All functions are
// thread-safe.
enum class RegistryHive
{
    CurrentUser,
    LocalMachine,
};

enum class RegistryValueType
{
    String, // REG_SZ
    Dword,  // REG_DWORD
};

class RegistryStore
{
  public:
    // The hive's file is looked up (Locations::UserHivePath / MachineHivePath)
    // at each call, so a changed environment takes effect at once.
    explicit RegistryStore(RegistryHive hive);

    // A hive in an explicit file (tests, tools). The root name written in the
    // file is HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE after `hive`.
    RegistryStore(RegistryHive hive, const QString& filePath);

    QString FilePath() const;

    // Reads: nullopt when the key or value is missing or has another type.
    std::optional<QString> ReadString(const QString& key, const QString& name) const;
    std::optional<uint32_t> ReadDword(const QString& key, const QString& name) const;
    std::optional<RegistryValueType> ValueType(const QString& key, const QString& name) const;

    // Writes create the key (and the keys above it) and the hive's folder when
    // missing. False when the hive cannot be written.
    bool WriteString(const QString& key, const QString& name, const QString& value);
    bool WriteDword(const QString& key, const QString& name, uint32_t value);

    // True when the value (or key with everything below it) was deleted or
    // did not exist; false when the hive cannot be written.
    bool DeleteValue(const QString& key, const QString& name);
    bool DeleteKey(const QString& key);

    bool KeyExists(const QString& key) const;

    // Deletes the hive's file, and its lock file, when it holds nothing any
    // more: no value and no line kept unread (a symbolic link, or a file
    // that cannot be read, is left alone). True when the file is gone.
    bool DeleteFileWhenEmpty();

    // Names as stored (first spelling seen), sorted without regard to case.
    QStringList EnumSubkeys(const QString& key) const;
    QStringList EnumValues(const QString& key) const;

  private:
    RegistryHive m_hive;
    QString m_filePath; // empty: looked up at each call
};

// The hive's root name in files and messages: "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString RegistryHiveName(RegistryHive hive);
