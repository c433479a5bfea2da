/*
 * Implements the base USB device page: a channel to the device, input-interface threads that post
 * usages to a private message window, and a light engine driven by a light thread. OnLightTimer
 * copies the engine's frame to the page's key buttons and into deviceBytes_. Family-specific work
 * goes through the Do* hooks, and the public entry points here first check that the channel can
 * exchange, then call the hook and log any result other than done. The colour table and light
 * steps are guarded by colourLock_ and listLock_, and the light arrays are resized only while the
 * light thread is stopped.
 */
#include "devices/VelmoraUSBDevice.h"

#include "controls/DeviceKeyButtonUI.h"
#include "devices/SettingsAccess.h"
#include "devices/light/LightFrame.h"
#include "hid/Commands.h"
#include "platform/Debug.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace devices {

namespace {

using std::chrono::milliseconds;

// The message an input thread posts to its device's window.
constexpr uint32_t kInputUsageMessage = 0x7F01;

// A light engine for the plain base device: the base renderers by effect
// index (0 breathing, 1 steady, 2 flash, 3 spectrum, other dark).
class BaseLightEngine : public light::LightEngine {
public:
    BaseLightEngine() : LightEngine(0) {}

protected:
    // Effect indexes past 3 render dark rather than failing, so an effect id the base engine does
    // not know shows no light.
    void RenderEffect() override {
        switch (state_.effect) {
            case 0:
                DoBreathing(state_);
                break;
            case 1:
                DoSteady(state_);
                break;
            case 2:
                DoFlash(state_);
                break;
            case 3:
                DoSpectrum(state_);
                break;
            default:
                DoOff();
                break;
        }
    }
    int ThresholdLocked() const override { return light::FlashFactor(state_.speed); }
};

// Copies a profile zone entry into the engine's zone record field by field, keeping whether the
// zone is present.
light::ZoneRecord ToZone(const profiles::LightListEntry& e) {
    return {e.LEDREGMode, e.LEDBrightness, e.LEDSpeed, e.LEDDirection, e.LEDMultiColor,
            e.red,        e.green,         e.blue,     e.present};
}

light::LightStep ToStep(const profiles::LedEffectStep& s) {
    return {s.LEDREGMode, s.LEDBrightness, s.LEDSpeed, s.LEDDirection, s.LEDMultiColor,
            s.red,        s.green,         s.blue,     s.Time,         s.Cyle};
}

}  // namespace

// Delegates with no engine and default traits, so the base engine is used.
CVelmoraUSBDevice::CVelmoraUSBDevice() : CVelmoraUSBDevice(nullptr, FamilyTraits{}) {}

CVelmoraUSBDevice::CVelmoraUSBDevice(std::unique_ptr<light::LightEngine> engine,
                                     const FamilyTraits& traits)
    : traits_(traits), deviceType_(traits.deviceType), engine_(std::move(engine)) {
    // A null engine is replaced by BaseLightEngine, so engine_ is never null after construction;
    // the rest of the class dereferences it directly.
    if (!engine_)
        engine_ = std::make_unique<BaseLightEngine>();
    // Sizes the controls, colour table and LED map from the engine before any light thread exists.
    SetLightCount(engine_->LightCount());
    // Every message to this window goes to OnWindowMessage and is answered with 0; input threads
    // post to its handle.
    window_ = std::make_unique<platform::MessageWindow>(
        [this](uint32_t message, platform::WParam wParam, platform::LParam lParam) {
            OnWindowMessage(message, wParam, lParam);
            return platform::LResult(0);
        });
}

CVelmoraUSBDevice::~CVelmoraUSBDevice() {
    window_->BeginClose();
    StopThreads();
    // Threads that missed their limit are joined here; their interfaces are
    // closed and their stop events set, so they end on their next pass.
    lingering_.clear();
}

QString CVelmoraUSBDevice::GetClass() const {
    return QString::fromLatin1(traits_.className);
}

