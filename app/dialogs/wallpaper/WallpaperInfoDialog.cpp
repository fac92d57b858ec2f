// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/WallpaperInfoDialog.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "OrvelaResourceIds.h"
#include "app/frame/MainFrame.h"
#include "engine/overlays/InfoText.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/image/Image.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Lets the user set how the information text is written on the wallpaper, shows a live preview,
// and stores the result on Apply or OK. Opening fills the controls from the settings; after that
// the controls hold the current choice. The show flag, the text and the opacity are also copied
// into members by DoDataExchange, one control at a time on a change and all together on Apply. A
// change to the look queues a redraw, which reads the controls again. Settings are written in
// OnBnClickedApply alone, after the values passed their checks, and the current wallpaper is then
// rendered again.
constexpr int kMaxTextChars = 4096;
// Put in by Reset alone; on opening, the dialog shows what GetInfoText returns.
const QString kDefaultText = QStringLiteral("$FILENAME_NOEXTENSION");

// An id without a variable gives an empty string, which the caller takes as "insert nothing". A
// new menu entry therefore needs its case here as well as in the menu resource.
QString VariableOfCommand(int commandId)
{
    switch (commandId) {
    case ID_INSERT_FILENAME_EXTENSION:
        return QStringLiteral("$FILENAME_EXTENSION");
    case ID_INSERT_FILENAME_NOEXTENSION:
        return QStringLiteral("$FILENAME_NOEXTENSION");
    case ID_INSERT_FOLDER_PATH:
        return QStringLiteral("$FOLDER_PATH");
    default:
        return QString();
    }
}

QColor ToQColor(ColorRef color)
{
    return QColor(ColorRefRed(color), ColorRefGreen(color), ColorRefBlue(color));
}

ColorRef ToColorRef(const QColor& color)
{
    return MakeColorRef(color.red(), color.green(), color.blue());
}

// The installed font families, and the usual Windows face names that the
// font configuration answers with an installed metric twin (so a stored
// "Arial", the default, is found in the list and kept).
// A family that several foundries install is listed by the font database
// once per foundry, as "Nimbus Sans [urw]": the name of the face the user
// picks, and that the compositor asks for, is the family alone.
QString WithoutFoundry(const QString& family)
{
    // Anchored at the end of the name, so brackets elsewhere in a name stay. Static, so the
    // pattern is built once and not for each family.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    return QString(family).remove(foundry);
}

