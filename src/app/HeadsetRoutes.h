// The headset's rows of the main window's routing tables: the voice
// changer, equaliser and microphone controls of the active headset's page
// reach its device. Rows act only on a headset; numbered rows ignore
// numbers outside their range, and the voice and preset options act only
// when they become selected.
#pragma once

#include "app/NotifyRouter.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace devices {
class CVelmoraRE6533Device;
}

namespace app {

class CMainWnd;

// What the headset rows need from the main window.
class HeadsetRouteHost {
public:
    virtual ~HeadsetRouteHost() = default;
    // The device of the connected, selected entry when it is a headset;
    // null otherwise.
    virtual devices::CVelmoraRE6533Device* ActiveHeadset() const = 0;
    // An OK-only message box with a language text.
    virtual void ShowMessageText(const QString& textId) = 0;
};

// Message of a preset save that could not happen (the name exists, twenty
// presets, nothing to save); empty when it was saved.
QString EqPresetSaveMessage(int saveResult);

// The main window as the host of the headset rows.
std::unique_ptr<HeadsetRouteHost> MakeHeadsetRouteHost(CMainWnd& window);

// The headset's own messages to the main window (its audio settings did
// not start: the message box says so). False for any other message.
bool OnHeadsetMessage(HeadsetRouteHost& host, uint32_t msg);

// Adds the headset's rows to `router`; the handlers keep a reference to
// `host`.
void AddHeadsetRoutes(NotifyRouter& router, HeadsetRouteHost& host);

}  // namespace app
