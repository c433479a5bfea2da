// The keyboard's light: the engine state from the light state (effect ids),
// the preview on the page, the streamed frames of effects 29 and 30, the
// per-key colours of the custom mode (effect 19) and the music input.
#include "controls/DeviceKeyButtonUI.h"
#include "devices/LightInfoState.h"
#include "devices/keyboard/KeyboardMusic.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"
#include "platform/Debug.h"

#include <algorithm>

namespace devices {

using namespace devices::keyboard;

// --- Light state and engine ----------------------------------------------------

std::optional<CVelmoraUSBDevice::LightLoad> CVelmoraKeyboardDevice::DoLoadLightState() {
    LightLoad load;
    load.state = LightStateFromInfo(profile_.GetLightInfo());
    load.colourTable = profile_.GetLightList();
    load.steps = profile_.GetLightEffect();
    return load;
}

void CVelmoraKeyboardDevice::ApplyEngineState(const light::LightState& state) {
    // The engine runs on the effect id of the supported list; a user preset
    // (an index past the built-in effects) keeps its index, which plays the
    // light step list.
    light::LightState engineState = state;
    if (state.effect < kBuiltInEffects) {
        const int id = EffectIdOfIndex(state.effect);
        if (id >= 0 && id <= 0xFF)
            engineState.effect = uint8_t(id);
    }
    KeyboardEngine().ChangeEffect(engineState);
    // Entering the custom mode (and every reload in it) shows the profile's
    // colours of the slot; they are written only when asked for.
    if (engineState.effect == kEffectCustom)
        KeyboardEngine().SetCustomColors(ProfileSlotColours(CurrentSlot()));
}

uint8_t CVelmoraKeyboardDevice::EngineEffect() const {
    return const_cast<CVelmoraKeyboardDevice*>(this)->KeyboardEngine().GetLightState().effect;
}

bool CVelmoraKeyboardDevice::IsStreaming() const {
    const uint8_t effect = EngineEffect();
    return effect == kEffectMusic || effect == kEffectExternal;
}

light::LightThread::Gate CVelmoraKeyboardDevice::LightGate() {
    // The keyboard's own frame exchanges never hold the renders up: the
    // frames they send come from those renders.
    light::LightThread::Gate gate = CVelmoraUSBDevice::LightGate();
    if (gate == light::LightThread::Gate::Busy && writer_.IsSendingFrame())
        gate = light::LightThread::Gate::Open;
    return gate;
}

bool CVelmoraKeyboardDevice::WantsFrames() const {
    // The lights are seen on the lighting tab of a shown page only; a
    // streamed effect needs its frames even with the window in the tray.
    // Painting and custom colours write the frame directly, so nothing
    // waits for a render.
    return (IsPageSeen() && GetFunctionTab() == kTabLighting) || IsStreaming();
}

// --- Preview and streaming ----------------------------------------------------------

void CVelmoraKeyboardDevice::OnLightTimer() {
    if (!GetEnabledFlag())
        return;
    UpdateFramesWanted();
    const uint64_t generation = Engine().FrameGeneration();
    const bool fresh = generation != shownGeneration_;
    // The page is touched only after a new frame, at most as often as the
    // window paints (a tab switch shows at once), and only lights whose
    // colour, level or switch changed ask for a repaint (ShowFrameWord).
    const auto now = std::chrono::steady_clock::now();
    const bool shownAtOnce = shownGeneration_ == ~uint64_t(0);
    if (fresh && (shownAtOnce || now - lastPreviewCopy_ >= kPreviewCopyPeriod)) {
        shownGeneration_ = generation;
        lastPreviewCopy_ = now;
        ++previewUpdates_;
        const bool lightingTab = GetFunctionTab() == kTabLighting;
        for (int i = 0; i < GetLightCount(); ++i) {
            controls::CDeviceKeyButtonUI* c = GetLightControl(i);
            if (!c)
                continue;
            ShowFrameWord(c, lightingTab && c->IsVisible() ? GetLightColor(i) : 0u);
        }
    }
    // The stream comes from the frame, not from what the page shows, so the
    // music lighting goes on while the window is hidden.
    if (IsStreaming())
        ComposeAndStream(fresh);
}

void CVelmoraKeyboardDevice::ComposeAndStream(bool fresh) {
    const int length = streamLength_.load();
    if (length <= 0 || !Channel().IsOpened())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!fresh && now - lastStreamTime_ < kStreamRefresh)
        return;
    streamBuffer_.fill(0);
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    light::ComposeDeviceBytes(Engine().Frame(), maps->ledPosition, streamBuffer_.data(),
                              streamBuffer_.size());
    const std::span<const uint8_t> frame(streamBuffer_.data(), std::size_t(length));
    // An unchanged frame is sent again only now and then.
    if (std::equal(frame.begin(), frame.end(), lastStreamed_.begin(), lastStreamed_.end()) &&
        now - lastStreamTime_ < kStreamRefresh)
        return;
    lastStreamed_.assign(frame.begin(), frame.end());
    lastStreamTime_ = now;
    writer_.OfferFrame(frame);
}