QStringList FontFamilies()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families.append(WithoutFoundry(family));
    // A face that does not exist shows which family the font system falls back to. If "Arial"
    // resolves to that same family, nothing really stands in for it and it is left out; if it
    // resolves to another one, a substitute exists and the name is listed.
    const QString fallback = QFontInfo(QFont(QStringLiteral("orvela-no-such-face"))).family();
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        const QString name = QString::fromLatin1(face);
        if (families.contains(name, Qt::CaseInsensitive))
            continue;
        const QString resolved = QFontInfo(QFont(name)).family();
        if (!resolved.isEmpty() && resolved.compare(fallback, Qt::CaseInsensitive) != 0)
            families.append(name);
    }
    // std::unique drops equal neighbours only, so the names must be sorted first, and by the same
    // case-insensitive comparison. Duplicates arise when WithoutFoundry reduces the entries of
    // several foundries to one name.
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    families.erase(
        std::unique(families.begin(), families.end(),
                    [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
        families.end());
    return families;
}

// The edit shows line ends as "\n"; the stored text keeps the Windows line
// end an edit gives.
QString ToStoredText(QString text)
{
    // Windows line ends are reduced first so that the next step cannot double their "\r":
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString FromStoredText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

CWallpaperInfoDialog::CWallpaperInfoDialog(CEngineState& state, QWidget* parent, CMainFrame* frame)
    : ResourceDialog(IDD_WALLPAPER_INFO, parent), m_state(state), m_frame(frame)
{
    SetHelpButton(IDC_HELP_BUTTON);
}

CWallpaperInfoDialog::~CWallpaperInfoDialog()
{
    // The menu is created without a parent, so no QObject parent deletes it. The pointer is still
    // null if OnInitDialog never ran, which delete accepts.
    delete m_menu;
}

// Moves values between controls and members in both directions, for the control named by
// m_onlyControl or, at 0, for all three. The other controls are not exchanged here; they are read
// directly where they are needed.
void CWallpaperInfoDialog::DoDataExchange(DataExchange& dx)
{
    if (m_onlyControl == 0 || m_onlyControl == IDC_SHOW_INFO)
        dx.Check(IDC_SHOW_INFO, m_show);
    if (m_onlyControl == 0 || m_onlyControl == IDC_TEXT)
        dx.Text(IDC_TEXT, m_text, kMaxTextChars);
    if (m_onlyControl == 0 || m_onlyControl == IDC_OPACITY)
        dx.Int(IDC_OPACITY, m_opacity, 1, 100);
}

bool CWallpaperInfoDialog::UpdateControl(int id)
{
    m_onlyControl = id;
    const bool ok = UpdateData(true);
    // Back to 0, or the next full exchange, such as the one in Apply, would check this one control
    // only.
    m_onlyControl = 0;
    return ok;
}

QString CWallpaperInfoDialog::GetSelectedFontName() const
{
    return Item<QComboBox>(IDC_FONT)->currentText();
}

int CWallpaperInfoDialog::GetSelectedFontSize() const
{
    const QString row = Item<QComboBox>(IDC_FONT_SIZE)->currentText();
    // Cuts off the percent sign: "120%" gives 120. The lower bound of 0 covers an empty text when
    // no row is selected, where the length would otherwise be -1.
    return TextToInt(QStringView(row).left(std::max<qsizetype>(row.size() - 1, 0)));
}

bool CWallpaperInfoDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDI_INFORMATION));

    // Any stored value other than 1 counts as off.
    m_show = GetProfileInt(Setting::Wallpapers::InfoShow) == 1 ? 1 : 0;

    // The variables button drops the first popup of IDR_VARIABLES_MENU.
    m_menu = new QMenu;
    // If the menu resource cannot be loaded, the button still gets a menu, just an empty one.
    if (const std::optional<ResMenu> menu = LoadResMenu(IDR_VARIABLES_MENU)) {
        for (const ResMenuItem& popup : menu->items) {
            if (popup.kind != ResMenuItem::Popup)
                continue;
            for (const ResMenuItem& item : popup.children) {
                if (item.kind == ResMenuItem::Separator) {
                    m_menu->addSeparator();
                } else if (item.kind == ResMenuItem::Item) {
                    QAction* action = m_menu->addAction(item.text);
                    // The command id travels with the action, as the entry's text says nothing
                    // about which variable it stands for.
                    action->setData(item.id);
                }
            }
            // Later popups of the resource are ignored.
            break;
        }
    }
    auto* variables = Item<MenuButton>(IDC_VARIABLES);
    variables->SetMenu(m_menu);
    connect(variables, &MenuButton::menuChosen, this,
            [this](int commandId) { OnBnClickedAddWallpaperInformation(commandId); });

    // Set before UpdateData(false) below, which copies it into the edit.
    m_text = FromStoredText(GetInfoText());

    // Font names, each drawn in its own face.
    auto* font = Item<QComboBox>(IDC_FONT);
    for (const QString& family : FontFamilies()) {
        font->addItem(family);
        font->setItemData(font->count() - 1, QFont(family), Qt::FontRole);
    }
    // A name stored with its foundry by an earlier version finds its family.
    const int fontRow = font->findText(WithoutFoundry(GetInfoFontName()), Qt::MatchFixedString);
    // The search ignores case; a font that is not installed here falls back to the first row.
    font->setCurrentIndex(fontRow >= 0 ? fontRow : 0);

    auto* size = Item<QComboBox>(IDC_FONT_SIZE);
    for (int percent = 30; percent <= 300; percent += 10)
        size->addItem(QStringLiteral("%1%").arg(percent));
    // The percent sign in the search text makes the prefix match exact: "30%" does not find
    // "300%". A stored 35 matches no row, as the list goes in steps of 10, and "100%" is chosen
    // below.
    int sizeRow = size->findText(QStringLiteral("%1%").arg(GetProfileInt(Setting::Wallpapers::InfoFontSize)),
                                 Qt::MatchStartsWith);
    if (sizeRow < 0)
        sizeRow = size->findText(QStringLiteral("100%"));
    size->setCurrentIndex(sizeRow);

    auto* align = Item<QComboBox>(IDC_ALIGN);
    for (int id : {IDS_ALIGN_LEFT, IDS_ALIGN_CENTER, IDS_ALIGN_RIGHT})
        align->addItem(LoadResString(id));
    // The value is used directly as a row, so the rows above must stay in the order left, centre,
    // right. Reset relies on the same order.
    align->setCurrentIndex(GetInfoTextAlign());

    auto* monitor = Item<QComboBox>(IDC_MONITOR);
    // The dialog keeps its own copy of the monitor list for its names. Labels count from 1, while
    // the stored setting is the row, counted from 0.
    CopyMonitorInfos(m_monitors, m_state.Monitors().GetMonitors());
    for (int i = 0; i < m_monitors.size(); ++i)
        monitor->addItem(QStringLiteral("%1 - %2").arg(i + 1).arg(m_monitors[i].GetName()));
    const int monitorRow = GetProfileInt(Setting::Wallpapers::InfoMonitor);
    // A stored row beyond the present monitors, for example 2 when two are connected, selects the
    // first one.
    monitor->setCurrentIndex(monitorRow >= 0 && monitorRow < monitor->count() ? monitorRow : 0);

    auto* bar = Item<QComboBox>(IDC_BAR);
    bar->addItem(LoadResString(IDS_BAR_HIDDEN));
    bar->addItem(LoadResString(IDS_BAR_SHOWN));
    bar->setCurrentIndex(GetProfileInt(Setting::Wallpapers::InfoBarShow) != 0 ? 1 : 0);
    if (auto* spin = Item<UpDownControl>(IDC_OPACITY_SPIN)) {
        if (!spin->Buddy())
            spin->SetBuddy(Item<QLineEdit>(IDC_OPACITY));
        spin->SetRange(1, 100);
    }
    // Taken over unchecked; the full UpdateData(true) below tests it against 1 to 100.
    m_opacity = GetProfileInt(Setting::Wallpapers::InfoBarOpacity);
    auto* color = Item<ColorButton>(IDC_BAR_COLOR);
    color->SetColor(ToQColor(ColorRef(GetProfileInt(Setting::Wallpapers::InfoBarColor))));

    // The vertical position reads from the top: 0 puts the text at the top.
    auto* position = Item<ClickSlider>(IDC_INFO_POSITION);
    position->setInvertedAppearance(true);
    // With 0 at the top, keys and wheel must be reversed too, so that moving up lowers the value.
    position->setInvertedControls(true);
    position->setRange(0, 100);
    // An out-of-range position is pulled to the nearer end without a message, unlike the opacity.
    position->setValue(std::clamp(GetProfileInt(Setting::Wallpapers::InfoPosY), 0, 100));

    // QCheckBox::clicked and QComboBox::activated fire for user actions only, so code that sets
    // these controls must refresh the states and the preview itself, as Reset does. The monitor
    // list has no handler because the preview does not depend on it.
    connect(Item<QCheckBox>(IDC_SHOW_INFO), &QCheckBox::clicked, this, [this] { OnShowOptionChanged(); });
    connect(bar, &QComboBox::activated, this, [this] { OnShowOptionChanged(); });
    for (QComboBox* combo : {font, size, align})
        connect(combo, &QComboBox::activated, this, [this] { OnControlChanged(); });
    connect(color, &ColorButton::colorChanged, this, [this] { OnControlChanged(); });
    // The opacity is read back before the redraw is queued, since RenderPreview uses m_opacity and
    // not the edit's text.
    connect(Item<QLineEdit>(IDC_OPACITY), &QLineEdit::textChanged, this, [this] {
        UpdateControl(IDC_OPACITY);
        OnControlChanged();
    });
    connect(Item<QPlainTextEdit>(IDC_TEXT), &QPlainTextEdit::textChanged, this, [this] { OnEnChangeInfoText(); });
    // Redraws when the slider is let go, not at each step of a drag.
    connect(position, &ClickSlider::released, this, [this] { PostPreviewRequest(); });

    UpdateData(false);
    // A stored value out of its range is reported once, as the dialog opens.
    UpdateData(true);
    UpdateControlStates();
    PostPreviewRequest();
    return true;
}

