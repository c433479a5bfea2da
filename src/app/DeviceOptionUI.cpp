/*
 * Implements one device-list entry: a horizontal layout whose child options show the device's kind
 * as pictures and a name text and carry the entry's page binding and group, while the entry's
 * single-shot timers drive the attached device. SetKind picks a look through LookOfKind, and
 * ApplyImages then shows either the plain or the synchro pair of pictures, depending on the
 * synchro option, so every synchro change re-applies them. Each timer id owns one QTimer, made on
 * first request; its timeout counts the run and calls OnEntryTimer, which acts only while the
 * device's channel is open and re-requests timers to form chains. SetDevice links the device back
 * to the entry, and the destructor stops every timer.
 */
#include "app/DeviceOptionUI.h"

#include "app/MainMessages.h"
#include "devices/DeviceContract.h"
#include "devices/VelmoraUSBDevice.h"
#include "platform/Debug.h"
#include "platform/Messages.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

#include <QTimer>

namespace app {

namespace {
// Child names looked up under this entry by Child; if a name does not match a child of the entry,
// its accessor returns null and the setters that use it do nothing.
constexpr char kSelectOption[] = "device_select";
constexpr char kSynchroOption[] = "synchro_device_select";
constexpr char kNameLabel[] = "device_select_name";
}  // namespace

// Maps a kind (and, for kind 3, a variant) to a stem and derives every path from it: kind 2 gives
// "common/device_ico/ms_device_normal.png" as the normal picture and "ms_device_name_text" as the
// name id. Kinds 4 and 7 share one look, and any kind other than 1 to 5 or 7 falls back to the
// "unknow_device" stem.
EntryKindLook LookOfKind(int kind, int variant) {
    QString stem;
    switch (kind) {
        case 1:
            stem = QStringLiteral("kb_device");
            break;
        case 2:
            stem = QStringLiteral("ms_device");
            break;
        case 3:
            if (variant == 0)
                stem = QStringLiteral("hard_mp_device");
            else if (variant == 1)
                stem = QStringLiteral("soft_mp_device");
            else
                return {};
            break;
        case 4:
        case 7:
            stem = QStringLiteral("hd_device");
            break;
        case 5:
            stem = QStringLiteral("hub_device");
            break;
        default:
            stem = QStringLiteral("unknow_device");
            break;
    }
    const QString base = QStringLiteral("common/device_ico/") + stem;
    return {stem,
            base + QStringLiteral("_normal.png"),
            base + QStringLiteral("_selected.png"),
            base + QStringLiteral("_synchro_normal.png"),
            base + QStringLiteral("_synchro_selected.png"),
            stem + QStringLiteral("_name_text")};
}

// Starts with the fallback look, so ApplyImages has pictures before SetKind runs.
CDeviceOptionUI::CDeviceOptionUI() : look_(LookOfKind(0, 0)) {}

CDeviceOptionUI::~CDeviceOptionUI() {
    // The device may be gone already (the window's end); the device list
    // unhooks the devices from their entries before that.
    StopTimers();
}

QString CDeviceOptionUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CDeviceOptionUI::GetInterface(const QString& name) {
    // Answers its own class name with this pointer and passes every other name to the layout base,
    // so the base interfaces still resolve.
    if (name == QLatin1String(kClassName))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

bool CDeviceOptionUI::Activate() {
    if (!CHorizontalLayoutUI::Activate())
        return false;
    // The notify goes out only after the base activation succeeded, and only when the entry
    // belongs to a manager.
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED));
    return true;
}

ui::CControlUI* CDeviceOptionUI::Child(const char* name) const {
    if (!m_pManager)
        return nullptr;
    // The search covers only this entry's subtree, so many entries can reuse the same child names;
    // the const_cast only suits the manager's non-const parameter.
    return m_pManager->FindSubControlByName(const_cast<CDeviceOptionUI*>(this),
                                            QString::fromLatin1(name));
}

ui::COptionUI* CDeviceOptionUI::SelectOption() const {
    ui::CControlUI* c = Child(kSelectOption);
    // Null both when the child is missing and when it does not answer the "Option" interface, so
    // the callers treat the two alike.
    return c ? static_cast<ui::COptionUI*>(c->GetInterface(QStringLiteral("Option"))) : nullptr;
}

ui::COptionUI* CDeviceOptionUI::SynchroOption() const {
    ui::CControlUI* c = Child(kSynchroOption);
    return c ? static_cast<ui::COptionUI*>(c->GetInterface(QStringLiteral("Option"))) : nullptr;
}

// --- Looks ----------------------------------------------------------------------

void CDeviceOptionUI::SetKind(int kind, int variant) {
    // The kind and variant are stored even when the look is kept, so GetKind reports what was
    // asked for.
    kind_ = kind;
    variant_ = variant;
    EntryKindLook look = LookOfKind(kind, variant);
    if (look.stem.isEmpty())
        return;  // an unknown mousepad variant keeps the look it has
    look_ = std::move(look);
    if (ui::COptionUI* option = SelectOption())
        option->SetTextId(look_.nameTextId);
    ApplyImages();
}