void* CVelmoraUSBDevice::GetInterface(const QString& name) {
    if (name == QLatin1String(kInterfaceName) || name == QLatin1String(traits_.className))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// --- Configuration ------------------------------------------------------------

void CVelmoraUSBDevice::SetKeyCount(int count) {
    // Counts are clamped to 0..kMaxKeys, and every button slot starts null until the page binds
    // it.
    keyButtons_.assign(std::size_t(std::clamp(count, 0, light::kMaxKeys)), nullptr);
}

void CVelmoraUSBDevice::SetLightCount(int count) {
    count = std::clamp(count, 0, light::kMaxKeys);
    // The frame may only be resized while no thread renders into it.
    const bool wasRunning = lightThread_.IsRunning();
    // Stopping and restarting the thread around the resize keeps the engine, colour table, LED map
    // and deviceBytes_ the same length whenever it runs.
    if (wasRunning)
        StopLightThread();
    lightControls_.assign(std::size_t(count), nullptr);
    engine_->SetLightCount(count);
    {
        std::lock_guard lock(colourLock_);
        colourTable_.assign(std::size_t(count), profiles::LightListEntry{});
    }
    // The LED map starts as identity, so light i drives LED i; deviceBytes_ holds three bytes per
    // light, e.g. 10 lights give 30 bytes.
    ledOfLight_.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        ledOfLight_[std::size_t(i)] = uint8_t(i);
    deviceBytes_.assign(std::size_t(count) * 3, 0);
    if (wasRunning)
        StartLightThread();
}

void CVelmoraUSBDevice::SetHasPowerPanel(int flag) {
    hasPowerPanel_ = flag;
    // Clearing the suspension here matters because SetStatusPollingSuspended only takes effect
    // while a power panel is present.
    if (!flag)
        pollingSuspended_ = 0;
    if (powerPanel_)
        powerPanel_->ShowPowerLayout(flag != 0);
}

void CVelmoraUSBDevice::SetIdentity(const hid::DeviceIdentity& identity) {
    identity_ = identity;
    deviceType_ = identity.DeviceType;
    interfaceRole_ = identity.InterfaceRole;
}

int CVelmoraUSBDevice::GetFamilyType() const {
    // Receivers report as their wired family, so panels use one set of effect and key tables per
    // family.
    if (deviceType_ == hid::kMouseReceiver)
        return hid::kMouseWired;
    if (deviceType_ == hid::kKeyboardReceiver)
        return hid::kKeyboardWired;
    return deviceType_;
}

void CVelmoraUSBDevice::SetPowerPanel(IPowerPanel* panel) {
    powerPanel_ = panel;
    if (powerPanel_)
        powerPanel_->ShowPowerLayout(hasPowerPanel_ != 0);
}

void CVelmoraUSBDevice::SetEnabledFlag(int flag) {
    enabledFlag_ = flag;
    // Only an opened, wired keyboard is told to resume lighting when sending is switched back on;
    // other families and wireless links just record the flag.
    if (flag && deviceType_ == hid::kKeyboardWired && channel_.IsOpened() && !channel_.IsWireless())
        hid::ResumeLighting(channel_);
}

void CVelmoraUSBDevice::SetStatusPollingSuspended(int flag) {
    if (hasPowerPanel_)
        pollingSuspended_ = flag;
}

// --- Channel ------------------------------------------------------------------

int CVelmoraUSBDevice::OpenConnection(const QString& path, bool receiver) {
    channel_.SetOpened(false);
    // connectionNumber_ advances on every open attempt and every close, so a number captured
    // earlier differs from the current one after either.
    ++connectionNumber_;
    if (channel_.OpenInterface(path, receiver) != 1)
        return 0;
    // Set only for families whose traits ask for it: the receiver path gives wireless, any other
    // gives wired.
    if (traits_.setsConnectionType)
        channel_.SetConnectionType(receiver ? hid::kConnectionWireless : hid::kConnectionWired);
    channel_.SetOpened(true);
    return 1;
}

void CVelmoraUSBDevice::CloseConnection() {
    channel_.CloseInterfaces();
    ++connectionNumber_;
}

bool CVelmoraUSBDevice::CanExchange() {
    // Both the opened flag and a live link query must pass; every I/O entry point below returns
    // early otherwise.
    return channel_.IsOpened() && hid::QueryLink(channel_);
}

// --- Input interfaces and threads ---------------------------------------------

int CVelmoraUSBDevice::AttachInputInterface(const QString& path, int kind,
                                            hid::ReportFilter filter) {
    // A thread already attached for this kind is stopped first, so inputs_ holds at most one
    // thread per kind.
    DetachInputInterface(kind);
    auto thread = std::make_unique<InputThread>();
    // On failure the new thread is dropped and the kind stays detached.
    if (!thread->Start(path, kind, window_->Handle(), kInputUsageMessage, inputExitLine_, filter)) {
        platform::DebugLine(QStringLiteral("input interface not opened: ") + path);
        return 0;
    }
    inputs_[kind] = std::move(thread);
    return 1;
}

void CVelmoraUSBDevice::DetachInputInterface(int kind) {
    // Lingering threads that have ended since are removed at each detach.
    ReapLingeringThreads();
    auto it = inputs_.find(kind);
    if (it == inputs_.end())
        return;
    std::unique_ptr<InputThread> thread = std::move(it->second);
    inputs_.erase(it);
    // A thread that misses kThreadStopLimitMs moves to lingering_ instead of blocking the caller;
    // a later detach or the destructor deals with it.
    if (!thread->Stop(milliseconds(kThreadStopLimitMs))) {
        platform::DebugLine(QStringLiteral("input thread of kind %1 did not end within %2 ms")
                                .arg(kind)
                                .arg(kThreadStopLimitMs));
        lingering_.push_back(std::move(thread));
    }
}

bool CVelmoraUSBDevice::IsInputAttached(int kind) const {
    const auto it = inputs_.find(kind);
    // A kind counts as attached only while its thread still runs.
    return it != inputs_.end() && it->second->IsRunning();
}

uint64_t CVelmoraUSBDevice::InputUsageCount() const {
    uint64_t n = 0;
    for (const auto& [kind, thread] : inputs_)
        n += thread->UsageCount();
    return n;
}

void CVelmoraUSBDevice::ReapLingeringThreads() {
    // A zero limit only checks; threads that have ended are removed and the rest stay.
    std::erase_if(lingering_,
                  [](const std::unique_ptr<InputThread>& t) { return t->Stop(milliseconds(0)); });
}

bool CVelmoraUSBDevice::StopThreads() {
    // Every thread is asked first, so they wind down together.
    for (auto& [kind, thread] : inputs_)
        thread->RequestStop();
    bool all = true;
    if (!lightThread_.Stop(milliseconds(kThreadStopLimitMs))) {
        platform::DebugLine(
            QStringLiteral("light thread did not end within %1 ms").arg(kThreadStopLimitMs));
        all = false;
    }
    // The kinds are copied first because DetachInputInterface erases from inputs_, which a direct
    // loop over the map would not survive.
    const std::vector<int> kinds = [this] {
        std::vector<int> k;
        for (const auto& entry : inputs_)
            k.push_back(entry.first);
        return k;
    }();
    for (int kind : kinds)
        DetachInputInterface(kind);
    // True only when the light thread and every input thread ended within the limit.
    return all && lingering_.empty();
}

bool CVelmoraUSBDevice::StartLightThread() {
    // A running thread is kept, so repeated calls start it once.
    if (lightThread_.IsRunning())
        return true;
    return lightThread_.Start(
        *engine_, [this] { return LightGate(); }, lightExitLine_);
}

light::LightThread::Gate CVelmoraUSBDevice::LightGate() {
    // Closed while no channel is open or no frame is wanted; Busy while a channel exchange is
    // under way.
    if (!channel_.IsOpened() || !framesWanted_.load())
        return light::LightThread::Gate::Closed;
    // While the device takes part in synchronised lighting the main window's
    // thread draws its frame.
    return channel_.IsBusy() || channel_.SyncLighting() ? light::LightThread::Gate::Busy
                                                        : light::LightThread::Gate::Open;
}

void CVelmoraUSBDevice::StopLightThread() {
    if (!lightThread_.Stop(milliseconds(kThreadStopLimitMs)))
        platform::DebugLine(
            QStringLiteral("light thread did not end within %1 ms").arg(kThreadStopLimitMs));
}

// --- Input usages ---------------------------------------------------------------

void CVelmoraUSBDevice::OnWindowMessage(uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam) {
    // wParam carries the input kind and lParam the usage.
    if (message == kInputUsageMessage)
        OnInputUsage(int(wParam), uint16_t(lParam));
}

void CVelmoraUSBDevice::OnInputUsage(int kind, uint16_t usage) {
    // Either sync request usage schedules a settings read rather than reading now.
    if (usage == kUsageSyncRequest || usage == kUsageSyncRequestAlt) {
        platform::DebugLine(QStringLiteral("接收到自动添加设备的同步信息要求"));
        RequestSettingsRead();
        return;
    }
    if (usage == kUsageReactive) {
        OnReactiveUsage(kind);
        return;
    }
    // Usages below kUsageReactive, and every usage while the channel is closed, are ignored. The
    // high byte picks profile or DPI change; the low nibble is the profile and, for DPI, the next
    // nibble the stage, e.g. low byte 0x21 gives profile 1, stage 2.
    if (usage < kUsageReactive || !channel_.IsOpened())
        return;
    const uint8_t high = uint8_t(usage >> 8);
    if (high != kUsageProfileChange && high != kUsageDpiChange)
        return;
    const int profile = usage & 0x0F;
    const int stage = high == kUsageDpiChange ? (usage >> 4) & 0x0F : -1;
    OnOnDeviceProfileChange(profile, stage);
    RefreshPage();
}

void CVelmoraUSBDevice::OnOnDeviceProfileChange(int profile, int) {
    // The base device keeps only the profile; the stage is ignored here.
    activeOnDeviceProfile_ = profile;
}

void CVelmoraUSBDevice::RequestSettingsRead(unsigned delayMs) {
    // With a device-list entry the entry's timer carries the request; otherwise a single-shot
    // QTimer created on first use does. Restarting it while pending pushes the read back instead
    // of queueing a second one.
    if (entry_) {
        entry_->RequestTimer(kTimerReadSettings, delayMs);
        return;
    }
    if (!settingsReadTimer_) {
        settingsReadTimer_ = std::make_unique<QTimer>();
        settingsReadTimer_->setSingleShot(true);
        QObject::connect(settingsReadTimer_.get(), &QTimer::timeout,
                         [this] { ReadDeviceSettings(); });
    }
    settingsReadTimer_->start(int(delayMs));
}

// --- Light ------------------------------------------------------------------------

int CVelmoraUSBDevice::LoadLightState() {
    std::optional<LightLoad> load = DoLoadLightState();
    // Returns 0 and changes nothing when the family hook yields no load.
    if (!load)
        return 0;
    lightState_ = load->state;
    std::vector<light::ZoneRecord> zones;
    {
        std::lock_guard lock(colourLock_);
        colourTable_ = std::move(load->colourTable);
        // The table is padded or cut to one entry per light control, and the zones are built under
        // the same lock, so the engine gets a copy matching the stored table.
        colourTable_.resize(lightControls_.size());
        for (const profiles::LightListEntry& e : colourTable_)
            zones.push_back(ToZone(e));
    }
    std::vector<light::LightStep> steps;
    {
        std::lock_guard lock(listLock_);
        lightSteps_.clear();
        for (const profiles::LedEffectStep& s : load->steps)
            lightSteps_.push_back(ToStep(s));
        steps = lightSteps_;
    }
    // The copies are handed to the engine outside both locks.
    engine_->SetZoneRecords(std::move(zones));
    engine_->SetLightSteps(std::move(steps));
    ApplyEngineState(lightState_);
    return 1;
}

std::vector<profiles::LightListEntry> CVelmoraUSBDevice::GetColourTable() const {
    std::lock_guard lock(colourLock_);
    return colourTable_;
}

void CVelmoraUSBDevice::ShowFrameWord(controls::CDeviceKeyButtonUI* button, uint32_t word) {
    const uint32_t colour = light::PreviewColour(word);
    const int level = light::LightLevel(word);
    // A button whose colour and level already match is skipped, so an unchanged light causes no
    // repaint.
    if (button->IsLightOn() && button->GetLightColour() == colour &&
        button->GetLightLevel() == level)
        return;
    // The button asks for its repaint with the window's next paced frame.
    button->SetKeyLight(colour, level, true);
}

bool CVelmoraUSBDevice::IsPageSeen() const {
    // Hidden to the tray, not visible, or inside a minimised window all count as not seen.
    if (windowHidden_ || !isVisible())
        return false;
    const QWidget* w = window();
    return w && !w->isMinimized();
}

bool CVelmoraUSBDevice::UpdateFramesWanted() {
    const bool wanted = enabledFlag_ != 0 && WantsFrames();
    // Stored atomically because LightGate reads it from the light thread.
    framesWanted_.store(wanted);
    return wanted;
}

void CVelmoraUSBDevice::OnLightTimer() {
    // With light sending off, nothing is shown and deviceBytes_ is not recomposed.
    if (!enabledFlag_)
        return;
    for (std::size_t i = 0; i < lightControls_.size(); ++i) {
        controls::CDeviceKeyButtonUI* c = lightControls_[i];
        // Only visible buttons are updated, but deviceBytes_ is rebuilt for every light through
        // ledOfLight_.
        if (c && c->IsVisible())
            ShowFrameWord(c, engine_->GetLightColor(int(i)));
    }
    light::ComposeDeviceBytes(engine_->Frame(), ledOfLight_, deviceBytes_.data(),
                              deviceBytes_.size());
}

void CVelmoraUSBDevice::SetLightColor(int lightIndex, uint32_t word) {
    engine_->SetLightColor(lightIndex, word);
}

uint32_t CVelmoraUSBDevice::GetLightColor(int lightIndex) const {
    return engine_->GetLightColor(lightIndex);
}

void CVelmoraUSBDevice::FadeKeyLevel(uint8_t keyIndex, uint8_t ladder) {
    engine_->FadeKeyLevel(keyIndex, ladder);
}

void CVelmoraUSBDevice::StoreLightWords(const LightWords& words) {
    LightWords w = words;
    // Only the low 16 bits of the options word are kept, e.g. 0x12345678 becomes 0x5678.
    w[3] &= 0xFFFF;
    lightState_ = light::LightState::FromWords(w);
}

void CVelmoraUSBDevice::SetLightParams(const LightWords& words) {
    StoreLightWords(words);
}

LightWords CVelmoraUSBDevice::GetLightParams() const {
    return lightState_.ToWords();
}

void CVelmoraUSBDevice::SetMusicColor(const MusicWords& words) {
    musicWords_ = words;
    if (lightPanel_)
        lightPanel_->SetMusicColor(words);
}

MusicWords CVelmoraUSBDevice::GetMusicColor() {
    // When a panel exists, its words replace the stored ones, so the colour target the user chose
    // is read back.
    if (lightPanel_)
        musicWords_ = lightPanel_->GetMusicColor();
    return musicWords_;
}

// --- Device I/O entry points ------------------------------------------------------

int CVelmoraUSBDevice::OnDeviceOpened() {
    platform::DebugLine(QStringLiteral("%1: device opened").arg(GetClass()));
    const int result = DoOnDeviceOpened();
    // Every family animates its lights from its first contact on (the
    // thread is started once and kept).
    if (channel_.IsOpened())
        StartLightThread();
    return result;
}

int CVelmoraUSBDevice::ReadDeviceSettings() {
    // Without a link this and the other entry points return kNothingDone; DownloadMacros returns
    // kTransferFailed instead.
    if (!CanExchange())
        return kNothingDone;
    const int r = DoReadDeviceSettings();
    if (r != kDone)
        platform::DebugLine(QStringLiteral("%1: settings not read (%2)").arg(GetClass()).arg(r));
    return r;
}

int CVelmoraUSBDevice::PollDeviceStatus() {
    // Suspended polling or a missing link skips the read without an error code.
    if (pollingSuspended_ || !CanExchange())
        return kNothingDone;
    return DoPollDeviceStatus();
}

int CVelmoraUSBDevice::DoPollDeviceStatus() {
    std::array<uint8_t, kStatusLength> status{};
    const int r = ReadStatus(channel_, &status);
    if (r != kDone)
        return r;
    // Byte 3 is replaced by the channel's own wireless state before the panel sees it.
    status[3] = channel_.IsWireless() ? 1 : 0;
    if (powerPanel_)
        powerPanel_->SetPowerState(status.data(), status.size());
    return kDone;
}

int CVelmoraUSBDevice::WriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                                           int screenHeight) {
    if (!CanExchange())
        return kNothingDone;
    const int r = DoWriteDeviceSettings(profile, value, flag, screenWidth, screenHeight);
    if (r != kDone)
        platform::DebugLine(QStringLiteral("%1: settings not written (%2)").arg(GetClass()).arg(r));
    return r;
}

int CVelmoraUSBDevice::DownloadKeyAssignments(int profile, const KeyTable& keys) {
    if (!CanExchange())
        return kNothingDone;
    const int r = DoDownloadKeyAssignments(profile, keys);
    if (r != kDone)
        platform::DebugLine(QStringLiteral("%1: keys not written (%2)").arg(GetClass()).arg(r));
    return r;
}

int CVelmoraUSBDevice::DownloadMacros(const std::vector<int>& macroIndexes) {
    if (!CanExchange())
        return kTransferFailed;
    const int r = DoDownloadMacros(macroIndexes);
    // Any nonzero macro result is logged, since success here is 0.
    if (r != 0)
        platform::DebugLine(QStringLiteral("%1: macros not written (%2)").arg(GetClass()).arg(r));
    return r;
}

}  // namespace devices