void CWallpaperInfoDialog::PostPreviewRequest()
{
    // Queued, so the drawing starts after the current handler has returned and the control has its
    // new value. Requests are not merged: two changes in one event draw twice.
    QMetaObject::invokeMethod(this, &CWallpaperInfoDialog::OnUpdatePreview, Qt::QueuedConnection);
}

void CWallpaperInfoDialog::OnUpdatePreview()
{
    // Each control was read and checked when it changed; an invalid opacity
    // keeps its last valid value in the preview.
    RenderPreview();
}

void CWallpaperInfoDialog::OnShowOptionChanged()
{
    UpdateControlStates();
    PostPreviewRequest();
}

void CWallpaperInfoDialog::OnControlChanged()
{
    PostPreviewRequest();
}

void CWallpaperInfoDialog::OnEnChangeInfoText()
{
    UpdateControl(IDC_TEXT);
    PostPreviewRequest();
}

void CWallpaperInfoDialog::UpdateControlStates()
{
    UpdateControl(IDC_SHOW_INFO);
    const bool shown = Item<QCheckBox>(IDC_SHOW_INFO)->isChecked();
    // The opacity and colour of the bar need both the text and the bar switched on; the bar list
    // itself needs the text only.
    const bool barShown = shown && Item<QComboBox>(IDC_BAR)->currentIndex() == 1;
    for (int id : {IDC_TEXT, IDC_VARIABLES, IDC_FONT, IDC_FONT_SIZE, IDC_ALIGN, IDC_MONITOR, IDC_BAR, IDC_INFO_POSITION,
                   IDC_RESET})
        Item(id)->setEnabled(shown);
    for (int id : {IDC_OPACITY, IDC_OPACITY_SPIN, IDC_BAR_COLOR})
        Item(id)->setEnabled(barShown);
}

