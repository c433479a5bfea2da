/*
 * Keeps the main window's device pages and their strip entries in step with identity rows reported
 * attached and removed. A model page is made from three layout files: a device object, a power
 * panel and an entry. It is created the first time a row of that model is seen and then kept, with
 * entries_ and powerPanels_ pushed together so one index serves both. Arrival and removal open or
 * close the page device's channel. When a mouse or keyboard has both its cable and receiver rows
 * present, SwitchConnection moves the channel between them. SetEntryConnected shows or hides
 * entries, picks the visible page and power tab, and recomputes whether synchronised lighting is
 * offered.
 */
#include "app/DeviceList.h"

#include "app/DeviceOptionUI.h"
#include "app/MainMessages.h"
#include "app/ModelTable.h"
#include "devices/DeviceContract.h"
#include "devices/VelmoraUSBDevice.h"
#include "hid/Commands.h"
#include "panels/MpDevicePowerUI.h"
#include "platform/Debug.h"
#include "ui/UIDlgBuilder.h"
#include "ui/UIManager.h"

#include <QThread>
#include <algorithm>

namespace app {

namespace {

// Together with the pause, at most 11 × 50 = 550 ms of sleeping inside SwitchConnection while
// waiting for the receiver's link.
constexpr int kLinkQueryTries = 11;
constexpr unsigned long kLinkQueryPauseMs = 50;
// Control name of a page's own sync button, used only for pages without a lighting panel.
constexpr char kSyncButton[] = "deng_same_mode";

// A receiver row with a partner is looked up and stored under the partner's identity throughout
// this file.
bool IsReceiverType(int type) {
    return type == hid::kMouseReceiver || type == hid::kKeyboardReceiver;
}

// Only these types call SwitchConnection when a partner is attached; a receiver row arriving
// beside its cable does nothing.
bool IsWiredPairType(int type) {
    return type == hid::kMouseWired || type == hid::kKeyboardWired;
}

// Null when c is null or does not expose the interface, so callers can chain it onto Find.
ui::CTabLayoutUI* AsTab(ui::CControlUI* c) {
    return c ? static_cast<ui::CTabLayoutUI*>(c->GetInterface(QStringLiteral("TabLayout")))
             : nullptr;
}

ui::CContainerUI* AsContainer(ui::CControlUI* c) {
    return c ? static_cast<ui::CContainerUI*>(c->GetInterface(QStringLiteral("Container")))
             : nullptr;
}

// Log line for DetachDevice; any family other than the three listed gets the last line.
const char* LostLine(int family) {
    switch (family) {
        case hid::kMouseWired:
            return "鼠标设备丢失";
        case hid::kKeyboardWired:
            return "键盘设备丢失";
        case hid::kMousepad:
            return "鼠标垫设备丢失";
        default:
            return "耳机设备丢失";
    }
}

}  // namespace

DeviceList::DeviceList(DeviceListHost& host, hid::IdentityList& identities)
    : host_(host), identities_(identities) {}

DeviceList::~DeviceList() = default;

// Looks a control up by name in the host window's paint manager; the name is read as Latin-1.
ui::CControlUI* DeviceList::Find(const char* name) const {
    return host_.HostPaintManager().FindControl(QString::fromLatin1(name));
}

// Any family value other than keyboard, mouse and mousepad lands in headsets_.
std::vector<devices::CVelmoraUSBDevice*>& DeviceList::FamilyList(int familyType) {
    switch (familyType) {
        case hid::kKeyboardWired:
            return keyboards_;
        case hid::kMouseWired:
            return mice_;
        case hid::kMousepad:
            return mousepads_;
        default:
            return headsets_;
    }
}

// Takes a device type and maps it through FamilyOfDeviceType before choosing the list; the
// const_cast only reuses FamilyList and changes nothing.
const std::vector<devices::CVelmoraUSBDevice*>& DeviceList::Devices(int familyType) const {
    return const_cast<DeviceList*>(this)->FamilyList(FamilyOfDeviceType(familyType));
}

// A copy in the fixed order keyboards, mice, mousepads, headsets, which StartSynchronisedLighting
// relies on.
std::vector<devices::CVelmoraUSBDevice*> DeviceList::AllDevices() const {
    std::vector<devices::CVelmoraUSBDevice*> all;
    for (const auto* list : {&keyboards_, &mice_, &mousepads_, &headsets_})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// Null for any index outside entries_, including the -1 that EntryIndexOf returns when no entry
// holds the device.
CDeviceOptionUI* DeviceList::Entry(int index) const {
    return index >= 0 && index < int(entries_.size()) ? entries_[std::size_t(index)] : nullptr;
}

// Linear search; a null device always gives -1.
int DeviceList::EntryIndexOf(const devices::CVelmoraUSBDevice* device) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (device && entries_[i]->GetDevice() == device)
            return int(i);
    return -1;
}

// Indexed like entries_, since both are pushed in the same successful CreateModelPage call.
panels::CMpDevicePowerUI* DeviceList::PowerPanel(int index) const {
    return index >= 0 && index < int(powerPanels_.size()) ? powerPanels_[std::size_t(index)]
                                                          : nullptr;
}

// --- Pages ---------------------------------------------------------------------------

void DeviceList::CreateStartPages() {
    // Only the first two model table rows; a page is made only when that model's command interface
    // is in the identity list and has no page yet.
    for (std::size_t m = 0; m < 2; ++m) {
        const ModelRow& model = kModelTable[m];
        const int row = hid::FindIdentityIndex(model.vendorId, model.productId,
                                               uint16_t(model.deviceType), hid::kRoleCommand);
        if (row >= 0 && !IsPagePresent(row))
            CreateModelPage(row, model.variant);
    }
}

// Returns 0 without building anything for an empty row (vendor 0) or when no model row fits; a
// receiver with a partner is matched by the partner's ids. All three layouts are built before
// anything is attached, so a failure can delete them all and leave the window unchanged.
int DeviceList::CreateModelPage(int identityIndex, int variant) {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (row.VendorId == 0)
        return 0;
    const int family = FamilyOfDeviceType(row.DeviceType);
    uint16_t vendor = row.VendorId;
    uint16_t product = row.ProductId;
    if (IsReceiverType(row.DeviceType) && row.HasPartner) {
        const hid::DeviceIdentity partner = identities_.Row(row.PartnerIndex);
        vendor = partner.VendorId;
        product = partner.ProductId;
    }
    const int modelIndex = FindModelRow(vendor, product, family, variant);
    if (modelIndex < 0) {
        platform::DebugLine(QStringLiteral("no model for %1:%2, no page")
                                .arg(vendor, 4, 16, QLatin1Char('0'))
                                .arg(product, 4, 16, QLatin1Char('0')));
        return 0;
    }
    const ModelRow& model = kModelTable[std::size_t(modelIndex)];
    const PageRow& page = kPageTable[std::size_t(modelIndex)];

    ui::CPaintManagerUI& pm = host_.HostPaintManager();
    auto build = [&](const char* file) {
        ui::CDialogBuilder builder;
        return builder.Create(QString::fromLatin1(file), QString(), host_.HostBuilderCallback(),
                              &pm);
    };
    ui::CControlUI* powerRoot = build(kPowerPanelLayout);
    ui::CControlUI* entryRoot = build(kEntryLayout);
    ui::CControlUI* deviceRoot = build(page.pageLayout);
    auto* power = dynamic_cast<panels::CMpDevicePowerUI*>(powerRoot);
    auto* entry = dynamic_cast<CDeviceOptionUI*>(entryRoot);
    auto* device = dynamic_cast<devices::CVelmoraUSBDevice*>(deviceRoot);
    ui::CTabLayoutUI* powerSwitch = AsTab(Find(kPowerTabLayout));
    ui::CTabLayoutUI* deviceSwitch = AsTab(Find(kDeviceSwitch));
    ui::CContainerUI* entryLayout = AsContainer(Find(kEntryLayoutName));
    // The roots are not yet in any container, so deleting them here is the whole cleanup; a wrong
    // class from any one layout aborts the page.
    if (!power || !entry || !device || !powerSwitch || !deviceSwitch || !entryLayout) {
        platform::DebugLine(QStringLiteral("page of model %1 not built").arg(model.folderName));
        delete powerRoot;
        delete entryRoot;
        delete deviceRoot;
        return 0;
    }

    // The power panel into the strip's power tabs, which show only while a
    // device is connected.
    powerSwitch->Add(power);
    power->SetDeviceType(family, model.variant);
    powerPanels_.push_back(power);
    // With nothing connected the power tabs stay hidden until an entry connects.
    if (CountConnectedEntries() == 0)
        powerSwitch->SetVisible(false);

    // The device joins its tab first: its page binding looks its controls
    // up through the window.
    deviceSwitch->Add(device);
    device->SetPageXmlPath(QString::fromLatin1(page.pageLayout));
    device->SetMainWindow(host_.HostWindow());
    device->SetKeyCount(page.keyCount);
    device->SetLightCount(page.lightCount);
    device->SetModelIndex(modelIndex);
    device->SetHasPowerPanel(page.hasPowerPanel);
    if (family == hid::kMouseWired)
        device->SetLogoLightIndex(page.logoLightIndex);
    device->SetProfileName(QString());
    device->SetDeviceFolderName(QString::fromLatin1(model.folderName));
    device->SetPowerPanel(power);
    device->SetIdentity(row);
    device->SetPresetSetIndex(model.presetSetIndex);
    device->SetModelFileStem(QString::fromLatin1(page.modelFileStem));
    device->InitPage();
    FamilyList(family).push_back(device);
    host_.HostRegisterDevice(family, device);
    // The light count is read back after SetLightCount, so the sync target holds what the device
    // kept.
    syncTargets_.Add({device, family, device->GetLightCount()});

    entryLayout->Add(entry);
    // The entry's index is its position before the push; the bound page and power tab are the last
    // items just added to the two tab layouts.
    entry->SetEntryIndex(int(entries_.size()));
    entries_.push_back(entry);
    entry->SetSynchroVisible(false);
    entry->SetGroup(QString::fromLatin1(kEntryGroup));
    entry->BindPage(QString::fromLatin1(kDeviceSwitch), deviceSwitch->GetCount() - 1);
    entry->SetPowerTab(QString::fromLatin1(kPowerTabLayout), powerSwitch->GetCount() - 1);
    entry->SetKind(model.deviceType, model.variant);
    // New entries start hidden with sync off; they show only when SetEntryConnected marks them
    // connected.
    entry->SetVisible(false);
    entry->SetName(QString::fromLatin1(model.folderName));
    entry->SetDevice(device);
    entry->SetPreviewControl(device->GetPreviewControl());
    // A page made after synchronisation became available shows its sync control at once.
    SyncLightingOnPage(device, synchroAvailable_);
    return 1;
}

// An input row resolves to its device's command row, and then to that row's partner if it is a
// receiver with one. A command receiver row is replaced by its partner only when the partner
// points back. Example: receiver row 5 names partner 3, and row 3 names 5, so row 3's identity is
// returned.
hid::DeviceIdentity DeviceList::PageIdentityOfRow(int identityIndex) const {
    hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (row.InterfaceRole == hid::kRoleInput) {
        const int command =
            hid::FindIdentityIndex(row.VendorId, row.ProductId, row.DeviceType, hid::kRoleCommand);
        row = identities_.Row(command);
        if (IsReceiverType(row.DeviceType) && row.HasPartner)
            row = identities_.Row(row.PartnerIndex);
        return row;
    }
    if (IsReceiverType(row.DeviceType) && row.HasPartner) {
        const hid::DeviceIdentity partner = identities_.Row(row.PartnerIndex);
        if (partner.PartnerIndex == identityIndex)
            return partner;
    }
    return row;
}

bool DeviceList::IsPagePresent(int identityIndex) const {
    const hid::DeviceIdentity wanted = PageIdentityOfRow(identityIndex);
    for (const CDeviceOptionUI* entry : entries_)
        if (entry->GetDevice() && hid::IdentitiesEqual(entry->GetDevice()->GetIdentity(), wanted))
            return true;
    return false;
}

// Unlike PageIdentityOfRow, a command receiver row takes its partner without checking that the
// partner points back.
devices::CVelmoraUSBDevice* DeviceList::DeviceOfRow(int identityIndex) const {
    hid::DeviceIdentity wanted = identities_.Row(identityIndex);
    if (wanted.InterfaceRole == hid::kRoleInput)
        wanted = PageIdentityOfRow(identityIndex);
    else if (IsReceiverType(wanted.DeviceType) && wanted.HasPartner)
        wanted = identities_.Row(wanted.PartnerIndex);
    for (devices::CVelmoraUSBDevice* d : AllDevices())
        if (hid::IdentitiesEqual(d->GetIdentity(), wanted))
            return d;
    return nullptr;
}

// --- Rows attached and removed -----------------------------------------------------

void DeviceList::OnDeviceArrived(int identityIndex) {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (row.VendorId == 0)
        return;
    switch (FamilyOfDeviceType(row.DeviceType)) {
        case hid::kKeyboardWired:
            platform::DebugLine(QStringLiteral("添加一个键盘设备"));
            break;
        case hid::kMouseWired:
            platform::DebugLine(QStringLiteral("添加一个鼠标设备"));
            break;
        case hid::kMousepad:
            platform::DebugLine(QStringLiteral("添加一个鼠标垫设备"));
            break;
        default:
            break;
    }
    // An input row arriving first still gets a page, built from the command row of the same
    // vendor, product and type with variant 0.
    if (!IsPagePresent(identityIndex)) {
        const int command =
            hid::FindIdentityIndex(row.VendorId, row.ProductId, row.DeviceType, hid::kRoleCommand);
        if (command >= 0)
            CreateModelPage(command, 0);
    }
    AttachDevice(identityIndex);
}

void DeviceList::OnDeviceRemoved(int identityIndex) {
    DetachDevice(identityIndex);
}

// Both sides must agree: row i names the partner, the partner names i back, and the partner is
// attached with a device path.
bool DeviceList::PartnerAttached(int identityIndex) const {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (!row.HasPartner)
        return false;
    const hid::DeviceIdentity partner = identities_.Row(row.PartnerIndex);
    return partner.PartnerIndex == identityIndex && partner.Attached &&
           !partner.DevicePath.isEmpty();
}

void DeviceList::AttachDevice(int identityIndex) {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (row.VendorId == 0)
        return;
    // Input interfaces only join an existing device's channel; they never open a connection or
    // change entries.
    if (row.InterfaceRole == hid::kRoleInput) {
        if (devices::CVelmoraUSBDevice* d = DeviceOfRow(identityIndex))
            d->AttachInputInterface(row.DevicePath, row.DeviceType);
        return;
    }
    if (PartnerAttached(identityIndex)) {
        // The cable arriving beside the receiver switches to it; the
        // receiver arriving beside the cable waits until the cable goes.
        if (IsWiredPairType(row.DeviceType))
            SwitchConnection(identityIndex);
        return;
    }
    devices::CVelmoraUSBDevice* device = DeviceOfRow(identityIndex);
    // An already opened channel is left alone, so a repeated arrival does nothing.
    if (!device || device->Channel().IsOpened())
        return;
    const bool receiver = IsReceiverType(row.DeviceType);
    if (device->OpenConnection(row.DevicePath, receiver) != 1) {
        // The page stays hidden; the next arrival of the row tries again.
        platform::DebugLine(QStringLiteral("device interface not opened: %1").arg(row.DevicePath));
        return;
    }
    // A receiver is stored under its partner's identity, so the page is found by the wired
    // identity either way.
    device->SetIdentity(receiver && row.HasPartner ? identities_.Row(row.PartnerIndex) : row);
    const int index = EntryIndexOf(device);
    CDeviceOptionUI* entry = Entry(index);
    if (!entry)
        return;
    // Only a wired connection shows the entry at once, selecting its page when nothing else is
    // connected; a receiver connection only starts the open timer.
    if (!receiver)
        SetEntryConnected(index, true, CountConnectedEntries() == 0);
    entry->StartOpenTimer();
}

void DeviceList::DetachDevice(int identityIndex) {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    if (row.VendorId == 0)
        return;
    if (row.InterfaceRole == hid::kRoleInput) {
        if (devices::CVelmoraUSBDevice* d = DeviceOfRow(identityIndex))
            d->DetachInputInterface(row.DeviceType);
        return;
    }
    platform::DebugLine(QString::fromUtf8(LostLine(FamilyOfDeviceType(row.DeviceType))));
    if (PartnerAttached(identityIndex)) {
        // The cable went and the receiver stays: on to the receiver.
        if (IsWiredPairType(row.DeviceType))
            SwitchConnection(identityIndex);
        return;
    }
    // With no attached partner to fall back to, the channel closes and the entry is marked lost,
    // which moves the selection to another connected entry if this one was selected.
    devices::CVelmoraUSBDevice* device = DeviceOfRow(identityIndex);
    if (!device)
        return;
    device->CloseConnection();
    const int index = EntryIndexOf(device);
    if (CDeviceOptionUI* entry = Entry(index)) {
        entry->StopTimers();
        OnEntryLost(index);
    }
}

// The direction comes from the channel's state, not from which row changed: a wired channel moves
// to the partner's path, a wireless one to row i's path. Returns 0, closes the device and marks
// its entry lost if the new interface does not open.
int DeviceList::SwitchConnection(int identityIndex) {
    const hid::DeviceIdentity row = identities_.Row(identityIndex);
    const hid::DeviceIdentity partner = identities_.Row(row.PartnerIndex);
    devices::CVelmoraUSBDevice* device = DeviceOfRow(identityIndex);
    if (!device && row.HasPartner)
        device = DeviceOfRow(row.PartnerIndex);
    if (!device)
        return 0;
    const int index = EntryIndexOf(device);
    CDeviceOptionUI* entry = Entry(index);
    hid::CommandChannel& channel = device->Channel();
    const bool toWireless = !channel.IsWireless();
    // Wireless now: the cable goes, open the receiver (the partner row).
    // Wired now: the receiver interface is closed and the cable opened.
    const QString path = toWireless ? partner.DevicePath : row.DevicePath;
    // The interface being left is closed and the channel marked closed before the other path is
    // opened.
    channel.SetOpened(false);
    (toWireless ? channel.WiredInterface() : channel.ReceiverInterface()).Close();
    if (device->OpenConnection(path, toWireless) != 1) {
        platform::DebugLine(QStringLiteral("device interface not opened on switch: %1").arg(path));
        device->CloseConnection();
        if (entry) {
            entry->StopTimers();
            OnEntryLost(index);
        }
        return 0;
    }
    if (toWireless) {
        if (device->GetHasPowerPanel()) {
            // Queries stop at the first success; after the last failure the switch goes on anyway
            // and polls the device status.
            for (int i = 0; i < kLinkQueryTries && !hid::QueryLink(channel); ++i) {
                platform::DebugLine(QStringLiteral("获取2.4G模式失败"));
                QThread::msleep(kLinkQueryPauseMs);
            }
            device->PollDeviceStatus();
        }
        // An empty access group: the receiver's link is ready for commands.
        if (hid::BeginAccess(channel) == hid::kResultOk)
            hid::EndAccess(channel);
        if (entry)
            entry->StartLinkTimer(CDeviceOptionUI::kLinkDelayMs);
        device->OnDeviceOpened();
        host_.HostCloseSettingsWindow();
    } else {
        if (entry)
            entry->StartOpenTimer();
        // On the cable the entry is marked connected at once; OnEntryState ignores this if it
        // already shows as connected.
        OnEntryState(index, 1);
        host_.HostCloseSettingsWindow();
        if (device->GetHasPowerPanel())
            device->PollDeviceStatus();
    }
    return 1;
}

// --- Entries ---------------------------------------------------------------------------

void DeviceList::ShowNoDeviceLink(bool show) {
    if (ui::CControlUI* c = Find(kNoDeviceLink))
        c->SetVisible(show);
}

void DeviceList::ShowPowerTab(int index) {
    ui::CTabLayoutUI* tabs = AsTab(Find(kPowerTabLayout));
    if (!tabs)
        return;
    // A negative tab index hides the power tabs altogether.
    if (index < 0) {
        tabs->SetVisible(false);
        return;
    }
    tabs->SetVisible(true);
    tabs->SelectItem(index);
}

// Example: four entries with 1 and 3 connected returns 2 and sets first to 1.
int DeviceList::CountConnectedEntries(int* first) const {
    int count = 0;
    if (first)
        *first = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->IsConnected())
            continue;
        if (count == 0 && first)
            *first = int(i);
        ++count;
    }
    return count;
}

