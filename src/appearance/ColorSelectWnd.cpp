/*
 * Runs a colour picker dialog with a palette control, RGB edits, a preview, preset swatches and
 * favourite slots. The swatches and selections persist in a JSON file under the user data root.
 * InitWindow makes sure that file exists, copying it from the default data folder when needed,
 * then loads it and fills the swatches. `m_current` holds the working colour. Presets, the palette
 * and the edits change it and also fill the selected favourite slot, writing the file. OK returns
 * the preview's colour, and ShowColorSelect returns a Choice that is zeroed unless a colour was
 * chosen.
 */
#include "appearance/ColorSelectWnd.h"

#include <QPointer>
#include <limits>

#include "appearance/MsgWnd.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "profiles/UserFiles.h"
#include "ui/UIButton.h"
#include "ui/UIColorPalette.h"

namespace appearance {

namespace {

// These keys are the member names used inside the file, so renaming them would lose the stored
// swatches.
constexpr char kRoot[] = "coloroptioninfo";
constexpr char kPresets[] = "palletDialogcoloroption";
constexpr char kPresetSelection[] = "palletDialogcoloroption_selectitem";
constexpr char kFavourites[] = "palletDialogcollectcoloroption";
constexpr char kFavouriteSelection[] = "palletDialogcollectcoloroption_selectitem";

constexpr char kPresetPrefix[] = "color_option_";
constexpr char kFavouritePrefix[] = "collect_color_option_";
constexpr char kColourfulImage[] = "file='common/base1.png'";
// Drawn over an empty favourite slot.
constexpr char kEmptySlotImage[] = "file='common/swatch_empty.png'";
// The colour used for empty favourite slots and for missing preset controls.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kEdits[] = {"color_edit_r", "color_edit_g", "color_edit_b"};

bool InSwatchRange(int n) {
    return n >= 0 && n < CColorSelectWnd::kSwatchCount;
}

// The swatch number of a name that is `prefix` followed by digits; -1 for
// any other name.
int SwatchIndex(const QString& name, const char* prefix) {
    const QLatin1String p(prefix);
    // At most three digits may follow the prefix. "color_option_12" gives 12, while
    // "color_option_" and "color_option_1234" give -1.
    if (!name.startsWith(p) || name.size() == p.size() || name.size() > p.size() + 3)
        return -1;
    bool ok = false;
    const int n = name.mid(p.size()).toInt(&ok);
    // The first character after the prefix must be a digit, which rejects forms toInt would
    // accept, such as "+5".
    return ok && name.at(p.size()).isDigit() ? n : -1;
}

// The number of a member, -1 when it is missing or no integer.
int IndexMember(const Json::Value& object, const char* key) {
    const Json::Value& v = object[key];
    return v.isInt() ? v.asInt() : -1;
}

}  // namespace

// Accepts the signed decimal form that PaletteColourText writes, and also the unsigned range, and
// then forces alpha opaque. "-16777216" gives 0xFF000000 and "16711680" gives 0xFFFF0000. On
// failure `argb` is left untouched.
bool ParsePaletteColour(const QString& text, uint32_t* argb) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
        return false;
    *argb = uint32_t(v) | 0xFF000000u;
    return true;
}

QString PaletteColourText(uint32_t argb) {
    // Colours are stored as signed 32-bit numbers, so 0xFFFF0000 is written as "-65536".
    return QString::number(int32_t(argb));
}

QString CColorSelectWnd::ConfigPath() {
    return platform::GetUserDataRoot() + QString::fromLatin1(kConfigFile);
}

ui::CControlUI* CColorSelectWnd::Swatch(const char* prefix, int n) const {
    return FindControl(QString::fromLatin1(prefix) + QString::number(n));
}

int CColorSelectWnd::SetDialogDpi(int dpi) {
    m_dpi = IsAllowedDialogDpi(dpi) ? dpi : 96;
    SetDPI(m_dpi);
    return m_dpi;
}

void CColorSelectWnd::InitWindow() {
    profiles::EnsureUserFile(platform::GetUserDataRoot(), QString::fromLatin1(kConfigFile),
                             platform::GetDefaultDataFolder());
    const Json::Value doc = profiles::readjsonFile(ConfigPath());
    // A missing file, or one without an object under the root key, gives an empty configuration,
    // and every swatch keeps its default.
    m_config =
        doc.isObject() && doc[kRoot].isObject() ? doc[kRoot] : Json::Value(Json::objectValue);
    LoadSwatches();
    ShowCurrent(true, true);
    ShowColourful();
}