void CVelmoraKeyboardDevice::StartLightWriter() {
    hid::CommandChannel* channel = &Channel();
    writer_.Start(
        [this, channel](std::span<const uint8_t> frame) {
            if (!channel->IsOpened() || frame.size() != std::size_t(streamLength_.load()))
                return kNothingDone;
            return WriteFrame(*channel, frame);
        },
        [this, channel](int slot, const KeyboardLightWriter::ColorImage& image) {
            if (!channel->IsOpened())
                return kNothingDone;
            return WriteCustomColorSlot(*channel, slot, streamLength_.load() / 3, image);
        });
}

// --- Key triggers --------------------------------------------------------------------

void CVelmoraKeyboardDevice::OnKeyEvent(int position, int state) {
    const int key = maps_->KeyAtPosition(position);
    if (key < 0)
        return;
    KeyboardEngine().TriggerKey(key, uint8_t(state));
}

void CVelmoraKeyboardDevice::TriggerKey(int keyIndex, int state) {
    KeyboardEngine().TriggerKey(keyIndex, uint8_t(state));
}

// --- Custom colours ---------------------------------------------------------------------

int CVelmoraKeyboardDevice::CurrentSlot() const {
    return lightState_.customGroup < kCustomColorSlots ? lightState_.customGroup : 0;
}

int CVelmoraKeyboardDevice::GetCustomSlot() const {
    return CurrentSlot();
}

int CVelmoraKeyboardDevice::PaintSlot() const {
    if (ILightPanel* panel = GetLightPanel()) {
        const int group = panel->GetCustomGroup();
        if (group >= 0 && group < kCustomColorSlots)
            return group;
    }
    return CurrentSlot();
}

std::vector<light::Rgb> CVelmoraKeyboardDevice::ProfileSlotColours(int slot) {
    std::vector<light::Rgb> colours(static_cast<std::size_t>(GetLightCount()));
    const std::vector<profiles::CustomKeyColor> stored =
        profile_.GetCustomKeyColors(slot, kUiKeyCount);
    for (std::size_t i = 0; i < colours.size() && i < stored.size(); ++i)
        colours[i] = {stored[i].Red, stored[i].Green, stored[i].Blue};
    return colours;
}

void CVelmoraKeyboardDevice::StoreFrameColours(int slot) {
    std::vector<profiles::CustomKeyColor> colours = profile_.GetCustomKeyColors(slot, kUiKeyCount);
    for (std::size_t i = 0; i < colours.size() && int(i) < GetLightCount(); ++i) {
        const light::Rgb c = light::LightColour(GetLightColor(int(i)));
        colours[i].Red = c.r;
        colours[i].Green = c.g;
        colours[i].Blue = c.b;
    }
    profile_.SetCustomKeyColors(slot, colours);
}

int CVelmoraKeyboardDevice::OfferSlotImage(int slot, const std::vector<light::Rgb>& colourOfLight) {
    if (!Channel().IsOpened() || streamLength_.load() <= 0)
        return kNothingDone;
    KeyboardLightWriter::ColorImage image{};
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    for (std::size_t i = 0; i < colourOfLight.size() && i < maps->ledPosition.size(); ++i) {
        const std::size_t p = maps->ledPosition[i];
        if (p == kNoPosition || 3 * p + 2 >= image.size())
            continue;
        image[3 * p] = colourOfLight[i].r;
        image[3 * p + 1] = colourOfLight[i].g;
        image[3 * p + 2] = colourOfLight[i].b;
    }
    writer_.OfferSlotColors(slot, image);
    return kDone;
}

int CVelmoraKeyboardDevice::WriteCustomColors() {
    if (EngineEffect() != kEffectCustom)
        return kNothingDone;
    std::vector<light::Rgb> colours(static_cast<std::size_t>(GetLightCount()));
    for (int i = 0; i < GetLightCount(); ++i)
        colours[std::size_t(i)] = light::LightColour(GetLightColor(i));
    return OfferSlotImage(CurrentSlot(), colours);
}

