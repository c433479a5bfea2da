/*
 * Implements the headset equaliser panel as a set of lazily cached control lookups, plus setters
 * and getters that the device side calls. Each lookup searches only inside this panel and stores
 * the pointer in a mutable member, so const getters can fill the cache. A failed lookup stores
 * null and is retried on the next call. The panel registers as a notifier in Init and removes
 * itself in the destructor, and uses the notifications only to refresh the value label beside each
 * of its sliders. Availability and the custom-mode flag meet in UpdateEnabled, which both
 * EnableCustomEq and ShowAvailability call.
 */
#include "panels/Voice6533ControlUI.h"

#include "panels/EnableTree.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIControlFactory.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"

namespace panels {

namespace {
// Mode options are numbered from 1 and band sliders from 0, so mode 1 is "6533_eq_option_1" and
// band 0 is "6533_eq_hz_slider_0".
constexpr char kModePrefix[] = "6533_eq_option_";
constexpr char kBandPrefix[] = "6533_eq_hz_slider_";
constexpr char kCustomLayout[] = "custom_eq_option_layout";
constexpr char kNameCombo[] = "custom_eq_name_combo";
constexpr char kNameEdit[] = "custom_eq_name_edit";
constexpr char kMicOption[] = "6533_MicIn_option";
constexpr char kMicSlider[] = "6533_MicIn_slider";
constexpr char kMonitorOption[] = "6533_MicMoniter_option";
constexpr char kMonitorSlider[] = "6533_MicMoniter_slider";
constexpr char kEqNotice[] = "6533_eq_notice_text";
constexpr char kMicNotice[] = "6533_mic_notice_text";
// A slider's value label: the slider's name + this suffix.
constexpr char kValueSuffix[] = "_value";

// Joins the prefix and the decimal number into a control name.
QString Numbered(const char* prefix, int n) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
}
}  // namespace

// Removes the notifier only when Init's AddNotifier succeeded, so a panel that never registered
// does not ask the manager to drop it.
CVoice6533ControlUI::~CVoice6533ControlUI() {
    if (m_notifying && m_pManager)
        m_pManager->RemoveNotifier(this);
}

QString CVoice6533ControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CVoice6533ControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::headset::kEqualiserPanelInterface))
        return static_cast<devices::headset::IEqualiserPanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CVoice6533ControlUI::Init() {
    ui::CHorizontalLayoutUI::Init();
    // m_notifying prevents a second registration if Init runs again, and records success for the
    // destructor.
    if (m_pManager && !m_notifying)
        m_notifying = m_pManager->AddNotifier(this);
    // Fills each value label from its slider's starting value, since no change notification has
    // arrived yet.
    for (int b = 0; b < kBandCount; ++b)
        ShowSliderValue(BandSlider(b));
    ShowSliderValue(Slider(m_micSlider, kMicSlider));
    ShowSliderValue(Slider(m_monitorSlider, kMonitorSlider));
}

void CVoice6533ControlUI::Notify(ui::TNotifyUI& msg) {
    // Only the two value-change message types matter here; every other message is ignored.
    if (msg.sType != QLatin1String(ui::DUI_MSGTYPE_MOVEVALUECHANGED) &&
        msg.sType != QLatin1String(ui::DUI_MSGTYPE_VALUECHANGED))
        return;
    auto* slider = dynamic_cast<ui::CSliderUI*>(msg.pSender);
    if (!slider)
        return;
    // The sender is compared with this panel's own mic, monitor and band sliders, so a slider
    // outside the panel never changes a label here. The band loop stops at the first match.
    bool ours = slider == Slider(m_micSlider, kMicSlider) ||
                slider == Slider(m_monitorSlider, kMonitorSlider);
    for (int b = 0; b < kBandCount && !ours; ++b)
        ours = slider == BandSlider(b);
    if (ours)
        ShowSliderValue(slider);
}

// --- Lookup ----------------------------------------------------------------------

ui::CControlUI* CVoice6533ControlUI::Find(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CVoice6533ControlUI*>(this), name) : nullptr;
}

ui::COptionUI* CVoice6533ControlUI::ModeOption(int mode) const {
    if (mode < 1 || mode > kModeCount)
        return nullptr;
    // Mode n lives in slot n-1 of the cache; modes outside 1..13 return null before any indexing.
    ui::COptionUI*& o = m_modes[std::size_t(mode - 1)];
    if (!o)
        o = dynamic_cast<ui::COptionUI*>(Find(Numbered(kModePrefix, mode)));
    return o;
}

ui::CSliderUI* CVoice6533ControlUI::BandSlider(int band) const {
    if (band < 0 || band >= kBandCount)
        return nullptr;
    // The reference binds to the cache slot, so a successful lookup is stored for later calls.
    ui::CSliderUI*& s = m_bands[std::size_t(band)];
    if (!s)
        s = dynamic_cast<ui::CSliderUI*>(Find(Numbered(kBandPrefix, band)));
    return s;
}

