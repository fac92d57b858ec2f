// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <concepts>
#include <initializer_list>
#include <variant>

#include <QString>

// printf-style formatting of texts: FormatString("%s\\%02d", name, 7).
// Conversions d i u x X o c s f F e E g G and %%, with flags (- + space 0 #),
// width and precision (also "*"), length modifiers accepted and ignored. "%s"
// takes a QString or a C string (UTF-8); "%c" a character code. A missing
// argument formats as 0 or an empty text; never fails.
using FormatArg = std::variant<long long, unsigned long long, double, QString>;

QString FormatStringArgs(const QString& format, std::initializer_list<FormatArg> args);

namespace FormatStringDetail {
template <typename T> FormatArg ToArg(const T& value)
{
    // bool, the signed integers and the enumerations print as numbers.
    if constexpr (std::same_as<T, bool> || std::signed_integral<T> || std::is_enum_v<T>)
        return static_cast<long long>(value);
    else if constexpr (std::unsigned_integral<T>)
        return static_cast<unsigned long long>(value);
    else if constexpr (std::floating_point<T>)
        return static_cast<double>(value);
    else if constexpr (std::same_as<T, QChar>)
        return static_cast<long long>(value.unicode());
    else
        return QString(value);
}
} // namespace FormatStringDetail

template <typename... Args> QString FormatString(const QString& format, const Args&... args)
{
    return FormatStringArgs(format, {FormatStringDetail::ToArg(args)...});
}
