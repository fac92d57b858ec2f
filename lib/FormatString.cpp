// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/FormatString.h"

#include <cstdio>
#include <string>

namespace {

// Expands printf-style directives against a list of typed arguments. FormatStringArgs copies plain
// text, parses each directive into flags, width, precision and a conversion letter, and takes
// values in order from an ArgReader. The As... helpers convert whatever type an argument holds
// into the one the conversion needs, with null (no argument left) giving zero or an empty text.
// Numbers then go to the C library through CFormat, while characters and texts are padded by Pad.
long long AsSigned(const FormatArg* arg)
{
    if (!arg)
        return 0;
    if (const auto* v = std::get_if<long long>(arg))
        return *v;
    if (const auto* v = std::get_if<unsigned long long>(arg))
        return static_cast<long long>(*v);
    if (const auto* v = std::get_if<double>(arg))
        return static_cast<long long>(*v);
    return std::get<QString>(*arg).toLongLong();
}

class ArgReader
{
  public:
    ArgReader(const FormatArg* begin, const FormatArg* end) : m_it(begin), m_end(end) {}

    // Once the list is used up the position stays at the end, so further calls keep returning
    // null.
    const FormatArg* Next() { return m_it == m_end ? nullptr : m_it++; }

    long long NextInt() { return AsSigned(Next()); }

  private:
    const FormatArg* m_it;
    const FormatArg* m_end;
};

// A signed argument keeps its 64-bit pattern: -1 under "%x" prints as ffffffffffffffff.
unsigned long long AsUnsigned(const FormatArg* arg)
{
    if (const auto* v = arg ? std::get_if<unsigned long long>(arg) : nullptr)
        return *v;
    return static_cast<unsigned long long>(AsSigned(arg));
}

double AsDouble(const FormatArg* arg)
{
    if (!arg)
        return 0.0;
    if (const auto* v = std::get_if<double>(arg))
        return *v;
    if (const auto* v = std::get_if<long long>(arg))
        return double(*v);
    if (const auto* v = std::get_if<unsigned long long>(arg))
        return double(*v);
    // The three number types are ruled out by now, so the get cannot throw; text that is no number
    // gives 0.
    return std::get<QString>(*arg).toDouble();
}

QString AsText(const FormatArg* arg)
{
    if (!arg)
        return {};
    if (const auto* v = std::get_if<QString>(arg))
        return *v;
    if (const auto* v = std::get_if<long long>(arg))
        return QString::number(*v);
    if (const auto* v = std::get_if<unsigned long long>(arg))
        return QString::number(*v);
    // QString::number keeps six significant digits here, so 3.0 becomes "3".
    return QString::number(std::get<double>(*arg));
}

QString Pad(const QString& text, int width, bool left)
{
    // Also covers a width of -1, meaning none was given.
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), QChar(' '));
    return left ? text + fill : fill + text;
}

// Formats one number with the C library, from a directive we built ourselves
// (so the argument's type always matches it).
template <typename T> QString CFormat(const std::string& spec, T value)
{
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0)
        return {};
    // snprintf returns the length without the closing zero, so 511 characters is the most that
    // fits; for more, the value is formatted again at its exact size.
    if (size_t(n) < sizeof buffer)
        return QString::fromLatin1(buffer, n);
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    return QString::fromLatin1(big.data(), n);
}

} // namespace

QString FormatStringArgs(const QString& format, std::initializer_list<FormatArg> args)
{
    ArgReader reader(args.begin(), args.end());
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != '%') {
            out += c;
            continue;
        }
        // Remembers the "%" so that an unknown or unfinished directive can be copied out
        // unchanged.
        const qsizetype start = i;
        ++i;
        if (i < n && format.at(i) == '%') {
            out += '%';
            continue;
        }
        std::string flags;
        while (i < n && QStringLiteral("-+ 0#").contains(format.at(i)))
            flags += char(format.at(i++).unicode());
        int width = -1;
        if (i < n && format.at(i) == '*') {
            // Stars take their arguments before the value does: "%*.*f" reads width, precision,
            // then the number.
            width = int(reader.NextInt());
            // As in C, a negative width from an argument means left alignment: -6 becomes the flag
            // "-" and width 6.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++i;
        } else {
            // The max turns the "not given" -1 into 0 before the first digit: "12" goes from -1 to
            // 1 to 12.
            while (i < n && format.at(i).isDigit())
                width = std::max(width, 0) * 10 + format.at(i++).digitValue();
        }
        int precision = -1;
        if (i < n && format.at(i) == '.') {
            ++i;
            precision = 0;
            if (i < n && format.at(i) == '*') {
                // A negative precision counts as not given, because the later steps test for >= 0.
                precision = int(reader.NextInt());
                ++i;
            } else {
                while (i < n && format.at(i).isDigit())
                    precision = precision * 10 + format.at(i++).digitValue();
            }
        }
        // The caps bound how much padding or how many digits one directive can produce.
        width = std::min(width, 4096);
        precision = std::min(precision, 4096);
        // Length modifiers can be dropped because integers reach CFormat as 64-bit values with an
        // "ll" of our own.
        while (i < n && QStringLiteral("hlLqjzt").contains(format.at(i)))
            ++i;
        if (i >= n) {
            out += format.mid(start); // an unfinished directive stays as it is
            break;
        }
        const char conversion = char(format.at(i).unicode());
        // Example: "%05hd" with 42 gives flags "0", width 5 and the directive "%05lld", hence
        // "00042".
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        const bool left = flags.find('-') != std::string::npos;
        switch (conversion) {
        case 'd':
        case 'i':
            out += CFormat(spec + "lld", AsSigned(reader.Next()));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            out += CFormat(spec + "ll" + conversion, AsUnsigned(reader.Next()));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            out += CFormat(spec + conversion, AsDouble(reader.Next()));
            break;
        case 'c': {
            // A code above FFFF becomes two UTF-16 units, and Pad counts both towards the width.
            const char32_t code = char32_t(AsUnsigned(reader.Next()));
            out += Pad(QString::fromUcs4(&code, 1), width, left);
            break;
        }
        case 's':
        case 'S': {
            QString text = AsText(reader.Next());
            // Precision cuts the text before padding: "%5.2s" with "abc" gives three blanks and
            // "ab".
            if (precision >= 0)
                text.truncate(precision);
            out += Pad(text, width, left);
            break;
        }
        default:
            out += format.mid(start, i - start + 1); // unknown: kept as written
            break;
        }
    }
    return out;
}
