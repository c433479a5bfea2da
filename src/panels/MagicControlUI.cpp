/*
 * Implements the voice-changer panel that the header describes. Two flags decide what can be
 * clicked: m_available comes from ShowAvailability and m_optionsEnabled from the switch, and
 * UpdateEnabled combines them each time either one changes. ShowVoice keeps at most one of the
 * four voice options selected and records the chosen voice in m_voice.
 */
#include "panels/MagicControlUI.h"

#include "panels/EnableTree.h"
#include "ui/UIButton.h"
#include "ui/UIControlFactory.h"
#include "ui/UIManager.h"

namespace panels {

namespace {
constexpr char kEnableOption[] = "magic_enable_option";
constexpr char kOptionLayout[] = "magic_option_layout";
constexpr char kVoiceOptionPrefix[] = "magic_option_";
constexpr char kNotice[] = "magic_notice_text";
}  // namespace

CMagicControlUI::~CMagicControlUI() = default;

QString CMagicControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CMagicControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::headset::kVoicePanelInterface))
        return static_cast<devices::headset::IVoicePanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

// Returns null while the panel has no paint manager. Because of that, the cached lookups below
// stay null and are tried again on the next call.
ui::CControlUI* CMagicControlUI::Find(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CMagicControlUI*>(this), name) : nullptr;
}

ui::COptionUI* CMagicControlUI::EnableOption() const {
    // The result is cached only once the control is found. A null result is looked up again on
    // every call.
    if (!m_enable)
        m_enable = dynamic_cast<ui::COptionUI*>(Find(QString::fromLatin1(kEnableOption)));
    return m_enable;
}

ui::CControlUI* CMagicControlUI::OptionLayout() const {
    if (!m_layout)
        m_layout = Find(QString::fromLatin1(kOptionLayout));
    return m_layout;
}

ui::COptionUI* CMagicControlUI::VoiceOption(int voice) const {
    if (voice < 1 || voice > kVoiceCount)
        return nullptr;
    // This is a reference into the cache, so the lookup result is stored in place. Voice 1 uses
    // slot 0 and the name "magic_option_1", and voice 4 uses slot 3 and "magic_option_4".
    ui::COptionUI*& o = m_voices[std::size_t(voice - 1)];
    if (!o)
        o = dynamic_cast<ui::COptionUI*>(
            Find(QStringLiteral("%1%2").arg(QLatin1String(kVoiceOptionPrefix)).arg(voice)));
    return o;
}

void CMagicControlUI::UpdateEnabled() {
    if (ui::COptionUI* o = EnableOption())
        o->SetEnabled(m_available);
    // The switch depends only on availability, but the voice options need both the switch and
    // availability. For example, with the switch on and the headset unavailable, the voices stay
    // disabled.
    SetTreeEnabled(OptionLayout(), m_optionsEnabled && m_available);
}

void CMagicControlUI::EnableVoiceOptions(bool enable) {
    m_optionsEnabled = enable;
    UpdateEnabled();
}

void CMagicControlUI::ShowVoiceChanger(bool on) {
    if (ui::COptionUI* o = EnableOption())
        o->Selected(on, false);
    // The switch is set first, so the voice options' enabled state follows the switch state just
    // shown.
    EnableVoiceOptions(on);
}

bool CMagicControlUI::IsVoiceChangerOn() const {
    const ui::COptionUI* o = EnableOption();
    return o && o->IsSelected();
}

void CMagicControlUI::ShowVoice(int voice) {
    // Every option is cleared first, so no earlier selection survives, even when the requested
    // voice's control is missing.
    for (int n = 1; n <= kVoiceCount; ++n)
        if (ui::COptionUI* o = VoiceOption(n))
            o->Selected(false, false);
    const bool valid = voice >= 1 && voice <= kVoiceCount;
    if (valid)
        if (ui::COptionUI* o = VoiceOption(voice))
            o->Selected(true, false);
    // An out-of-range voice leaves all options cleared and stores 0. For example, ShowVoice(5)
    // shows no voice, and GetShownVoice answers 0.
    m_voice = valid ? voice : 0;
}

void CMagicControlUI::ShowAvailability(const devices::headset::AudioAvailability& a) {
    m_available = a.voice;
    UpdateEnabled();
    if (ui::CControlUI* notice = Find(QString::fromLatin1(kNotice))) {
        // The note text changes only when there is a note to show. Otherwise the notice keeps its
        // old text but is hidden on the next line.
        if (!a.voice && !a.voiceNote.isEmpty())
            notice->SetTextId(a.voiceNote);
        notice->SetVisible(!a.voice && !a.voiceNote.isEmpty());
    }
}

void RegisterMagicControl() {
    // The factory name differs from GetClass, which answers "MagicControl".
    ui::CControlFactory::GetInstance()->RegistControl<CMagicControlUI>(
        QStringLiteral("CMagicControlUI"));
}

}  // namespace panels
