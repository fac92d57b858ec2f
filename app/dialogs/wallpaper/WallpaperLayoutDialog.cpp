// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/WallpaperLayoutDialog.h"

#include <QApplication>
#include <QComboBox>

#include "OrvelaResourceIds.h"
#include "app/controls/MonitorsViewCtrl.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Rows of the lists, in order, by string id.
constexpr int kStyleRows[] = {IDS_STYLE_CYCLE, IDS_STYLE_COLLAGE};
// GetSelectedMultiScreenLayout and OnInitDialog take row 1 as mirror, so the order is fixed.
constexpr int kLayoutRows[] = {IDS_LAYOUT_EXTEND, IDS_LAYOUT_MIRROR};
// Row n stands for position value n + 1, here and in OnInitDialog and GetSelectedPosition.
// Reordering or inserting a row would change what stored values mean.
constexpr int kPositionRows[] = {IDS_POSITION_STRETCH_SMART, IDS_POSITION_STRETCH_FILL, IDS_POSITION_TILE_IDENTICAL,
                                 IDS_POSITION_TILE_FLIPPED, IDS_POSITION_CENTER};
// Also row + 1 for the value; in addition, UpdateControlStates takes row 1 as the custom colour.
constexpr int kFillRows[] = {IDS_FILL_GLOBAL_TINT, IDS_FILL_CUSTOM_COLOR, IDS_FILL_RANDOM_COLOR};

// Number of render calls RefreshPreview makes for one collage preview.
constexpr int kCollagePhotos = 3;

// The array length is deduced from the table, so a longer table needs no change here; only real
// arrays can be passed, not pointers.
template <std::size_t N> void FillRows(QComboBox* combo, const int (&ids)[N])
{
    combo->clear();
    for (int id : ids)
        combo->addItem(LoadResString(id));
}

QColor ToQColor(ColorRef color)
{
    return QColor(ColorRefRed(color), ColorRefGreen(color), ColorRefBlue(color));
}

ColorRef ToColorRef(const QColor& color)
{
    return MakeColorRef(color.red(), color.green(), color.blue());
}

} // namespace

CWallpaperLayoutDialog::CWallpaperLayoutDialog(CEngineState& state, QWidget* parent, CMainFrame* frame)
    : ResourceDialog(IDD_WALLPAPER_LAYOUT, parent), m_state(state), m_frame(frame)
{
    SetHelpButton(IDC_HELP_BUTTON);
}

CWallpaperLayoutDialog::~CWallpaperLayoutDialog() = default;

// Anything but row 1, including no selection, counts as cycle.
int CWallpaperLayoutDialog::GetSelectedUpdateStyle() const
{
    return Item<QComboBox>(IDC_STYLE)->currentIndex() == 1 ? WallpaperUpdateStyleCollage : WallpaperUpdateStyleCycle;
}

int CWallpaperLayoutDialog::GetSelectedMultiScreenLayout() const
{
    return Item<QComboBox>(IDC_LAYOUT)->currentIndex() == 1 ? WallpaperLayoutMirror : WallpaperLayoutExtend;
}

int CWallpaperLayoutDialog::GetSelectedPosition() const
{
    const int row = Item<QComboBox>(IDC_POSITION)->currentIndex();
    // Row 0 gives 1 and row 4 gives 5; with no selection (-1) the smart stretch is used.
    return row >= 0 && row <= 4 ? row + 1 : WallpaperPositionStretchSmart;
}

int CWallpaperLayoutDialog::GetSelectedEmptySpaceFill() const
{
    const int row = Item<QComboBox>(IDC_FILL)->currentIndex();
    return row >= 0 && row <= 2 ? row + 1 : WallpaperFillGlobalTint;
}

