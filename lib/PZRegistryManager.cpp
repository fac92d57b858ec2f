// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/PZRegistryManager.h"

// Remembers a hive and path instead of holding a system handle; ReadString looks the value up
// through a RegistryStore on each call. The old key is dropped first, so a failed open leaves
// none.
bool CPZRegistryManager::OpenKey(RegistryHive hive, const QString& keyPath)
{
    m_key.reset();
    if (!RegistryStore(hive).KeyExists(keyPath))
        return false;
    m_key = OpenedKey{hive, keyPath};
    return true;
}

void CPZRegistryManager::CloseKey()
{
    m_key.reset();
}

bool CPZRegistryManager::ReadString(const QString& valueName, QString& value) const
{
    value.clear();
    if (!m_key)
        return false;
    const std::optional<QString> text = RegistryStore(m_key->hive).ReadString(m_key->path, valueName);
    if (!text)
        return false;
    value = *text;
    return true;
}
