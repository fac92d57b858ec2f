// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QString>

#include "platform/core/RegistryStore.h"

// Reads text values from one registry key that its user opens and closes:
//     CPZRegistryManager reg;
//     if (reg.OpenKey(RegistryHive::LocalMachine, "Software\\Kestrune\\Orvela"))
//         reg.ReadString("InstallDir", dir);
//     reg.CloseKey();
// A key that could not be opened makes every read fail.
class CPZRegistryManager
{
  public:
    CPZRegistryManager() = default;
    virtual ~CPZRegistryManager() = default;

    // Opens the key for reading; false (and no key) when it does not exist.
    bool OpenKey(RegistryHive hive, const QString& keyPath);
    void CloseKey();
    bool IsOpen() const { return m_key.has_value(); }

    // True and the value's text when the open key holds a text value of that
    // name; false and an empty string otherwise.
    bool ReadString(const QString& valueName, QString& value) const;

  private:
    struct OpenedKey
    {
        RegistryHive hive;
        QString path;
    };
    std::optional<OpenedKey> m_key;
};
