// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "tests/mock/FakeProcessStarter.h"

// Makes the fake process starter answer like gsettings: what `gsettings set
// SCHEMA KEY VALUE` stores, `gsettings get SCHEMA KEY` answers back quoted.
inline void AnswerLikeGsettings(FakeProcessStarter& starter)
{
    auto stored = std::make_shared<QMap<QString, QString>>();
    starter.SetOutputHandler([stored](const FakeProcessStarter::Call& call) -> std::optional<QByteArray> {
        if (call.arguments.value(0) == "set")
            stored->insert(call.arguments.value(2), call.arguments.value(3));
        if (call.arguments.value(0) == "get")
            return "'" + stored->value(call.arguments.value(2)).toUtf8() + "'\n";
        return QByteArray();
    });
}