void CWallpaperInfoDialog::OnBnClickedAddWallpaperInformation(int commandId)
{
    // The insertion below changes the edit, whose textChanged signal then updates m_text and
    // queues the preview.
    const QString variable = VariableOfCommand(commandId);
    if (variable.isEmpty())
        return;
    // Replaces the selection, or goes in at the caret.
    Item<QPlainTextEdit>(IDC_TEXT)->insertPlainText(variable);
}

// Resets the controls only; nothing is stored until Apply or OK. The show box, the bar list, its
// opacity and its colour keep their values.
void CWallpaperInfoDialog::OnBnClickedReset()
{
    auto* font = Item<QComboBox>(IDC_FONT);
    // The list is sorted, so the prefix search meets "Arial" before a longer name such as "Arial
    // Black".
    const int arial = font->findText(QStringLiteral("Arial"), Qt::MatchStartsWith);
    font->setCurrentIndex(arial >= 0 ? arial : 0);
    auto* size = Item<QComboBox>(IDC_FONT_SIZE);
    size->setCurrentIndex(size->findText(QStringLiteral("100%")));
    Item<QComboBox>(IDC_ALIGN)->setCurrentIndex(InfoTextAlignCenter);
    Item<QComboBox>(IDC_MONITOR)->setCurrentIndex(0);
    Item<ClickSlider>(IDC_INFO_POSITION)->setValue(10);
    m_text = kDefaultText;
    {
        // textChanged is blocked because m_text already holds the new text and one preview request
        // at the end covers all the changes.
        const QSignalBlocker block(Item(IDC_TEXT));
        Item<QPlainTextEdit>(IDC_TEXT)->setPlainText(m_text);
    }
    UpdateControlStates();
    PostPreviewRequest();
}

