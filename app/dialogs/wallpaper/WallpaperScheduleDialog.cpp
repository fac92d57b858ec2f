// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/WallpaperScheduleDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimeEdit>

#include "OrvelaResourceIds.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/Settings.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ResImages.h"

namespace {

// The shortest interval the schedule takes: 0 minutes and 5 seconds.
constexpr int kMinimumSeconds = 5;

// A time of day from minutes after midnight. A damaged stored value outside
// one day is brought into it, so the picker always shows a real time.
QTime TimeOfDay(int minutes)
{
    const int inDay = ((minutes % 1440) + 1440) % 1440;
    return QTime(inDay / 60, inDay % 60, 0);
}

} // namespace

CWallpaperScheduleDialog::CWallpaperScheduleDialog(QWidget* parent) : ResourceDialog(IDD_WALLPAPER_SCHEDULE, parent)
{
    SetHelpButton(IDC_HELP_BUTTON);
}

CWallpaperScheduleDialog::~CWallpaperScheduleDialog() = default;

void CWallpaperScheduleDialog::DoDataExchange(DataExchange& dx)
{
    if (m_onlyControl == 0 || m_onlyControl == IDC_MINUTES)
        dx.Int(IDC_MINUTES, m_minutes, 0, 1440);
    if (m_onlyControl == 0 || m_onlyControl == IDC_SECONDS)
        dx.Int(IDC_SECONDS, m_seconds, 0, 59);
}

bool CWallpaperScheduleDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDI_SCHEDULE));

    const WallpaperScheduleValues stored = ReadWallpaperScheduleValues();
    const int option = stored.mode == WallpaperScheduleInterval ? IDC_INTERVAL
                       : stored.mode == WallpaperScheduleDaily  ? IDC_DAILY
                                                                : IDC_NEVER;
    if (auto* radio = Item<QAbstractButton>(option))
        radio->setChecked(true);

    m_minutes = stored.secondInterval / 60;
    m_seconds = stored.secondInterval % 60;
    if (m_minutes == 0 && m_seconds < kMinimumSeconds)
        m_seconds = kMinimumSeconds;

    if (auto* picker = Item<QTimeEdit>(IDC_TIME)) {
        picker->setDisplayFormat(QStringLiteral("H:mm AP"));
        picker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        picker->setTime(TimeOfDay(stored.everyDayAt));
    }

    for (int id : {IDC_NEVER, IDC_INTERVAL, IDC_DAILY}) {
        if (auto* radio = Item<QAbstractButton>(id))
            connect(radio, &QAbstractButton::clicked, this, [this] { OnBnClickedScheduleOption(); });
    }
    for (int id : {IDC_MINUTES, IDC_SECONDS}) {
        if (auto* edit = Item<QLineEdit>(id)) {
            connect(edit, &QLineEdit::textChanged, this, [this, id] { OnEnChangeInterval(id); });
            connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyIntervalFloor(); });
        }
    }

    UpdateData(false);
    UpdateControlStates();
    return true;
}

int CWallpaperScheduleDialog::CheckedMode() const
{
    const int ids[] = {IDC_NEVER, IDC_INTERVAL, IDC_DAILY};
    for (int mode = 0; mode < 3; ++mode) {
        const auto* radio = Item<QAbstractButton>(ids[mode]);
        if (radio && radio->isChecked())
            return mode;
    }
    return -1;
}

void CWallpaperScheduleDialog::OnBnClickedScheduleOption()
{
    UpdateControlStates();
}

void CWallpaperScheduleDialog::UpdateControlStates()
{
    const int mode = CheckedMode();
    if (mode < 0)
        return;
    const bool interval = mode == WallpaperScheduleInterval;
    const bool daily = mode == WallpaperScheduleDaily;
    Item(IDC_MINUTES)->setEnabled(interval);
    Item(IDC_SECONDS)->setEnabled(interval);
    Item(IDC_TIME)->setEnabled(daily);
}

void CWallpaperScheduleDialog::OnEnChangeInterval(int id)
{
    // Every change is read with the checks, so an empty or out-of-range entry
    // is reported at once, and once: the other field's value is not checked
    // again on each keystroke here.
    m_onlyControl = id;
    UpdateData(true);
    m_onlyControl = 0;
}

void CWallpaperScheduleDialog::ApplyIntervalFloor()
{
    // An interval under 5 seconds turns into 5 seconds once the user is done
    // with the field: corrected at each keystroke, "45" typed after a 0
    // minutes would become "55" (the "4" turned into "5" before the "5").
    // The entries were checked as they were typed: an invalid one was
    // reported then and is not reported again here.
    bool minutesOk = false;
    bool secondsOk = false;
    const int minutes = Item<QLineEdit>(IDC_MINUTES)->text().trimmed().toInt(&minutesOk);
    const int seconds = Item<QLineEdit>(IDC_SECONDS)->text().trimmed().toInt(&secondsOk);
    if (!minutesOk || !secondsOk || minutes != 0 || seconds < 0 || seconds >= kMinimumSeconds)
        return;
    m_minutes = 0;
    m_seconds = kMinimumSeconds;
    UpdateData(false);
}

void CWallpaperScheduleDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // The values just passed their checks: the floor needs no second one.
    if (m_minutes == 0 && m_seconds < kMinimumSeconds)
        m_seconds = kMinimumSeconds;
    const int mode = CheckedMode();
    if (mode < 0)
        return;
    const QTime time = Item<QTimeEdit>(IDC_TIME)->time();
    WriteProfileInt(Setting::Wallpapers::Schedule, mode);
    WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, m_minutes * 60 + m_seconds);
    WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, time.hour() * 60 + time.minute());
    EndDialog(IDOK);
}

WallpaperScheduleValues ReadWallpaperScheduleValues()
{
    WallpaperScheduleValues values;
    values.mode = GetProfileInt(Setting::Wallpapers::Schedule);
    values.secondInterval = GetProfileInt(Setting::Wallpapers::UpdateSecondInterval);
    values.everyDayAt = GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt);
    return values;
}

void ApplyWallpaperScheduleChange(CMainFrame& frame, const WallpaperScheduleValues& before,
                                  const WallpaperScheduleValues& after)
{
    bool rearm = false;
    if (after.mode != before.mode) {
        if (after.mode == WallpaperScheduleNever) {
            frame.KillScheduleTimers();
        } else if (after.mode == WallpaperScheduleInterval || after.mode == WallpaperScheduleDaily) {
            rearm = true;
        }
    } else if (after.mode == WallpaperScheduleInterval) {
        rearm = after.secondInterval != before.secondInterval;
    } else if (after.mode == WallpaperScheduleDaily) {
        rearm = after.everyDayAt != before.everyDayAt;
    }
    if (rearm) {
        frame.KillScheduleTimers();
        frame.StartScheduleTimer();
    }
}

int RunWallpaperScheduleDialog(QWidget* parent, CMainFrame* frame)
{
    const WallpaperScheduleValues before = ReadWallpaperScheduleValues();
    CWallpaperScheduleDialog dialog(parent);
    const int result = dialog.DoModal();
    if (result == IDOK && frame)
        ApplyWallpaperScheduleChange(*frame, before, ReadWallpaperScheduleValues());
    return result;
}