void CDeviceOptionUI::ApplyImages() {
    ui::COptionUI* option = SelectOption();
    if (!option)
        return;
    // The synchro option picks the pair of pictures; the select option's own selected state then
    // chooses within the pair.
    const bool synchro = IsSynchroSelected();
    option->SetNormalImage(synchro ? look_.synchroNormal : look_.normal);
    option->SetSelectedImage(synchro ? look_.synchroSelected : look_.selected);
}

void CDeviceOptionUI::SetSynchroVisible(bool visible) {
    if (ui::COptionUI* synchro = SynchroOption())
        synchro->SetVisible(visible);
    // Pictures are re-applied after every synchro change so they stay in step with the synchro
    // option.
    ApplyImages();
}

void CDeviceOptionUI::SetSynchroSelected(bool selected) {
    if (ui::COptionUI* synchro = SynchroOption())
        synchro->Selected(selected);
    ApplyImages();
}

bool CDeviceOptionUI::IsSynchroSelected() const {
    const ui::COptionUI* synchro = SynchroOption();
    // A missing synchro option counts as not selected, so the plain pictures are shown.
    return synchro && synchro->IsSelected();
}

void CDeviceOptionUI::SetSelected(bool selected) {
    if (ui::COptionUI* option = SelectOption())
        option->Selected(selected);
}

bool CDeviceOptionUI::IsSelected() const {
    const ui::COptionUI* option = SelectOption();
    return option && option->IsSelected();
}

void CDeviceOptionUI::BindPage(const QString& tabLayout, int index) {
    if (ui::COptionUI* option = SelectOption()) {
        option->BindTabLayoutName(tabLayout);
        option->BindTabIndex(index);
    }
}

QString CDeviceOptionUI::GetBoundPageLayout() const {
    const ui::COptionUI* option = SelectOption();
    return option ? option->GetBindTabLayoutName() : QString();
}

int CDeviceOptionUI::GetBoundPage() const {
    const ui::COptionUI* option = SelectOption();
    // -1 when there is no select option.
    return option ? option->GetBindTabLayoutIndex() : -1;
}

void CDeviceOptionUI::SetPowerTab(const QString& name, int index) {
    powerTabName_ = name;
    // The name is always replaced, but a negative index keeps the earlier one.
    if (index >= 0)
        powerTabIndex_ = index;
}

void CDeviceOptionUI::SetGroup(const QString& group) {
    if (ui::COptionUI* option = SelectOption())
        option->SetGroup(group);
}

void CDeviceOptionUI::SetName(const QString& textId) {
    if (ui::CControlUI* label = Child(kNameLabel))
        label->SetTextId(textId);
}

void CDeviceOptionUI::SetDevice(devices::CVelmoraUSBDevice* device) {
    device_ = device;
    // Only a non-null device is given the back pointer to this entry.
    if (device_)
        device_->SetDeviceListEntry(this);
}

void CDeviceOptionUI::SetVisible(bool visible) {
    // connected_ follows every visibility change made here, including the ones the timers make.
    connected_ = visible;
    CHorizontalLayoutUI::SetVisible(visible);
}

// --- Timers ------------------------------------------------------------------------

bool CDeviceOptionUI::ChannelOpen() const {
    // Every channel test is false without a device, which stops all timer actions in OnEntryTimer.
    return device_ && device_->Channel().IsOpened();
}

bool CDeviceOptionUI::ChannelWireless() const {
    return device_ && device_->Channel().IsWireless();
}

bool CDeviceOptionUI::HasPowerPanel() const {
    return device_ && device_->GetHasPowerPanel() != 0;
}

void CDeviceOptionUI::StartOpenTimer() {
    RequestTimer(devices::kTimerOpen, kOpenDelayMs);
}

void CDeviceOptionUI::StartLinkTimer(unsigned ms) {
    // Without an open channel no link timer is requested, which ends the link-check chain.
    if (ChannelOpen())
        RequestTimer(devices::kTimerLink, ms);
}

void CDeviceOptionUI::RequestTimer(unsigned timerId, unsigned ms) {
    // The map reference lets the first request create the timer in place; the entry is its Qt
    // parent, so it is deleted with the entry.
    QTimer*& timer = timers_[timerId];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // The id is captured by value so each timer reports its own id; the run is counted before
        // the action, so TimerRuns includes runs that return early.
        QObject::connect(timer, &QTimer::timeout, this, [this, timerId] {
            ++runs_[timerId];
            OnEntryTimer(timerId);
        });
    }
    // One pending run per timer: a new request replaces the old one.
    timer->start(int(ms));
}

