// The device list of the main window: one page per device model (a device
// object, its power panel and its entry in "device_select_layout"), created
// once and kept while the program runs, and the lifecycle that opens and
// closes the pages' channels as the discovery thread reports identity rows
// attached and removed, switches a mouse or keyboard between its cable and
// its receiver, shows, hides and selects the entries, and starts
// synchronised lighting.
#pragma once

#include "app/LightSyncThread.h"
#include "hid/DeviceIdentity.h"
#include "platform/Messages.h"

#include <QSize>
#include <QString>
#include <memory>
#include <vector>

namespace ui {
class CPaintManagerUI;
class IDialogBuilderCallback;
class CControlUI;
}  // namespace ui
namespace devices {
class CVelmoraUSBDevice;
class IMainWndDevice;
}  // namespace devices
namespace panels {
class CMpDevicePowerUI;
}

namespace app {

class CDeviceOptionUI;

// What the device list needs of the window it lives in.
class DeviceListHost {
public:
    virtual ~DeviceListHost() = default;
    virtual ui::CPaintManagerUI& HostPaintManager() = 0;
    virtual ui::IDialogBuilderCallback* HostBuilderCallback() = 0;
    virtual platform::WindowHandle HostWindow() = 0;
    // The four device families' flag setters (enabled, preview, hidden).
    virtual void HostRegisterDevice(int familyType, devices::IMainWndDevice* device) = 0;
    virtual void CloseSecondaryWindows() = 0;
    virtual void HostCloseSettingsWindow() = 0;
    // The selected entry's device went away: end what was being edited on it.
    virtual void HostEndEditsOfLostDevice() = 0;
    // The screen the settings block is written with, in device pixels.
    virtual QSize HostScreenSize() const = 0;
    // An entry was shown or hidden in the device strip.
    virtual void HostEntriesChanged() = 0;
};

class DeviceList {
public:
    DeviceList(DeviceListHost& host, hid::IdentityList& identities);
    ~DeviceList();
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    // The pages of the wired mouse and the wired keyboard (window start).
    void CreateStartPages();

    // --- Pages ------------------------------------------------------------------
    // Builds the model's page, power panel and entry for identity row i;
    // 1 done, 0 when no model row fits or a layout could not be built.
    int CreateModelPage(int identityIndex, int variant);
    // A page exists whose device has the identity row i stands for.
    bool IsPagePresent(int identityIndex) const;

    // --- Rows attached and removed ------------------------------------------------
    void OnDeviceArrived(int identityIndex);  // WM_DEVICE_ARRIVED
    void OnDeviceRemoved(int identityIndex);  // WM_DEVICE_REMOVED
    // Row i's partner row is attached with a path and points back to i.
    bool PartnerAttached(int identityIndex) const;
    void AttachDevice(int identityIndex);
    void DetachDevice(int identityIndex);
    // A mouse or keyboard between its cable (row i) and its receiver; 1
    // done, 0 when the other interface did not open (the page then shows as
    // lost).
    int SwitchConnection(int identityIndex);

    // --- Entries ---------------------------------------------------------------------
    void SetEntryConnected(int entryIndex, bool connected, bool showPage);
    void OnEntryLost(int entryIndex);
    // WM_ENTRY_STATE: 0 lost, 1 connected.
    void OnEntryState(int entryIndex, int connected);
    // The entry the user selected ("device_select"): remembered, and its
    // power tab shown.
    void OnEntrySelected(CDeviceOptionUI* entry);
    // The nearest connected entry before (-1) or after (+1) the selected one
    // becomes selected with its page; nothing at either end.
    void SelectAdjacentEntry(int direction);
    // The device of the first connected and selected entry; null when none.
    devices::CVelmoraUSBDevice* FindActiveDevice() const;
    // The number of connected entries; the first one's index in `first`
    // (-1 when none).
    int CountConnectedEntries(int* first = nullptr) const;
    // Every connected entry's device has had its first contact (its light
    // thread runs).
    bool FirstContactsDone() const;

    // --- Synchronised lighting ---------------------------------------------------
    void UpdateSynchroAvailability(bool available);
    bool IsSynchroAvailable() const { return synchroAvailable_; }
    // 1 done, 0 when there is no active device or its effect has no
    // synchronised counterpart.
    int StartSynchronisedLighting();
    const SharedSyncState& SyncState() const { return syncState_; }
    const SyncTargets& SyncDevices() const { return syncTargets_; }

    // --- Shutdown ---------------------------------------------------------------------
    // Stops every entry timer and every device thread (within their limits)
    // and closes the channels; true when all threads ended in time.
    bool StopDevices();

    // --- State, for the window and tests ------------------------------------------
    int EntryCount() const { return int(entries_.size()); }
    CDeviceOptionUI* Entry(int index) const;
    // The entry of a device, -1 when none.
    int EntryIndexOf(const devices::CVelmoraUSBDevice* device) const;
    const std::vector<devices::CVelmoraUSBDevice*>& Devices(int familyType) const;
    std::vector<devices::CVelmoraUSBDevice*> AllDevices() const;
    panels::CMpDevicePowerUI* PowerPanel(int index) const;
    // The entry last chosen by the user: index, kind, variant (-1 when none).
    int RememberedEntry() const { return rememberedEntry_; }
    int RememberedKind() const { return rememberedKind_; }
    int RememberedVariant() const { return rememberedVariant_; }

private:
    // The device whose identity is row i's, or for a receiver row with a
    // partner the partner's; null when none.
    devices::CVelmoraUSBDevice* DeviceOfRow(int identityIndex) const;
    // The identity a page is looked for by (IsPagePresent).
    hid::DeviceIdentity PageIdentityOfRow(int identityIndex) const;
    std::vector<devices::CVelmoraUSBDevice*>& FamilyList(int familyType);
    ui::CControlUI* Find(const char* name) const;
    void ShowNoDeviceLink(bool show);
    void ShowPowerTab(int index);
    void SyncLightingOnPage(devices::CVelmoraUSBDevice* device, bool available);

    DeviceListHost& host_;
    hid::IdentityList& identities_;
    std::vector<devices::CVelmoraUSBDevice*> mousepads_, mice_, keyboards_, headsets_;
    std::vector<CDeviceOptionUI*> entries_;
    std::vector<panels::CMpDevicePowerUI*> powerPanels_;
    int rememberedEntry_ = -1;
    int rememberedKind_ = -1;
    int rememberedVariant_ = -1;
    bool synchroAvailable_ = false;
    SharedSyncState syncState_;
    SyncTargets syncTargets_;
};

}  // namespace app