void CColorSelectWnd::LoadSwatches() {
    const Json::Value& presets = m_config[kPresets];
    for (int n = 0; n < kSwatchCount; ++n) {
        ui::CControlUI* swatch = Swatch(kPresetPrefix, n);
        // A preset without a stored entry or a readable colour keeps the colour the skin gave it.
        if (!swatch || !presets.isArray() || n >= int(presets.size()) || !presets[n].isObject())
            continue;
        const Json::Value& colour = presets[n]["color"];
        uint32_t argb = 0;
        if (colour.isString() &&
            ParsePaletteColour(QString::fromStdString(colour.asString()), &argb))
            swatch->SetBkColor(argb);
    }
    // A selection that names no option control is dropped to -1 and selects nothing.
    m_preset = IndexMember(m_config, kPresetSelection);
    if (auto* o = dynamic_cast<ui::COptionUI*>(Swatch(kPresetPrefix, m_preset)))
        o->Selected(true, false);
    else
        m_preset = -1;

    const Json::Value& favourites = m_config[kFavourites];
    for (int n = 0; n < kSwatchCount; ++n) {
        ui::CControlUI* swatch = Swatch(kFavouritePrefix, n);
        if (!swatch)
            continue;
        const Json::Value entry =
            favourites.isArray() && n < int(favourites.size()) && favourites[n].isObject()
                ? favourites[n]
                : Json::Value();
        uint32_t argb = kWhite;
        // A slot counts as filled only when UserData is "1" and its colour parses. Any other slot
        // is shown white with the empty-slot image and is stored back as "0".
        const bool filled =
            entry["UserData"].isString() && entry["UserData"].asString() == "1" &&
            entry["color"].isString() &&
            ParsePaletteColour(QString::fromStdString(entry["color"].asString()), &argb);
        swatch->SetBkColor(filled ? argb : kWhite);
        swatch->SetUserData(filled ? QStringLiteral("1") : QStringLiteral("0"));
        swatch->SetForeImage(filled ? QString() : QString::fromLatin1(kEmptySlotImage));
        if (auto* o = dynamic_cast<ui::COptionUI*>(swatch))
            o->SetSelectedBkColor(filled ? argb : kWhite);
    }
    // Indexes outside the 20 slots (the template's -1 among them) select
    // nothing.
    m_favourite = IndexMember(m_config, kFavouriteSelection);
    if (auto* o = dynamic_cast<ui::COptionUI*>(Swatch(kFavouritePrefix, m_favourite)))
        o->Selected(true, false);
    else
        m_favourite = -1;
}

void CColorSelectWnd::SetStartColour(uint32_t argb) {
    m_current = argb | 0xFF000000u;
    // Before the skin is loaded the colour is only stored, and InitWindow shows it later.
    if (SkinLoaded())
        ShowCurrent(true, true);
}

void CColorSelectWnd::SetColourful(bool on) {
    // Colourful mode is never on while it is not allowed.
    m_colourful = on && m_colourfulAllowed;
    ShowColourful();
}

void CColorSelectWnd::SetColourfulAllowed(bool allowed) {
    m_colourfulAllowed = allowed;
    if (ui::CControlUI* layout = FindControl(QStringLiteral("7color_layout")))
        layout->SetVisible(allowed);
    if (ui::CControlUI* option = FindControl(QStringLiteral("7color")))
        option->SetEnabled(allowed);
    // Withdrawing the permission also clears any colourful mode already set.
    if (!allowed)
        SetColourful(false);
}

void CColorSelectWnd::ShowColourful() {
    if (auto* option = dynamic_cast<ui::COptionUI*>(FindControl(QStringLiteral("7color"))))
        option->Selected(m_colourful, false);
    if (ui::CControlUI* preview = FindControl(QStringLiteral("color_show_btn")))
        preview->SetBkImage(m_colourful ? QString::fromLatin1(kColourfulImage) : QString());
}