bool CDeviceOptionUI::HasTimer(unsigned timerId) const {
    const auto it = timers_.find(timerId);
    // False for a timer never requested, already fired or stopped.
    return it != timers_.end() && it->second->isActive();
}

int CDeviceOptionUI::TimerRuns(unsigned timerId) const {
    const auto it = runs_.find(timerId);
    return it == runs_.end() ? 0 : it->second;
}

void CDeviceOptionUI::StopTimers() {
    // The QTimer objects are kept, so a later RequestTimer reuses them.
    for (auto& [id, timer] : timers_)
        timer->stop();
}

void CDeviceOptionUI::SendEntryState(int connected) {
    // Carries the entry's index and the connected flag (1 or 0); nothing is sent without a device.
    if (device_)
        platform::Send(device_->GetMainWindow(), WM_ENTRY_STATE, platform::WParam(entryIndex_),
                       connected);
}

void CDeviceOptionUI::OnEntryTimer(unsigned timerId) {
    // Stopping first makes a direct call act like a timeout, with no earlier pending run of the
    // same timer left behind.
    if (auto it = timers_.find(timerId); it != timers_.end())
        it->second->stop();
    // A timer acts (and comes back) only while its device's channel is
    // open: after an unplug the chain ends, and the next connection starts
    // a new one.
    if (!ChannelOpen())
        return;
    devices::CVelmoraUSBDevice* d = device_;
    switch (timerId) {
        case devices::kTimerLight: {
            // The lights of the page ask for their own repaints, paced with
            // the window's frames, so the preview control is not repainted
            // whole on every tick. A tick that only feeds the preview comes
            // as often as the window paints; while nobody uses the frames
            // (page, tab or window not seen, nothing sent to the device) it
            // becomes a cheap look a few times a second.
            d->OnLightTimer();
            // Worked intervals: frames wanted on a wireless channel gives 50 ms, wired and sending
            // frames 10 ms, wired and only previewing 34 ms; frames not wanted gives 100 ms.
            unsigned next = kLightIdleMs;
            if (d->UpdateFramesWanted())
                next = ChannelWireless()  ? kLightWirelessMs
                       : d->SendsFrames() ? kLightWiredMs
                                          : kLightPreviewMs;
            RequestTimer(devices::kTimerLight, next);
            break;
        }
        case devices::kTimerOpen:
            // A wireless channel whose link is not alive counts a retry, wrapping from 19 back to
            // 0, and tries again every kLinkRepeatMs; a wired channel goes straight on.
            if (ChannelWireless() && !d->IsLinkAlive()) {
                retry_ = (retry_ + 1) % kRetryWrap;
                // The window hears of the loss while the entry still shows,
                // so it can select another device; then the entry hides.
                if (connected_) {
                    SendEntryState(0);
                    SetVisible(false);
                }
                RequestTimer(devices::kTimerOpen, kLinkRepeatMs);
                return;
            }
            // Only wireless entries report connection here; then the device is told it is open,
            // the retries reset and the light, status and link chains begin.
            if (ChannelWireless())
                SendEntryState(1);
            d->OnDeviceOpened();
            retry_ = 0;
            RequestTimer(devices::kTimerLight, kLightFirstMs);
            // The channel is checked again after OnDeviceOpened, before the status chain starts.
            if (HasPowerPanel() && ChannelOpen())
                RequestTimer(devices::kTimerStatus, kStatusFirstMs);
            if (ChannelWireless())
                StartLinkTimer(kLinkDelayMs);
            break;
        case devices::kTimerReadSettings:
            // The settings read and the two reserved timers run once per request and do not re-arm
            // themselves.
            d->ReadDeviceSettings();
            break;
        case devices::kTimerReserved1003:
            d->OnReservedTimer1003();
            break;
        case devices::kTimerReserved1004:
            d->OnReservedTimer1004();
            break;
        case devices::kTimerStatus:
            d->PollDeviceStatus();
            // The status poll repeats every 5 s only while the device has a power panel.
            if (HasPowerPanel())
                RequestTimer(devices::kTimerStatus, kStatusRepeatMs);
            break;
        case devices::kTimerLink:
            if (ChannelWireless()) {
                const bool alive = d->IsLinkAlive() != 0;
                // Only changes are reported: a live link while the entry is hidden sends connected
                // (and polls status when there is a power panel), a dead link while shown sends
                // lost, and otherwise nothing goes out.
                if (alive && !connected_) {
                    platform::DebugLine(QStringLiteral("2.4gcesvdfherhue  12312423 123342341"));
                    SendEntryState(1);
                    if (HasPowerPanel())
                        d->PollDeviceStatus();
                } else if (!alive && connected_) {
                    platform::DebugLine(QStringLiteral("2.4gcesvdfherhue"));
                    SendEntryState(0);
                }
            }
            // The link check re-arms on wired channels too, for as long as the channel stays open.
            StartLinkTimer(kLinkRepeatMs);
            break;
        default:
            break;
    }
}

}  // namespace app