int CVelmoraKeyboardDevice::ApplyCustomColors() {
    KeyboardEngine().SetCustomColors(ProfileSlotColours(CurrentSlot()));
    return WriteCustomColors();
}

int CVelmoraKeyboardDevice::LoadCustomColors() {
    if (ILightPanel* panel = GetLightPanel())
        panel->SetCustomGroup(CurrentSlot());
    return ApplyCustomColors();
}

int CVelmoraKeyboardDevice::WriteScaledCustomColors() {
    // Written as stored, whatever the keys show at the moment: a copy scaled
    // by the animation would come back darkened with the next read.
    const int slot = CurrentSlot();
    const std::vector<light::Rgb> colours = ProfileSlotColours(slot);
    if (EngineEffect() == kEffectCustom)
        KeyboardEngine().SetCustomColors(colours);
    return OfferSlotImage(slot, colours);
}

int CVelmoraKeyboardDevice::ReadCustomColors() {
    if (!CanExchange() || !IsKeyTableCurrent())
        return kNothingDone;
    const int slot = CurrentSlot();
    std::array<uint8_t, kCustomColorImageSize> image{};
    const int r = ReadCustomColorSlot(Channel(), slot, info_.KeyCount(), &image);
    if (r != kDone)
        return r;
    std::vector<light::Rgb> colours = ProfileSlotColours(slot);
    const std::size_t length = CustomColorLength(info_.KeyCount());
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    for (std::size_t i = 0; i < colours.size() && i < maps->ledPosition.size(); ++i) {
        const std::size_t p = maps->ledPosition[i];
        if (p != kNoPosition && 3 * p + 2 < length)
            colours[i] = {image[3 * p], image[3 * p + 1], image[3 * p + 2]};
    }
    KeyboardEngine().SetCustomColors(colours);
    StoreFrameColours(slot);
    SaveProfile();
    return kDone;
}

int CVelmoraKeyboardDevice::SelectCustomSlot(int slot) {
    if (slot < 0 || slot >= kCustomColorSlots) {
        platform::DebugLine(QStringLiteral("keyboard custom slot %1 out of range").arg(slot));
        return kNothingDone;
    }
    if (ILightPanel* panel = GetLightPanel())
        panel->SetCustomGroup(slot);
    if (lightState_.customGroup == slot && profile_.GetCustomColorGroup() == slot &&
        profile_.GetLightInfo().CustomGroup == slot)
        return kDone;  // stored already
    lightState_.customGroup = uint8_t(slot);
    profile_.SetCustomColorGroup(slot);
    profile_.SetLightInfo(LightInfoFromState(lightState_));
    SaveProfile();
    return kDone;
}

int CVelmoraKeyboardDevice::SetKeyColor(int keyIndex) {
    return SetKeyColors({keyIndex});
}

int CVelmoraKeyboardDevice::SetKeyColors(const std::vector<int>& keyIndexes) {
    bool painted = false;
    for (int key : keyIndexes)
        if (key >= 0 && key < GetLightCount() && KeyboardEngine().SetKeyColor(key))
            painted = true;
    if (!painted)
        return kNothingDone;
    // Painted keys are kept like the bright and off buttons keep theirs.
    StoreFrameColours(PaintSlot());
    SaveProfile();
    WriteCustomColors();
    return kDone;
}

void CVelmoraKeyboardDevice::FillFixedColor(int flag) {
    KeyboardEngine().FillFixedColor(flag ? 1 : 0);
    if (EngineEffect() != kEffectCustom)
        return;
    StoreFrameColours(PaintSlot());
    SaveProfile();
    WriteCustomColors();
}

// --- Music ------------------------------------------------------------------------------

void CVelmoraKeyboardDevice::SetMusicColor(const MusicWords& words) {
    CVelmoraUSBDevice::SetMusicColor(words);
    const profiles::AudioLightInfo music = FromMusicWords(words);
    profile_.SetAudioLightInfo(music);
    KeyboardEngine().SetMusicSettings(ToMusicSettings(music));
}

MusicWords CVelmoraKeyboardDevice::GetMusicColor() {
    const MusicWords words = CVelmoraUSBDevice::GetMusicColor();
    KeyboardEngine().SetMusicSettings(ToMusicSettings(FromMusicWords(words)));
    return words;
}

void CVelmoraKeyboardDevice::SetAudioSpectrum(const int32_t* data, int count) {
    KeyboardEngine().SetAudioSpectrum(data, std::min(count, 500));
}

void CVelmoraKeyboardDevice::SetAudioPeaks(const int32_t* data, int count) {
    KeyboardEngine().SetAudioPeaks(data, std::min(count, 6));
}

}  // namespace devices
