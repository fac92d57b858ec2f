// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// compose_bench: runs the product's wallpaper compositor on one image over
// monitors given on the command line, without a display and without touching
// the user's settings (a private settings store in a temporary folder), and
// prints the time of each stage: load, place, effects, overlays, write.
//
//   compose_bench --monitors 1920x1080+0+0,2560x1440+1920+0 [--primary N]
//                 --image PATH [--style Cycle|Collage] [--layout Extend|Mirror]
//                 [--position StretchSmart|StretchFillScreen|TileIdentical|TileFlip|Center]
//                 [--fill GlobalTint|CustomColor|RandomColor] [--color RRGGBB]
//                 [--effects Blur:100,Negative:50] [--calendar] [--info "text"]
//                 [--seed N] [--repeat N] [--out PATH] [--full-decode] [--show | --show-from-file]
//   compose_bench --restore PATH [--repeat N]
//
// --full-decode decodes a JPEG at its full size (as before the reduced
// decode), to compare pictures and times. --show makes the X display
// ($DISPLAY) show each composition: the program's wallpaper update (the
// canvas handed over in memory, the bitmap written after it is shown where
// the desktop needs no file); --show-from-file has the setter read the bitmap
// back from disk instead; the "show" column times that step, "shown" the
// time from the start until the display shows the picture. --restore shows
// a stored wallpaper bitmap as the program does at log-on (no composition)
// and prints the time of each showing. The resident
// memory before the first composition and the peak after the last are
// printed, from /proc/self/status.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "engine/common/RandomSource.h"
#include "engine/compose/DesktopWallpaperObject.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/effects/WallpaperEffect.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/system/DesktopWallpaperSetter.h"
#include "tests/mock/FakeMonitorSource.h"

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "compose_bench: %s\n", qPrintable(message));
    return 2;
}

double Ms(std::int64_t ns)
{
    return double(ns) / 1e6;
}

// A kB figure of /proc/self/status (VmRSS, VmHWM); 0 when unknown.
long StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool ParseMonitors(const QString& text, int primary, QList<MonitorDesc>& monitors)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)([+-]\\d+)([+-]\\d+)$"));
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRegularExpressionMatch m = pattern.match(items[i].trimmed());
        if (!m.hasMatch())
            return false;
        monitors.append(FakeMonitorSource::Monitor(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                                                   m.captured(2).toInt(), i == primary));
    }
    return !monitors.isEmpty();
}

// Stores a setting by its stored word after checking that it is one.
bool StoreWord(const TextSetting& setting, const QString& word, const QStringList& allowed)
{
    if (!allowed.contains(word))
        return false;
    WriteProfileString(setting, word);
    return true;
}