// showPage selects the entry and switches the page and power tabs to it; otherwise the entry is
// deselected. With no connected entry left, the no-device link shows and both tab layouts go back
// to item 0.
void DeviceList::SetEntryConnected(int entryIndex, bool connected, bool showPage) {
    CDeviceOptionUI* entry = Entry(entryIndex);
    if (!entry)
        return;
    entry->SetVisible(connected);
    if (showPage) {
        if (ui::CTabLayoutUI* pages = AsTab(Find(kDeviceSwitch)))
            pages->SelectItem(entry->GetBoundPage());
        ShowPowerTab(entry->GetPowerTab());
    }
    entry->SetSelected(showPage);
    const int connectedCount = CountConnectedEntries();
    if (connectedCount > 0) {
        ShowNoDeviceLink(false);
    } else {
        ShowNoDeviceLink(true);
        if (ui::CTabLayoutUI* power = AsTab(Find(kPowerTabLayout))) {
            power->SelectItem(0);
            // No device: no battery to show.
            power->SetVisible(false);
        }
        if (ui::CTabLayoutUI* pages = AsTab(Find(kDeviceSwitch)))
            pages->SelectItem(0);
    }
    // Synchronisation is offered only with two or more connected entries. Example: three connected
    // entries with one marked for sync gives a count of 1, so every mark is cleared.
    UpdateSynchroAvailability(connectedCount >= 2);
    int synchroCount = 0;
    for (const CDeviceOptionUI* e : entries_)
        synchroCount += e->IsConnected() && e->IsSynchroSelected() ? 1 : 0;
    if (synchroCount < 2)
        for (CDeviceOptionUI* e : entries_)
            e->SetSynchroSelected(false);
    host_.HostEntriesChanged();
}