// Loads the stored layout into members and controls and builds the preview. From then on each
// list's handler copies its choice into its member and calls RefreshPreview, which draws from the
// members. The settings stay unchanged until OnOK.
bool CWallpaperLayoutDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDI_LAYOUT));

    m_style = GetWallpaperUpdateStyle();
    m_layout = GetWallpaperMultiScreenLayout();
    m_position = GetWallpaperPosition();
    m_fill = GetWallpaperEmptySpaceFill();
    m_customColor = ColorRef(GetProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor));

    // Must exist before SetUpMonitorView and RefreshPreview below, which use it without a null
    // check.
    m_monitorView = SubclassItem(IDC_MONITORS_PREVIEW, new CMonitorsViewCtrl(this));

    auto* style = Item<QComboBox>(IDC_STYLE);
    auto* layout = Item<QComboBox>(IDC_LAYOUT);
    auto* position = Item<QComboBox>(IDC_POSITION);
    auto* fill = Item<QComboBox>(IDC_FILL);
    FillRows(style, kStyleRows);
    FillRows(layout, kLayoutRows);
    FillRows(position, kPositionRows);
    FillRows(fill, kFillRows);
    style->setCurrentIndex(m_style == WallpaperUpdateStyleCollage ? 1 : 0);
    layout->setCurrentIndex(m_layout == WallpaperLayoutMirror ? 1 : 0);
    // The stored values 1 to 5 become rows 0 to 4; anything else selects the first row.
    position->setCurrentIndex(m_position >= 1 && m_position <= 5 ? m_position - 1 : 0);
    // The two tile fills have no row of their own: no row is selected.
    fill->setCurrentIndex(m_fill >= 1 && m_fill <= 3 ? m_fill - 1 : (m_fill == 4 || m_fill == 5) ? -1 : 0);

    auto* color = Item<ColorButton>(IDC_CUSTOM_COLOR);
    color->SetColor(ToQColor(m_customColor));

    // Connected to activated, which fires on a user's choice only, so the setCurrentIndex calls
    // above could not start a refresh.
    connect(style, &QComboBox::activated, this, [this] { OnCbnSelchangeUpdateStyle(); });
    connect(layout, &QComboBox::activated, this, [this] { OnCbnSelchangeMultiScreenLayout(); });
    connect(position, &QComboBox::activated, this, [this] { OnCbnSelchangePosition(); });
    connect(fill, &QComboBox::activated, this, [this] { OnCbnSelchangeEmptySpaceFill(); });
    connect(color, &ColorButton::colorChanged, this, [this] { OnBnClickedCustomColor(); });

    // The preview composes the sample picture on its own black canvas of the
    // virtual desktop's size, and writes nothing.
    m_preview.SetPreviewOnly(true);
    m_preview.SetEffects(nullptr);
    // The sample is composed for the same monitor table that the view draws.
    m_preview.SetMonitorTable(&m_state.Monitors());
    const QSize desktop = m_state.Monitors().GetVirtualSize();
    // The size is kept to at least 1 by 1 so that a canvas can be created even when the table
    // reports an empty desktop. It is filled only if the creation worked.
    if (m_preview.Canvas().Create(std::max(desktop.width(), 1), std::max(desktop.height(), 1)))
        FillImage(m_preview.Canvas(), 0);
    const QString install = GetInstallDir();
    // Without an install folder the path stays empty, rather than pointing to "/Images" at the
    // root of the file system.
    m_preview.SetSourceImagePath(install.isEmpty() ? QString()
                                                   : install + QStringLiteral("/Images/WallpaperPreview.jpg"));

    // Gives the view its monitors, canvas and size before it draws for the first time.
    SetUpMonitorView();
    m_monitorView->RenderPreview();
    m_monitorView->update();
    RefreshPreview();
    return true;
}

void CWallpaperLayoutDialog::OnCbnSelchangeUpdateStyle()
{
    // The member has to be updated before the refresh, which renders from m_style and not from the
    // list. The other handlers follow the same order.
    m_style = GetSelectedUpdateStyle();
    RefreshPreview();
}

void CWallpaperLayoutDialog::OnCbnSelchangeMultiScreenLayout()
{
    m_layout = GetSelectedMultiScreenLayout();
    RefreshPreview();
}

void CWallpaperLayoutDialog::OnCbnSelchangePosition()
{
    m_position = GetSelectedPosition();
    RefreshPreview();
}

void CWallpaperLayoutDialog::OnCbnSelchangeEmptySpaceFill()
{
    m_fill = GetSelectedEmptySpaceFill();
    RefreshPreview();
}

void CWallpaperLayoutDialog::OnBnClickedCustomColor()
{
    m_customColor = ToColorRef(Item<ColorButton>(IDC_CUSTOM_COLOR)->Color());
    RefreshPreview();
}