// The log-on start's step: the stored bitmap onto the display, in a
// process that needs nothing of a graphical application.
int Restore(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString path = args.value(args.indexOf(QStringLiteral("--restore")) + 1);
    const qsizetype repeatAt = args.indexOf(QStringLiteral("--repeat"));
    const int repeat = repeatAt > 0 ? args.value(repeatAt + 1).toInt() : 1;
    if (path.isEmpty())
        return Fail("--restore PATH: the bitmap to show");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return Fail("--restore needs an X display (DISPLAY)");
    for (int run = 1; run <= std::max(repeat, 1); ++run) {
        const auto start = std::chrono::steady_clock::now();
        const SystemResult shown = CurrentWallpaperSetter()->ShowWallpaper(path);
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        if (!shown)
            return Fail("the X display did not take the wallpaper: " + shown.message);
        std::printf("restore %d: %.1f ms\n", run, Ms(ns));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--restore") == 0)
            return Restore(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A private settings store and data folder: never the user's.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Fail("cannot make a temporary folder");
    qputenv("ORVELA_USER_HIVE", (scratch.path() + "/HKEY_CURRENT_USER.reg").toUtf8());
    qputenv("ORVELA_MACHINE_HIVE", (scratch.path() + "/HKEY_LOCAL_MACHINE.reg").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = scratch.path() + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }

    QGuiApplication app(argc, argv);
    // The calendar's month and weekday names come from the program's texts.
    InitResources(QStringLiteral("Orvela"));
    QStringList args = app.arguments();
    args.removeFirst();

    QString monitorsText = QStringLiteral("1920x1080+0+0");
    int primary = 0;
    QString imagePath;
    QString outPath = scratch.path() + "/Desktop Wallpaper.bmp";
    QString effectsText;
    quint32 seed = CRandomGenerator::TimeSeed();
    int repeat = 1;
    bool fullDecode = false;
    enum class Show
    {
        No,
        FromMemory,
        FromFile
    } show = Show::No;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        bool ok = true;
        if (a == "--monitors")
            monitorsText = value();
        else if (a == "--primary")
            primary = value().toInt(&ok);
        else if (a == "--image")
            imagePath = value();
        else if (a == "--style")
            ok = StoreWord(Setting::Wallpapers::WallpaperUpdateStyle, value(), {"Cycle", "Collage"});
        else if (a == "--layout")
            ok = StoreWord(Setting::Wallpapers::WallpaperMultiScreenLayout, value(), {"Extend", "Mirror"});
        else if (a == "--position")
            ok = StoreWord(Setting::Wallpapers::WallpaperPosition, value(),
                           {"StretchSmart", "StretchFillScreen", "TileIdentical", "TileFlip", "Center"});
        else if (a == "--fill")
            ok = StoreWord(Setting::Wallpapers::WallpaperEmptySpaceFill, value(),
                           {"GlobalTint", "CustomColor", "RandomColor", "TileIdentical", "TileFlip"});
        else if (a == "--color") {
            const uint rgb = value().toUInt(&ok, 16);
            WriteProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor,
                            int(MakeColorRef(int(rgb >> 16), int(rgb >> 8), int(rgb))));
        } else if (a == "--effects")
            effectsText = value();
        else if (a == "--calendar")
            WriteProfileInt(Setting::Wallpapers::CalendarShow, 1);
        else if (a == "--info") {
            WriteProfileInt(Setting::Wallpapers::InfoShow, 1);
            WriteProfileString(Setting::Wallpapers::InfoText, value());
        } else if (a == "--seed")
            seed = value().toUInt(&ok);
        else if (a == "--repeat")
            repeat = value().toInt(&ok);
        else if (a == "--out")
            outPath = value();
        else if (a == "--full-decode")
            fullDecode = true;
        else if (a == "--show")
            show = Show::FromMemory;
        else if (a == "--show-from-file")
            show = Show::FromFile;

        else
            return Fail("unknown argument " + a);
        if (!ok)
            return Fail("bad value for " + a);
    }
    if (imagePath.isEmpty())
        return Fail("--image PATH is required");

    QList<MonitorDesc> monitors;
    if (!ParseMonitors(monitorsText, primary, monitors))
        return Fail("bad --monitors (WxH+X+Y,...): " + monitorsText);
    SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>(monitors));
    CDesktopInfo desktop;
    desktop.Rebuild();

    QList<CWallpaperEffect> effects;
    for (const QString& item : effectsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const int type = GetEffectTypeFromName(parts[0]);
        if (type == 0)
            return Fail("unknown effect " + parts[0]);
        effects.append(CWallpaperEffect(type, parts.size() > 1 ? parts[1].toInt() : 100));
    }

    CRandomGenerator random(seed);
    CDesktopWallpaperObject wallpaper;
    wallpaper.SetDesktopInfo(&desktop);
    wallpaper.SetRandomSource(&random);
    wallpaper.SetEffects(&effects);
    wallpaper.SetSourceImagePath(imagePath);
    wallpaper.SetReducedDecode(!fullDecode);
    if (show != Show::No && qEnvironmentVariableIsEmpty("DISPLAY"))
        return Fail("--show needs an X display (DISPLAY)");

    std::printf("canvas %dx%d, %lld monitor(s), image %s\n", desktop.GetVirtualSize().width(),
                desktop.GetVirtualSize().height(), static_cast<long long>(monitors.size()), qPrintable(imagePath));
    std::printf("%-6s %9s %9s %9s %9s %9s %9s %9s %9s\n", "run", "load", "place", "effects", "overlays", "write",
                "show", "shown", "total");
    const long baselineKb = StatusKb("VmRSS");
    std::vector<double> totals;
    std::vector<double> shownTimes;
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count();
    };
    for (int run = 1; run <= std::max(repeat, 1); ++run) {
        ComposeStageTimes times;
        wallpaper.SetStageTimes(&times);
        const auto start = std::chrono::steady_clock::now();
        std::int64_t showNs = 0;
        std::int64_t shownNs = 0; // from the start until the display shows the picture
        if (show == Show::FromMemory) {
            // The update as the program runs it: where the desktop takes the
            // picture from memory, the bitmap is written after it is shown.
            if (!wallpaper.UpdateDesktopWallpaper())
                return Fail("the update failed (unreadable image, no monitors, the output cannot be written or "
                            "the X display did not take the wallpaper)");
            showNs = times.show;
            shownNs =
                times.shownAt - std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        } else {
            wallpaper.ReadSettings();
            if (!wallpaper.ComposeWithImage(outPath))
                return Fail("the composition failed (unreadable image, no monitors or the output cannot be written)");
        }
        if (show == Show::FromFile) {
            // The step the wallpaper update ends with.
            const auto showStart = std::chrono::steady_clock::now();
            const bool shown = SetDesktopWallpaperFile(outPath, nullptr);
            showNs = since(showStart);
            shownNs = since(start);
            if (!shown)
                return Fail("the X display did not take the wallpaper");
        }
        const double total = Ms(since(start));
        totals.push_back(total);
        shownTimes.push_back(Ms(shownNs));
        std::printf("%-6d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", run, Ms(times.load), Ms(times.place),
                    Ms(times.effects), Ms(times.overlays), Ms(times.write), Ms(showNs), Ms(shownNs), total);
    }
    if (show == Show::FromMemory) {
        QFile::remove(outPath);
        if (!QFile::copy(GetDesktopWallpaperBmpPath(), outPath))
            return Fail("cannot copy Desktop Wallpaper.bmp to " + outPath);
    }
    std::sort(totals.begin(), totals.end());
    std::printf("median total %.1f ms (milliseconds), written to %s\n", totals[totals.size() / 2], qPrintable(outPath));
    if (show != Show::No) {
        std::sort(shownTimes.begin(), shownTimes.end());
        std::printf("median shown %.1f ms: from the start until the display shows the picture\n",
                    shownTimes[shownTimes.size() / 2]);
    }
    const long peakKb = StatusKb("VmHWM");
    std::printf("resident before the first composition %.1f MB, peak %.1f MB: %.1f MB above (MB = 2^20 bytes)\n",
                double(baselineKb) / 1024.0, double(peakKb) / 1024.0, double(peakKb - baselineKb) / 1024.0);
    return 0;
}