// If the lost entry was connected and selected, secondary windows close, edits end, and the lowest
// other connected entry is found before this one is hidden, then shown with its page.
void DeviceList::OnEntryLost(int entryIndex) {
    CDeviceOptionUI* entry = Entry(entryIndex);
    if (!entry)
        return;
    int other = -1;
    if (entry->IsConnected() && entry->IsSelected()) {
        host_.CloseSecondaryWindows();
        host_.HostEndEditsOfLostDevice();
        for (std::size_t i = 0; i < entries_.size() && other < 0; ++i)
            if (int(i) != entryIndex && entries_[i]->IsConnected())
                other = int(i);
    }
    SetEntryConnected(entryIndex, false, false);
    if (other >= 0)
        SetEntryConnected(other, true, true);
}

// Only 0 and 1 act; 1 on an already connected entry and any other value are ignored.
void DeviceList::OnEntryState(int entryIndex, int connected) {
    CDeviceOptionUI* entry = Entry(entryIndex);
    if (!entry)
        return;
    if (connected == 0) {
        platform::DebugLine(QStringLiteral("2.4gcesvdfherhue 1"));
        OnEntryLost(entryIndex);
    } else if (connected == 1 && !entry->IsConnected()) {
        SetEntryConnected(entryIndex, true, CountConnectedEntries() == 0);
    }
}

