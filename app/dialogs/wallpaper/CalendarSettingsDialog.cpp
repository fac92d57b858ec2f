// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/CalendarSettingsDialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>

#include "OrvelaResourceIds.h"
#include "engine/compose/ComposeWallpaper.h"
#include "engine/overlays/CalendarImage.h"
#include "engine/settings/Settings.h"
#include "platform/image/Image.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/WaitCursor.h"

namespace {

// The size slider runs from 100% at its top (position 0) to 25% at its
// bottom (position 75).
constexpr int kSizeSliderMax = 75;

} // namespace

// Edits whether, where and how large the calendar is drawn, with a live preview. OnInitDialog
// loads the settings into the controls, and the preview is then drawn from the controls alone, so
// it shows values not yet stored. Only OnOK writes the settings. The size slider holds 100 minus
// the percentage, so loading, preview and storing must all convert it alike.
CCalendarSettingsDialog::CCalendarSettingsDialog(QWidget* parent) : ResourceDialog(IDD_CALENDAR_SETTINGS, parent)
{
    SetHelpButton(IDC_HELP_BUTTON);
}

CCalendarSettingsDialog::~CCalendarSettingsDialog() = default;

void CCalendarSettingsDialog::DoDataExchange(DataExchange& dx)
{
    dx.Check(IDC_SHOW_CALENDAR, m_show);
}

bool CCalendarSettingsDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDI_CALENDAR));
    // Only the value 1 counts as shown; any other number leaves the box unchecked.
    m_show = GetProfileInt(Setting::Wallpapers::CalendarShow) == 1 ? 1 : 0;

    auto* horizontal = Item<ClickSlider>(IDC_POS_X);
    auto* vertical = Item<ClickSlider>(IDC_POS_Y);
    auto* size = Item<ClickSlider>(IDC_CALENDAR_SIZE);
    horizontal->setRange(0, 100);
    // A stored position outside 0 to 100 is brought to the nearer end.
    horizontal->setValue(std::clamp(GetProfileInt(Setting::Wallpapers::CalendarPosX), 0, 100));
    // Vertical sliders read from the top: 0 is the top of the area.
    vertical->setInvertedAppearance(true);
    vertical->setInvertedControls(true);
    vertical->setRange(0, 100);
    vertical->setValue(std::clamp(GetProfileInt(Setting::Wallpapers::CalendarPosY), 0, 100));
    size->setInvertedAppearance(true);
    size->setInvertedControls(true);
    size->setRange(0, kSizeSliderMax);
    // A stored size of 40 gives position 60. Limiting the size to 25 to 100 keeps the position
    // within 0 to 75: a stored 10 counts as 25 and gives 75.
    size->setValue(100 - std::clamp(GetProfileInt(Setting::Wallpapers::CalendarSize), 25, 100));
    for (ClickSlider* slider : {horizontal, vertical, size})
        connect(slider, &ClickSlider::released, this, [this] { UpdateCalendarPreview(); });
    connect(Item<QCheckBox>(IDC_SHOW_CALENDAR), &QCheckBox::clicked, this, [this] { OnBnClickedShowCalendar(); });

    // Must come before the preview is drawn, which reads the check box and not m_show.
    UpdateData(false);
    EnableSliders(m_show == 1);
    UpdateCalendarPreview();
    return true;
}

// A disabled slider keeps its value, and OnOK stores it even while the calendar is off.
void CCalendarSettingsDialog::EnableSliders(bool enable)
{
    for (int id : {IDC_POS_X, IDC_POS_Y, IDC_CALENDAR_SIZE})
        Item(id)->setEnabled(enable);
}

void CCalendarSettingsDialog::OnBnClickedShowCalendar()
{
    // The box itself is asked because a click does not update m_show; OnOK fetches it through
    // UpdateData.
    EnableSliders(Item<QCheckBox>(IDC_SHOW_CALENDAR)->isChecked());
    UpdateCalendarPreview();
}

void CCalendarSettingsDialog::UpdateCalendarPreview()
{
    const CWaitCursor wait;
    const bool visible = Item<QCheckBox>(IDC_SHOW_CALENDAR)->isChecked();
    auto* preview = Item<PreviewPicture>(IDC_PREVIEW_PICTURE);
    const QSize area = Item(IDC_CALENDAR_PREVIEW_AREA)->contentsRect().size();

    CxImage image;
    // An empty preview area still gives an image of at least 1 by 1 pixels.
    if (image.Create(std::max(area.width(), 1), std::max(area.height(), 1))) {
        if (visible) {
            FillImage(image, MakeColorRef(32, 64, 192));
            // The whole image plays the part of the monitor, so position and size are worked out
            // relative to it.
            const EdgeRect whole{0, 0, image.GetImageWidth(), image.GetImageHeight()};
            const float posX = float(Item<ClickSlider>(IDC_POS_X)->value()) / 100.0f;
            const float posY = float(Item<ClickSlider>(IDC_POS_Y)->value()) / 100.0f;
            // Turns the slider position back into a fraction of the full size: position 60 gives
            // 0.4.
            const float size = float(100 - Item<ClickSlider>(IDC_CALENDAR_SIZE)->value()) / 100.0f;
            const EdgeRect rect = ComputeCalendarRect(whole, posX, posY, size);
            DrawCalendar(image, rect.left, rect.top, rect.right, rect.bottom);
        } else {
            // A hidden calendar is shown as a plain dark area.
            FillImage(image, MakeColorRef(32, 32, 32));
        }
        preview->SetPicture(image.MakeImageBitmap());
    } else {
        // If the image cannot be created, the old picture is removed, as it would no longer match
        // the controls.
        preview->Clear();
    }
}

void CCalendarSettingsDialog::OnOK()
{
    // If the controls cannot be read, nothing is stored and the dialog stays open.
    if (!UpdateData(true))
        return;
    WriteProfileInt(Setting::Wallpapers::CalendarShow, m_show == 1 ? 1 : 0);
    WriteProfileInt(Setting::Wallpapers::CalendarPosX, Item<ClickSlider>(IDC_POS_X)->value());
    WriteProfileInt(Setting::Wallpapers::CalendarPosY, Item<ClickSlider>(IDC_POS_Y)->value());
    // Undoes the conversion made on loading: position 60 is stored as 40.
    WriteProfileInt(Setting::Wallpapers::CalendarSize, 100 - Item<ClickSlider>(IDC_CALENDAR_SIZE)->value());
    EndDialog(IDOK);
}