// The two flags let a caller skip redrawing the control that caused the change, so the palette or
// edits are not rewritten under the user. The edits show the RGB bytes, so 0xFF3366CC shows 51,
// 102 and 204.
void CColorSelectWnd::ShowCurrent(bool palette, bool edits) {
    if (ui::CControlUI* preview = FindControl(QStringLiteral("color_show_btn")))
        preview->SetBkColor(m_current);
    if (palette)
        if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(FindControl(QStringLiteral("Pallet"))))
            p->SetSelectColor(m_current);
    if (edits) {
        const int parts[] = {int(m_current >> 16 & 0xFF), int(m_current >> 8 & 0xFF),
                             int(m_current & 0xFF)};
        for (int i = 0; i < 3; ++i)
            if (ui::CControlUI* e = FindControl(QString::fromLatin1(kEdits[i])))
                e->SetText(QString::asprintf("%d", parts[i]));
    }
}

void CColorSelectWnd::WriteConfig() {
    // Each write replaces the whole file with just the root key and `m_config`. A failed write is
    // only logged.
    Json::Value doc(Json::objectValue);
    doc[kRoot] = m_config;
    if (!profiles::WriteJsonFile(ConfigPath(), doc))
        platform::DebugLine(QStringLiteral("palette file not written: ") + ConfigPath());
}

void CColorSelectWnd::SelectPreset(int n) {
    ui::CControlUI* swatch = Swatch(kPresetPrefix, n);
    if (!InSwatchRange(n) || !swatch)
        return;
    m_preset = n;
    // The whole preset list is rebuilt from the swatches' current colours, with missing controls
    // stored as white, before it is saved with the selection.
    Json::Value presets(Json::arrayValue);
    for (int i = 0; i < kSwatchCount; ++i) {
        ui::CControlUI* s = Swatch(kPresetPrefix, i);
        Json::Value entry(Json::objectValue);
        entry["color"] = PaletteColourText(s ? s->GetBkColor() : kWhite).toStdString();
        presets.append(entry);
    }
    m_config[kPresets] = presets;
    m_config[kPresetSelection] = n;
    WriteConfig();
    m_current = swatch->GetBkColor() | 0xFF000000u;
    ShowCurrent(true, true);
    // A preset choice also fills the selected favourite slot when there is one.
    FillFavourite();
}

void CColorSelectWnd::SelectFavourite(int n) {
    ui::CControlUI* swatch = Swatch(kFavouritePrefix, n);
    if (!InSwatchRange(n) || !swatch)
        return;
    // An empty slot becomes the target, but its selection is not stored until a colour fills it.
    m_favourite = n;
    if (swatch->GetUserData() != QLatin1String("1"))
        return;  // an empty slot waits for the next colour chosen
    m_config[kFavouriteSelection] = n;
    WriteConfig();
    m_current = swatch->GetBkColor() | 0xFF000000u;
    ShowCurrent(true, true);
    m_colourful = false;
    ShowColourful();
}

void CColorSelectWnd::FillFavourite() {
    // Nothing is stored unless the target slot exists and is the selected option. Colourful mode
    // is cleared in every case.
    auto* slot = dynamic_cast<ui::COptionUI*>(Swatch(kFavouritePrefix, m_favourite));
    if (slot && slot->IsSelected()) {
        slot->SetBkColor(m_current);
        slot->SetSelectedBkColor(m_current);
        slot->SetUserData(QStringLiteral("1"));
        slot->SetForeImage(QString());
        Json::Value favourites(Json::arrayValue);
        // Every favourite slot is saved again, with empty ones stored as white and "0", so the
        // file matches the controls.
        for (int i = 0; i < kSwatchCount; ++i) {
            ui::CControlUI* s = Swatch(kFavouritePrefix, i);
            Json::Value entry(Json::objectValue);
            const bool filled = s && s->GetUserData() == QLatin1String("1");
            entry["color"] = PaletteColourText(filled ? s->GetBkColor() : kWhite).toStdString();
            entry["UserData"] = filled ? "1" : "0";
            favourites.append(entry);
        }
        m_config[kFavourites] = favourites;
        m_config[kFavouriteSelection] = m_favourite;
        WriteConfig();
    }
    ShowCurrent(false, false);
    m_colourful = false;
    ShowColourful();
}