// A null entry or one not in entries_ is ignored; otherwise its index, kind and variant are
// remembered.
void DeviceList::OnEntrySelected(CDeviceOptionUI* entry) {
    const int index = int(std::find(entries_.begin(), entries_.end(), entry) - entries_.begin());
    if (!entry || index >= int(entries_.size()))
        return;
    rememberedEntry_ = index;
    rememberedKind_ = entry->GetKind();
    rememberedVariant_ = entry->GetVariant();
    ShowPowerTab(entry->GetPowerTab());
}

// Example: entries 0 to 4 with 2 selected and only 0 and 4 connected: -1 picks 0, +1 picks 4; with
// no connected entry that way the selection stays.
void DeviceList::SelectAdjacentEntry(int direction) {
    int selected = -1;
    for (std::size_t i = 0; i < entries_.size() && selected < 0; ++i)
        if (entries_[i]->IsConnected() && entries_[i]->IsSelected())
            selected = int(i);
    if (selected < 0 || direction == 0)
        return;
    const int step = direction < 0 ? -1 : 1;
    for (int i = selected + step; i >= 0 && i < int(entries_.size()); i += step)
        if (entries_[std::size_t(i)]->IsConnected()) {
            SetEntryConnected(i, true, true);
            return;
        }
}

// Also true when nothing is connected; a connected entry without a device is skipped.
bool DeviceList::FirstContactsDone() const {
    for (const CDeviceOptionUI* entry : entries_)
        if (entry->IsConnected() && entry->GetDevice() &&
            !entry->GetDevice()->IsLightThreadRunning())
            return false;
    return true;
}