// Shared by the mic and monitor sliders: each caller passes its own cache member, which is filled
// on the first successful lookup.
ui::CSliderUI* CVoice6533ControlUI::Slider(ui::CSliderUI*& cache, const char* name) const {
    if (!cache)
        cache = dynamic_cast<ui::CSliderUI*>(Find(QString::fromLatin1(name)));
    return cache;
}

ui::COptionUI* CVoice6533ControlUI::Option(ui::COptionUI*& cache, const char* name) const {
    if (!cache)
        cache = dynamic_cast<ui::COptionUI*>(Find(QString::fromLatin1(name)));
    return cache;
}

// Like the other accessors, caches the combo after its first successful lookup and searches again
// on every call until then.
ui::CComboUI* CVoice6533ControlUI::NameCombo() const {
    if (!m_combo)
        m_combo = dynamic_cast<ui::CComboUI*>(Find(QString::fromLatin1(kNameCombo)));
    return m_combo;
}

ui::CEditUI* CVoice6533ControlUI::NameEdit() const {
    if (!m_edit)
        m_edit = dynamic_cast<ui::CEditUI*>(Find(QString::fromLatin1(kNameEdit)));
    return m_edit;
}

ui::CControlUI* CVoice6533ControlUI::CustomLayout() const {
    if (!m_customLayout)
        m_customLayout = Find(QString::fromLatin1(kCustomLayout));
    return m_customLayout;
}

// --- Equaliser ---------------------------------------------------------------------

void CVoice6533ControlUI::EnableCustomEq(bool enable) {
    m_customEq = enable;
    UpdateEnabled();
}

// Clears every mode option first, so at most one stays selected. ShowEqMode(0) or ShowEqMode(14)
// leaves none selected and records 0, while ShowEqMode(5) selects option 5 and records 5 even if
// that option is missing.
void CVoice6533ControlUI::ShowEqMode(int mode) {
    for (int n = 1; n <= kModeCount; ++n)
        if (ui::COptionUI* o = ModeOption(n))
            o->Selected(false, false);
    const bool valid = mode >= 1 && mode <= kModeCount;
    if (valid)
        if (ui::COptionUI* o = ModeOption(mode))
            o->Selected(true, false);
    m_mode = valid ? mode : 0;
}

void CVoice6533ControlUI::SetBandValue(int band, int value) {
    // The label is refreshed here directly rather than waiting for any notification.
    if (ui::CSliderUI* s = BandSlider(band)) {
        s->SetValue(value);
        ShowSliderValue(s);
    }
}

// -1 stands for a missing slider or a band outside 0..9.
int CVoice6533ControlUI::GetBandValue(int band) const {
    const ui::CSliderUI* s = BandSlider(band);
    return s ? s->GetValue() : -1;
}

// --- Microphone and monitoring --------------------------------------------------------

void CVoice6533ControlUI::ShowMicOn(bool on) {
    if (ui::COptionUI* o = Option(m_micOption, kMicOption))
        o->Selected(on, false);
}

void CVoice6533ControlUI::ShowMonitorOn(bool on) {
    if (ui::COptionUI* o = Option(m_monitorOption, kMonitorOption))
        o->Selected(on, false);
}

// The mic and monitor level setters refresh their labels the same way the band setter does.
void CVoice6533ControlUI::ShowMicLevel(int level) {
    if (ui::CSliderUI* s = Slider(m_micSlider, kMicSlider)) {
        s->SetValue(level);
        ShowSliderValue(s);
    }
}

int CVoice6533ControlUI::GetMicLevelValue() const {
    const ui::CSliderUI* s = Slider(m_micSlider, kMicSlider);
    return s ? s->GetValue() : -1;
}

void CVoice6533ControlUI::ShowMonitorLevel(int level) {
    if (ui::CSliderUI* s = Slider(m_monitorSlider, kMonitorSlider)) {
        s->SetValue(level);
        ShowSliderValue(s);
    }
}

int CVoice6533ControlUI::GetMonitorLevelValue() const {
    const ui::CSliderUI* s = Slider(m_monitorSlider, kMonitorSlider);
    return s ? s->GetValue() : -1;
}

// --- The user's presets ------------------------------------------------------------------

void CVoice6533ControlUI::SetPresetNameText(const QString& text) {
    if (ui::CEditUI* e = NameEdit())
        e->SetText(text);
}

QString CVoice6533ControlUI::GetPresetNameText() const {
    const ui::CEditUI* e = NameEdit();
    return e ? e->GetText() : QString();
}