// Enables the choices that have an effect now. With Cycle, the Center position and fill row 1, the
// fill list is enabled and the colour button is visible; a change to a tile position disables the
// list and hides the button.
void CWallpaperLayoutDialog::UpdateControlStates()
{
    const bool collage = Item<QComboBox>(IDC_STYLE)->currentIndex() == 1;
    // Extending or mirroring makes a difference only with more than one monitor.
    const bool severalMonitors = m_state.Monitors().GetMonitors().size() > 1;
    const int position = GetSelectedPosition();
    // Only the positions that can leave space around the image use a fill.
    const bool fillUsed =
        !collage && (position == WallpaperPositionStretchSmart || position == WallpaperPositionCenter);
    const bool customColor = fillUsed && Item<QComboBox>(IDC_FILL)->currentIndex() == 1;

    Item(IDC_LAYOUT_LABEL)->setEnabled(!collage && severalMonitors);
    Item(IDC_LAYOUT)->setEnabled(!collage && severalMonitors);
    Item(IDC_POSITION_LABEL)->setEnabled(!collage);
    Item(IDC_POSITION)->setEnabled(!collage);
    Item(IDC_FILL_LABEL)->setEnabled(fillUsed);
    Item(IDC_FILL)->setEnabled(fillUsed);
    // The colour button is hidden, not greyed out, while no custom colour applies.
    Item(IDC_CUSTOM_COLOR)->setVisible(customColor);
}

void CWallpaperLayoutDialog::RefreshPreview()
{
    // States are refreshed here so that each handler needs just one call, and before the slower
    // drawing starts.
    UpdateControlStates();
    const CWaitCursor wait;
    if (m_style == WallpaperUpdateStyleCollage) {
        // Three framed photos on black, placed anew at each change.
        if (m_preview.GetCanvas().IsImageValid())
            FillImage(m_preview.Canvas(), 0);
        // The canvas is cleared once before the loop and not within it, so the photos add up on
        // one canvas.
        for (int i = 0; i < kCollagePhotos; ++i)
            RenderWallpaperPreview(m_style, m_fill, m_customColor, m_layout, m_position, m_preview);
    } else {
        RenderWallpaperPreview(m_style, m_fill, m_customColor, m_layout, m_position, m_preview);
    }
    // The preview frame may have had no size at the earlier set-up; as long as the drawing area is
    // empty, the set-up is tried again at each refresh.
    const EdgeRect& drawing = m_monitorView->DrawingRect();
    if (drawing.Width() <= 0 || drawing.Height() <= 0)
        SetUpMonitorView();
    // The monitor rectangles are computed before the view draws them; update() then asks for the
    // repaint on screen.
    m_monitorView->ComputeLayout();
    m_monitorView->RenderPreview();
    m_monitorView->update();
}

void CWallpaperLayoutDialog::SetUpMonitorView()
{
    // The monitors of the table showing the dialog's own canvas, drawn at
    // the size of the hidden frame that marks the preview area.
    const QWidget* area = Item(IDC_MONITORS_AREA);
    // Without the frame the size is the invalid QSize(), -1 by -1, which RefreshPreview sees as an
    // empty drawing area.
    const QSize size = area ? area->size() : QSize();
    // The view gets the address of the canvas and not a copy, so later renders into m_preview can
    // be shown without handing it over again.
    m_monitorView->SetMonitors(m_state.Monitors().GetMonitors(), &m_preview.GetCanvas());
    m_monitorView->SetDrawingRect(EdgeRect{0, 0, size.width(), size.height()});
    m_monitorView->ComputeLayout();
}

void CWallpaperLayoutDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // The values are read from the controls once more, and this is the only place that writes them
    // to the settings.
    SetWallpaperMultiScreenLayout(GetSelectedMultiScreenLayout());
    SetWallpaperUpdateStyle(GetSelectedUpdateStyle());
    SetWallpaperPosition(GetSelectedPosition());
    SetWallpaperEmptySpaceFill(GetSelectedEmptySpaceFill());
    WriteProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor,
                    int(ToColorRef(Item<ColorButton>(IDC_CUSTOM_COLOR)->Color())));
    // A collage has no sequence of whole images to go back through.
    if (GetWallpaperUpdateStyle() == WallpaperUpdateStyleCollage) {
        // The wait comes before the history is cleared, so that an update still running does not
        // use the wallpaper manager at the same time.
        if (CMainFrame* frame = m_frame ? m_frame : FindMainFrame(this))
            frame->WaitForWallpaperUpdateWorker();
        m_state.Wallpapers().ClearHistory();
    }
    EndDialog(IDOK);
}