devices::CVelmoraUSBDevice* DeviceList::FindActiveDevice() const {
    for (const CDeviceOptionUI* entry : entries_)
        if (entry->IsConnected() && entry->IsSelected())
            return entry->GetDevice();
    return nullptr;
}

// --- Synchronised lighting ------------------------------------------------------------

void DeviceList::SyncLightingOnPage(devices::CVelmoraUSBDevice* device, bool available) {
    // A lighting panel gets the flag itself; otherwise only the page's own sync button is shown or
    // hidden.
    if (devices::ILightPanel* panel = device->GetLightPanel()) {
        // The panel shows its button for the effects that can be shared.
        panel->SetSyncAvailable(available);
        return;
    }
    // Pages without a lighting panel offer it with their own button.
    if (ui::CControlUI* button = device->FindPageControl(QString::fromLatin1(kSyncButton)))
        button->SetVisible(available);
}

// Turning availability off also clears every channel's sync flag, so no device keeps synchronised
// lighting once it is withdrawn.
void DeviceList::UpdateSynchroAvailability(bool available) {
    synchroAvailable_ = available;
    for (devices::CVelmoraUSBDevice* d : AllDevices()) {
        SyncLightingOnPage(d, available);
        if (!available)
            d->Channel().SetSyncLighting(false);
    }
}

// Returns 0 when no entry is connected and selected, or when no shared state comes back; the
// logged number is the low byte of the active device's first light parameter.
int DeviceList::StartSynchronisedLighting() {
    devices::CVelmoraUSBDevice* active = FindActiveDevice();
    if (!active)
        return 0;
    // Keyboards, mice, mousepads and headsets, in this order.
    const std::optional<panels::SharedLightState> shared =
        panels::StartSynchronisedLighting(*active, AllDevices());
    if (!shared) {
        platform::DebugLine(QStringLiteral("effect %1 has no synchronised form")
                                .arg(active->GetLightParams()[0] & 0xFF));
        return 0;
    }
    syncState_.Set(*shared);
    return 1;
}

// --- Shutdown -----------------------------------------------------------------------------

bool DeviceList::StopDevices() {
    for (CDeviceOptionUI* entry : entries_)
        entry->StopTimers();
    bool all = true;
    for (devices::CVelmoraUSBDevice* d : AllDevices()) {
        all = d->StopThreads() && all;
        d->CloseConnection();
        // Pages and entries go with the window, in no set order.
        d->SetDeviceListEntry(nullptr);
    }
    return all;
}

}  // namespace app