void CWallpaperInfoDialog::RenderPreview()
{
    const CWaitCursor wait;
    const bool visible = Item<QCheckBox>(IDC_SHOW_INFO)->isChecked();
    const QSize area = Item(IDC_INFO_PREVIEW_AREA)->contentsRect().size();
    // At least one pixel each way, as the sizes are also divisors in the gradient.
    const int width = std::max(area.width(), 1);
    const int height = std::max(area.height(), 1);

    CxImage image;
    if (image.Create(width, height)) {
        if (visible) {
            // A sample gradient: blue rises towards the top, red and green
            // towards the right.
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = image.GetRowBits(y);
                // Scales the row number to a colour value: with a height of 100, row 50 gives 127
                // and row 99 gives 252. Row 0 is the bottom of the picture.
                const int blue = y * 255 / height;
                for (int x = 0; x < width; ++x) {
                    const int redGreen = x * 255 / width;
                    // Three bytes per pixel, in the order blue, green, red.
                    std::uint8_t* pixel = row + std::size_t(x) * 3;
                    pixel[0] = std::uint8_t(blue);
                    pixel[1] = std::uint8_t(redGreen);
                    pixel[2] = std::uint8_t(redGreen);
                }
            }
            const int alignRow = Item<QComboBox>(IDC_ALIGN)->currentIndex();
            // Translates the row to the drawing constant; no selection counts as centre, just as
            // in Apply.
            const int align = alignRow == 0   ? ImageTextAlignLeft
                              : alignRow == 2 ? ImageTextAlignRight
                                              : ImageTextAlignCenter;
            const QString text = Item<QPlainTextEdit>(IDC_TEXT)->toPlainText();
            // Percentages go in as fractions: a size of 120 becomes 1.2, an opacity of 80 becomes
            // 0.8, and position 10 becomes 0.1. Text and font come straight from the controls.
            DrawInfoText(EdgeRect{0, 0, width, height}, text, image, GetSelectedFontName(),
                         float(GetSelectedFontSize()) / 100.0f, align, Item<QComboBox>(IDC_BAR)->currentIndex() == 1,
                         float(m_opacity) / 100.0f, ToColorRef(Item<ColorButton>(IDC_BAR_COLOR)->Color()),
                         float(Item<ClickSlider>(IDC_INFO_POSITION)->value()) / 100.0f);
        } else {
            // With the text switched off, a plain dark grey area takes the place of the sample.
            FillImage(image, MakeColorRef(32, 32, 32));
        }
        Item<PreviewPicture>(IDC_PREVIEW_PICTURE)->SetPicture(image.MakeImageBitmap());
    }
    ++m_previewCount;
}

bool CWallpaperInfoDialog::OnBnClickedApply()
{
    // Checks come before the first write, so an invalid value leaves the stored settings
    // untouched.
    if (!UpdateData(true))
        return false;
    const int alignRow = Item<QComboBox>(IDC_ALIGN)->currentIndex();
    // The alignment is stored as an English word, not as a row or a translated label, so it does
    // not depend on the user's language.
    const QString alignWord = alignRow == 0   ? QStringLiteral("Left")
                              : alignRow == 2 ? QStringLiteral("Right")
                                              : QStringLiteral("Center");
    WriteProfileInt(Setting::Wallpapers::InfoShow, m_show == 1 ? 1 : 0);
    WriteProfileString(Setting::Wallpapers::InfoFontName, GetSelectedFontName());
    WriteProfileInt(Setting::Wallpapers::InfoFontSize, GetSelectedFontSize());
    WriteProfileString(Setting::Wallpapers::InfoTextAlign, alignWord);
    // No selection is row -1 and is stored as the first monitor.
    WriteProfileInt(Setting::Wallpapers::InfoMonitor, std::max(Item<QComboBox>(IDC_MONITOR)->currentIndex(), 0));
    WriteProfileInt(Setting::Wallpapers::InfoBarShow, Item<QComboBox>(IDC_BAR)->currentIndex() == 1 ? 1 : 0);
    WriteProfileInt(Setting::Wallpapers::InfoBarOpacity, m_opacity);
    // Stored as a plain int; OnInitDialog casts it back to a ColorRef.
    WriteProfileInt(Setting::Wallpapers::InfoBarColor, int(ToColorRef(Item<ColorButton>(IDC_BAR_COLOR)->Color())));
    WriteProfileInt(Setting::Wallpapers::InfoPosY, Item<ClickSlider>(IDC_INFO_POSITION)->value());
    WriteProfileString(Setting::Wallpapers::InfoText, ToStoredText(m_text));

    const CWaitCursor wait;
    // The wallpaper manager is the update worker's while one runs.
    if (CMainFrame* frame = m_frame ? m_frame : FindMainFrame(this))
        frame->WaitForWallpaperUpdateWorker();
    // Comes after the writes because the call gets none of the dialog's values, and after the wait
    // because the worker may be using the manager.
    RenderCurrentWallpaper(m_state.Wallpapers());
    return true;
}

void CWallpaperInfoDialog::OnOK()
{
    // A value that fails its check keeps the dialog open for correction.
    if (OnBnClickedApply())
        EndDialog(IDOK);
}

void CWallpaperInfoDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_APPLY:
        // The result is not needed here, as the dialog stays open either way.
        OnBnClickedApply();
        break;
    case IDC_RESET:
        OnBnClickedReset();
        break;
    default:
        break;
    }
}