void CColorSelectWnd::PaletteChanged() {
    auto* p = dynamic_cast<ui::CColorPaletteUI*>(FindControl(QStringLiteral("Pallet")));
    if (!p)
        return;
    // The palette's colour becomes the working colour. The edits are updated, but the palette is
    // not set back.
    m_current = p->GetSelectColor() | 0xFF000000u;
    FillFavourite();
    ShowCurrent(false, true);
}

void CColorSelectWnd::EditLeft() {
    int parts[3] = {};
    // Each edit gives its component through TakeColorComponent. The palette is redrawn, but the
    // edits are left as typed.
    for (int i = 0; i < 3; ++i)
        parts[i] = ui::TakeColorComponent(FindControl(QString::fromLatin1(kEdits[i])));
    m_current =
        0xFF000000u | uint32_t(parts[0]) << 16 | uint32_t(parts[1]) << 8 | uint32_t(parts[2]);
    ShowCurrent(true, false);
    FillFavourite();
}

void CColorSelectWnd::Notify(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_CLICK)) {
        if (name == QLatin1String("okbtn")) {
            // Without a palette the dialog closes as kNoPalette. Otherwise the result is the
            // preview's background, forced opaque.
            if (!FindControl(QStringLiteral("Pallet"))) {
                Close(kNoPalette);
                return;
            }
            ui::CControlUI* preview = FindControl(QStringLiteral("color_show_btn"));
            m_result = (preview ? preview->GetBkColor() : m_current) | 0xFF000000u;
            Close(kChosen);
            return;
        }
        if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
            Close(kClosed);
            return;
        }
        // Favourite names are tried before preset names, and names that match neither fall through
        // to the base.
        if (const int n = SwatchIndex(name, kFavouritePrefix); n >= 0) {
            SelectFavourite(n);
            return;
        }
        if (const int n = SwatchIndex(name, kPresetPrefix); n >= 0) {
            SelectPreset(n);
            return;
        }
    } else if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_COLORCHANGED) &&
               name == QLatin1String("Pallet")) {
        PaletteChanged();
        return;
    } else if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_KILLFOCUS) &&
               (name == QLatin1String(kEdits[0]) || name == QLatin1String(kEdits[1]) ||
                name == QLatin1String(kEdits[2]))) {
        EditLeft();
        return;
    } else if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_SELECTCHANGED) &&
               name == QLatin1String("7color")) {
        auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // Selecting "7color" takes effect only while colourful mode is allowed.
        m_colourful = option && option->IsSelected() && m_colourfulAllowed;
        ShowColourful();
        return;
    }
    WindowImplBase::Notify(msg);
}

ui::LRESULT CColorSelectWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                                 bool& handled) {
    if (msg == kLanguageChangedMessage) {
        // A language change reloads every control's text under the root and relays it out.
        if (ui::CControlUI* root = m_pm.GetRoot()) {
            root->ReloadText();
            root->NeedUpdate();
            root->Invalidate();
        }
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
}

CColorSelectWnd::Choice CColorSelectWnd::ShowColorSelect(QWidget* owner, uint32_t startColour,
                                                         bool colourful, bool colourfulAllowed,
                                                         int dpi) {
    QPointer<CColorSelectWnd> wnd = new CColorSelectWnd();
    wnd->Create(owner, QStringLiteral("ColorSelectWnd"), ui::UI_WNDSTYLE_DIALOG,
                ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    // The permission is set before SetColourful so the requested mode is checked against it. The
    // start colour is set after Create so the skin exists to show it.
    wnd->SetDialogDpi(dpi);
    wnd->SetColourfulAllowed(colourfulAllowed);
    wnd->SetStartColour(startColour);
    wnd->SetColourful(colourful);
    wnd->GetPaintManager().UpdateLayout();
    wnd->CenterWindow();
    Choice choice;
    choice.result = int(wnd->ShowModal());
    // When the window is gone after the modal loop, the result becomes kClosed and no colour is
    // read.
    if (wnd) {
        choice.colour = wnd->GetResultColour();
        choice.colourful = wnd->IsColourful();
        delete wnd.data();
    } else {
        choice.result = kClosed;  // the owner went away meanwhile
    }
    // Any result other than kChosen returns colour 0 with colourful mode off.
    if (choice.result != kChosen) {
        choice.colour = 0;
        choice.colourful = false;
    }
    return choice;
}

}  // namespace appearance