// Each call appends a row, so adding a name twice gives two rows with the same text.
void CVoice6533ControlUI::AddCustomPresetName(const QString& name) {
    ui::CComboUI* combo = NameCombo();
    if (!combo)
        return;
    auto* row = new ui::CListLabelElementUI();
    row->SetFixedHeight(kPresetRowHeight);
    row->SetResourceText(false);
    row->SetText(name);
    row->SetUserData(name);
    combo->Add(row);
}

int CVoice6533ControlUI::GetCustomPresetIndex() const {
    const ui::CComboUI* combo = NameCombo();
    return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetCustomPresetCount() const {
    const ui::CComboUI* combo = NameCombo();
    return combo ? combo->GetCount() : 0;
}

// An index outside the rows yields the empty string without reaching GetItemAt.
QString CVoice6533ControlUI::GetCustomPresetName(int index) const {
    const ui::CComboUI* combo = NameCombo();
    const ui::CControlUI* row =
        combo && index >= 0 && index < combo->GetCount() ? combo->GetItemAt(index) : nullptr;
    return row ? row->GetText() : QString();
}

void CVoice6533ControlUI::RemoveCustomPreset(int index) {
    ui::CComboUI* combo = NameCombo();
    // Out-of-range indices are ignored.
    if (combo && index >= 0 && index < combo->GetCount())
        combo->RemoveAt(index);
}

void CVoice6533ControlUI::RemoveAllCustomPresets() {
    if (ui::CComboUI* combo = NameCombo())
        combo->RemoveAll();
}

// An out-of-range index becomes -1, which clears the selection. The name edit is emptied in every
// case, even when the combo is missing.
void CVoice6533ControlUI::SelectCustomPreset(int index) {
    if (ui::CComboUI* combo = NameCombo())
        combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false, false);
    SetPresetNameText(QString());
}

// --- Availability -------------------------------------------------------------------------

void CVoice6533ControlUI::ShowAvailability(const devices::headset::AudioAvailability& a) {
    // The availability is stored before UpdateEnabled, which reads it. The equaliser notice shows
    // equaliserNote while the equaliser is unavailable. The mic notice shows microphoneNote unless
    // mic level, mic mute and monitoring are all available, so missing monitoring alone still
    // shows it.
    m_available = a;
    UpdateEnabled();
    ShowNotice(kEqNotice, a.equaliser ? QString() : a.equaliserNote);
    ShowNotice(kMicNotice, a.micLevel && a.micMute && a.monitoring ? QString() : a.microphoneNote);
}

void CVoice6533ControlUI::UpdateEnabled() {
    // Mode options and band sliders follow equaliser availability alone, and the custom layout
    // needs both the custom mode and the equaliser. The mic switch follows micMute, the mic slider
    // follows micLevel, and both monitor controls follow monitoring.
    const bool eq = m_available.equaliser;
    for (int n = 1; n <= kModeCount; ++n)
        if (ui::COptionUI* o = ModeOption(n))
            o->SetEnabled(eq);
    for (int b = 0; b < kBandCount; ++b)
        if (ui::CSliderUI* s = BandSlider(b))
            s->SetEnabled(eq);
    SetTreeEnabled(CustomLayout(), m_customEq && eq);
    if (ui::COptionUI* o = Option(m_micOption, kMicOption))
        o->SetEnabled(m_available.micMute);
    if (ui::CSliderUI* s = Slider(m_micSlider, kMicSlider))
        s->SetEnabled(m_available.micLevel);
    if (ui::COptionUI* o = Option(m_monitorOption, kMonitorOption))
        o->SetEnabled(m_available.monitoring);
    if (ui::CSliderUI* s = Slider(m_monitorSlider, kMonitorSlider))
        s->SetEnabled(m_available.monitoring);
}

// An empty text id hides the notice and leaves its previous text in place; a non-empty one is set
// and shown.
void CVoice6533ControlUI::ShowNotice(const char* name, const QString& textId) {
    ui::CControlUI* notice = Find(QString::fromLatin1(name));
    if (!notice)
        return;
    if (!textId.isEmpty())
        notice->SetTextId(textId);
    notice->SetVisible(!textId.isEmpty());
}

// Finds the label by name, so slider "6533_MicIn_slider" updates "6533_MicIn_slider_value"; a
// slider without such a label is left alone. The label is looked up on every call and never
// cached.
void CVoice6533ControlUI::ShowSliderValue(ui::CSliderUI* slider) {
    if (!slider)
        return;
    if (ui::CControlUI* label = Find(slider->GetName() + QLatin1String(kValueSuffix)))
        label->SetText(QString::number(slider->GetValue()));
}

void RegisterVoice6533Control() {
    ui::CControlFactory::GetInstance()->RegistControl<CVoice6533ControlUI>(
        QStringLiteral("CVoice6533ControlUI"));
}

}  // namespace panels
