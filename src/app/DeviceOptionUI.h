// CDeviceOptionUI ("DeviceOption"): one entry of the device list. Built from
// "XML\\CustomControlXML\\DeviceOption.xml" (the option "device_select", the
// option "synchro_device_select" and the label "device_select_name"); it
// shows its device's kind, selects the device's page and owns the timers
// that drive the device (light tick, first contact, settings read, status
// poll, link check).
#pragma once

#include "devices/DeviceListEntry.h"
#include "ui/UIContainer.h"

#include <QString>
#include <map>
#include <memory>

class QTimer;

namespace ui {
class COptionUI;
}
namespace devices {
class CVelmoraUSBDevice;
}

namespace app {

// The pictures and the name text id of one kind of entry.
struct EntryKindLook {
    QString stem;  // empty: the kind changes nothing
    QString normal, selected, synchroNormal, synchroSelected;
    QString nameTextId;
};
EntryKindLook LookOfKind(int kind, int variant);

class CDeviceOptionUI : public ui::CHorizontalLayoutUI, public devices::IDeviceListEntry {
public:
    static constexpr char kClassName[] = "DeviceOption";
    static constexpr int kRetryWrap = 20;
    static constexpr unsigned kOpenDelayMs = 500;
    static constexpr unsigned kLinkDelayMs = 2000;
    static constexpr unsigned kLinkRepeatMs = 3000;
    static constexpr unsigned kStatusFirstMs = 50;
    static constexpr unsigned kStatusRepeatMs = 5000;
    static constexpr unsigned kLightFirstMs = 5;
    static constexpr unsigned kLightWiredMs = 10;
    static constexpr unsigned kLightWirelessMs = 50;
    // The wired light tick while the frames are only a preview: the window
    // paints at most 30 frames a second.
    static constexpr unsigned kLightPreviewMs = 34;
    // The light tick while the device's frames are not used.
    static constexpr unsigned kLightIdleMs = 100;

    CDeviceOptionUI();
    ~CDeviceOptionUI() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    // Sends "selectchanged" for the entry once activated.
    bool Activate() override;

    // Pictures and name text of the kind (see LookOfKind); the four pictures
    // are kept for the synchro look.
    void SetKind(int kind, int variant);
    int GetKind() const { return kind_; }
    int GetVariant() const { return variant_; }
    void SetSynchroVisible(bool visible);
    void SetSynchroSelected(bool selected);
    bool IsSynchroSelected() const;
    // The "device_select" option.
    void SetSelected(bool selected);
    bool IsSelected() const;
    void BindPage(const QString& tabLayout, int index);
    QString GetBoundPageLayout() const;
    int GetBoundPage() const;
    // The index is kept only when it is not negative.
    void SetPowerTab(const QString& name, int index);
    QString GetPowerTabName() const { return powerTabName_; }
    int GetPowerTab() const { return powerTabIndex_; }
    void SetGroup(const QString& group);
    // Text id of "device_select_name".
    void SetName(const QString& textId);
    // Also gives the device a pointer back to this entry.
    void SetDevice(devices::CVelmoraUSBDevice* device);
    devices::CVelmoraUSBDevice* GetDevice() const { return device_; }
    void SetPreviewControl(ui::CControlUI* control) { preview_ = control; }
    ui::CControlUI* GetPreviewControl() const { return preview_; }
    // Position in the device list; the index WM_ENTRY_STATE carries.
    void SetEntryIndex(int index) { entryIndex_ = index; }
    int GetEntryIndex() const { return entryIndex_; }

    // Visible exactly while connected.
    void SetVisible(bool visible = true) override;
    bool IsConnected() const override { return connected_; }

    // Timer 1001 after 500 ms.
    void StartOpenTimer();
    // Timer 1007 after `ms`, only while the device's channel is open.
    void StartLinkTimer(unsigned ms);
    // devices::IDeviceListEntry: any timer of the entry, once after `ms`.
    void RequestTimer(unsigned timerId, unsigned ms) override;
    bool HasTimer(unsigned timerId) const;
    // Stops every timer (the device is gone).
    void StopTimers();
    int GetRetryCount() const { return retry_; }
    // How often a timer has fired so far (diagnostics).
    int TimerRuns(unsigned timerId) const;
    // Runs a timer's action now (the timers call this).
    void OnEntryTimer(unsigned timerId);

private:
    ui::CControlUI* Child(const char* name) const;
    ui::COptionUI* SelectOption() const;
    ui::COptionUI* SynchroOption() const;
    void ApplyImages();
    bool ChannelOpen() const;
    bool ChannelWireless() const;
    bool HasPowerPanel() const;
    void SendEntryState(int connected);

    int kind_ = 0;
    int variant_ = 0;
    EntryKindLook look_;
    QString powerTabName_;
    int powerTabIndex_ = -1;
    devices::CVelmoraUSBDevice* device_ = nullptr;
    ui::CControlUI* preview_ = nullptr;
    int entryIndex_ = -1;
    bool connected_ = true;
    int retry_ = 0;
    std::map<unsigned, QTimer*> timers_;
    std::map<unsigned, int> runs_;
};

}  // namespace app
