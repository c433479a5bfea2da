// The macro editor's routes on the active device's page: its buttons, the
// step menu, the delay edits, the list selection, and recording with the
// input hook. A recording locks the device list and the profile panel and
// ends (capture stopped, macro saved) when its device goes, the window
// hides or ends, the step list is full, or the stop button is pressed.
// New, rename and delete keep the key panel, the preset lists and every
// profile's key assignments in step with the macro list.
#pragma once

#include "app/NotifyRouter.h"
#include "devices/DeviceContract.h"
#include "macros/CDeviceHook.h"
#include "panels/FileDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace devices {
class CVelmoraUSBDevice;
}
namespace panels {
class CMacroControlUI;
}
namespace ui {
class CMenuWnd;
}

namespace app {

class CMainWnd;

// Every key of `keys` assigned macro `removed` gets its default back;
// assignments to later macros move one index down. True when one changed.
bool RemoveMacroFromKeys(devices::KeyTable& keys, int removed);
// Whether a key of `keys` is assigned macro `index`.
bool KeysUseMacro(const devices::KeyTable& keys, int index);

class MacroRoutes : public QObject {
public:
    explicit MacroRoutes(CMainWnd& window);
    ~MacroRoutes() override;

    // The file dialogs; null: Qt's own.
    void SetFileDialog(panels::IFileDialog* dialog) { dialog_ = dialog; }
    macros::CDeviceHook& Hook() { return *hook_; }

    // The macro editor of the active device's page; null when none.
    panels::CMacroControlUI* ActivePanel() const;

    // --- Routes -----------------------------------------------------------------------
    void NewMacro();
    void DeleteMacro();
    void RenameMacro();
    void SaveMacro();
    void CancelEdits();
    void ImportMacro();
    void ExportMacro();
    void ShowSelectedMacro(int index);
    // "macro_btn_up" ... "macro_btn_deleteall", the four movement buttons.
    void StepTool(const QString& name);
    // "itemactivate" on a step row: the step menu at the pointer.
    void OpenStepMenu();
    // A menu item; false when it is none of the editor's.
    bool OnMenuCommand(const QString& name);

    // --- Recording ----------------------------------------------------------------
    // Starts a recording of `hookMode` with `delayMode`; a capture that
    // cannot start unlocks the panel and says why.
    bool StartRecording(int delayMode, int hookMode);
    // Ends a running recording: capture stopped, panel unlocked, saved.
    void StopRecording();
    bool IsRecording() const { return recordingPanel_ != nullptr; }
    // One of the registered hook messages; false when it is none of the
    // recording messages.
    bool OnHookMessage(const QString& name, std::uint32_t wParam, std::intptr_t lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    devices::CVelmoraUSBDevice* ActiveDevice() const;
    bool Ask(const QString& textId, bool okCancel);
    QString ChooseFile(bool save, const QString& filter, const QString& suggested);
    void PreparePanel(panels::CMacroControlUI& panel);
    // Key panel names, preset lists and the device's key check after the
    // macro list changed.
    void MacroListChanged(devices::CVelmoraUSBDevice& device, panels::CMacroControlUI& panel);
    bool ActiveProfileUses(devices::CVelmoraUSBDevice& device, int index) const;
    // True when the active profile's keys changed.
    bool RenumberProfiles(devices::CVelmoraUSBDevice& device, int removed);
    void DownloadMacrosThenKeys(devices::CVelmoraUSBDevice& device);
    void SetSelectorsLocked(bool locked);
    void CheckRecordingDevice();

    CMainWnd& window_;
    std::unique_ptr<macros::CDeviceHook> hook_;
    panels::IFileDialog* dialog_ = nullptr;
    panels::QtFileDialog qtDialog_;
    panels::CMacroControlUI* recordingPanel_ = nullptr;
    devices::CVelmoraUSBDevice* recordingDevice_ = nullptr;
    QTimer deviceCheck_;
    QPointer<ui::CMenuWnd> menu_;
};

// Adds the macro editor's rows to `router`.
void AddMacroRoutes(NotifyRouter& router, MacroRoutes& routes);

}  // namespace app
