// Fixture of the keyboard tests: a virtual keyboard on its cable or behind
// its receiver, a keyboard page built from XML (the key picture with a button
// per key of the UI key table, the system tab's controls, the function tabs),
// a private user folder, a recording main window and a trace of the commands
// with the thread that sent each.
#pragma once

#include "DeviceTestSupport.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"
#include "sim/Firmwares.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

namespace kbtest {

// The cable and the receiver each have a command path and an input path that differ only in their
// last segment; KeyboardRig picks the pair for its connection through CommandPath and InputPath.
inline const QString kCable = "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col04";
inline const QString kCableInput = "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col03";
inline const QString kReceiver = "sim:keyboard/receiver?vid_320f&pid_50c3&mi_01&col04";
inline const QString kReceiverInput = "sim:keyboard/receiver?vid_320f&pid_50c3&mi_01&col03";

// Only entries of the UI key table marked present get a button. Each button keeps its table index
// k in both its name and its userdata, so the names can have gaps. Buttons sit on a grid of 23 per
// row with a 24-pixel pitch and are 22 pixels square; key 25, for example, is column 2, row 1, at
// pos 48,24,70,46.
inline QString KeyboardPageXml() {
    QString x =
        "<VelmoraKeyboardDevice name=\"keyboardpage\">"
        "<SelectPanel name=\"keyboard_device_key_light\" width=\"600\" height=\"150\">";
    for (int k = 0; k < devices::keyboard::kUiKeyCount; ++k) {
        if (!devices::keyboard::UiKeyTable()[std::size_t(k)].present)
            continue;
        x += QStringLiteral(
                 "<DeviceKeyButton name=\"key_%1\" userdata=\"light_%1\" "
                 "float=\"true\" pos=\"%2,%3,%4,%5\"/>")
                 .arg(k)
                 .arg((k % 23) * 24)
                 .arg((k / 23) * 24)
                 .arg((k % 23) * 24 + 22)
                 .arg((k / 23) * 24 + 22);
    }
    // Four rows, indexes 0 to 3, each with one option of the "rate" group and one of the "delay"
    // group.
    x += "</SelectPanel><VerticalLayout name=\"system_page\">";
    for (int r = 0; r < 4; ++r)
        x += QStringLiteral(
                 "<Option name=\"polling_rate_option_%1\" group=\"rate\" height=\"8\"/>"
                 "<Option name=\"repeat_delay_check_%1\" group=\"delay\" height=\"8\"/>")
                 .arg(r);
    // The first function tab layout holds four pages and the second holds three; the text_test
    // label is present but hidden.
    x += "<CheckBox name=\"winlockflag_option\" height=\"8\"/>"
         "<CheckBox name=\"wflag_option\" height=\"8\"/>"
         "<CheckBox name=\"6flag_option\" height=\"8\"/>"
         "<Slider name=\"repeat_rate_slider\" max=\"100\" height=\"8\"/>"
         "<Label name=\"repeat_delay_time_label1\" height=\"8\"/>"
         "<RichEdit name=\"repeat_input_richedit\" height=\"20\"/>"
         "<List name=\"device_setkeyinfo_list\" height=\"20\"/>"
         "</VerticalLayout>"
         "<TabLayout name=\"device_function_switch\" width=\"20\"><Control/><Control/><Control/>"
         "<Control/></TabLayout>"
         "<TabLayout name=\"device_key_function_switch\" width=\"20\"><Control/><Control/>"
         "<Control/></TabLayout>"
         "<Label name=\"text_test\" visible=\"false\"/>"
         "</VelmoraKeyboardDevice>";
    return x;
}

// The keyboard's user folder ("keyboard", whose template profile is in
// DefaultData), empty at the start and removed at the end.
struct KeyboardFolder {
    QString name = QStringLiteral("keyboard");
    // The constructor and the destructor both remove the folder. Each rig therefore starts empty
    // even if an earlier run left files behind, and leaves nothing behind itself.
    KeyboardFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
    ~KeyboardFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
    // The path comes from GetDeviceUserFolder, not from the root-plus-name path that the
    // constructor and destructor remove.
    QString Path() const { return platform::GetDeviceUserFolder(name); }
};

// Commands with the thread that sent them.
struct ThreadTrace {
    // The mutex guards sent because the hook runs on whichever thread sends a command, while Ids,
    // CountFrom and Clear run on the test thread.
    std::mutex mutex;
    std::vector<std::pair<uint8_t, std::thread::id>> sent;
    void Attach(hid::CommandChannel& channel) {
        channel.SetTraceHook([this](bool isCommand, const uint8_t* report, size_t length) {
            // Only outgoing commands longer than three bytes are kept, and byte 3 of the report is
            // taken as the command id; replies are ignored.
            if (isCommand && length > 3) {
                std::lock_guard lock(mutex);
                sent.push_back({report[3], std::this_thread::get_id()});
            }
        });
    }
    // Returns a copy of the ids in the order they were sent, without their threads.
    std::vector<uint8_t> Ids() {
        std::lock_guard lock(mutex);
        std::vector<uint8_t> ids;
        for (const auto& s : sent)
            ids.push_back(s.first);
        return ids;
    }
    // Counts the entries that match both the id and the thread, so a test can tell which thread
    // sent a given command.
    int CountFrom(uint8_t id, std::thread::id thread) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& s : sent)
            n += s.first == id && s.second == thread ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        sent.clear();
    }
};

// Runs the UI thread's event loop until `done` or the time is up.
template <class Done>
bool SpinUntil(Done done, int ms = 3000) {
    // The condition is checked before the clock, so a condition that is already true returns true
    // even with ms 0. Each round handles UI events for up to 10 ms, then sleeps 2 ms so that
    // worker threads can make progress. It returns false once more than ms milliseconds have
    // passed without done.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Members are built in declaration order, not in the order of the initializer list. As a result,
// messages exists before mainWindow's handler can push to it, and the user folder is emptied
// before the bus and the page are made.
struct KeyboardRig {
    explicit KeyboardRig(bool receiver = false)
        : receiverPath(receiver),
          bus(sim::CreateBus({receiver ? sim::Model::KeyboardReceiver : sim::Model::Keyboard})),
          mainWindow([this](uint32_t message, platform::WParam w, platform::LParam l) {
              // wParam and lParam are cut to 32 bits, and every message is answered with 0.
              messages.push_back({message, uint32_t(w), uint32_t(l)});
              return platform::LResult(0);
          }) {
        // Called before the page XML is given to the Host.
        devtest::EnsureRegistered();
        host = std::make_unique<uitest::Host>(KeyboardPageXml(), QSize(700, 400), 96, &callback);
        // The cast gives null when the root is not the keyboard device class. The constructor then
        // stops early, leaving device null, which tests check and the destructor skips; keyboard
        // is already set at that point.
        device = dynamic_cast<devices::CVelmoraKeyboardDevice*>(host->root);
        keyboard = bus->Device(sim::DeviceKind::Keyboard);
        if (!device)
            return;
        // All of these settings are applied before InitPage, which builds the page from them.
        device->SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\keyboarddevice.xml"));
        device->SetMainWindow(mainWindow.Handle());
        device->SetKeyCount(170);
        device->SetLightCount(170);
        device->SetModelIndex(1);
        device->SetHasPowerPanel(1);
        device->SetProfileName(QString());
        device->SetDeviceFolderName(folder.name);
        device->SetPowerPanel(&power);
        device->SetIdentity(hid::SupportedDeviceTable()[0]);  // one page for both
        device->SetPresetSetIndex(0);
        device->SetModelFileStem(QStringLiteral("brixel_light"));
        device->InitPage();
        // The trace hook is attached only after InitPage, so any command sent while the page is
        // set up is not recorded.
        trace.Attach(device->Channel());
    }
    ~KeyboardRig() {
        // Worker threads are stopped in the destructor body, before any member, including host and
        // bus, is destroyed.
        if (device)
            device->StopThreads();
    }
    QString CommandPath() const { return receiverPath ? kReceiver : kCable; }
    QString InputPath() const { return receiverPath ? kReceiverInput : kCableInput; }
    int InputKind() const { return receiverPath ? 9 : 1; }
    // Connect succeeds only when OpenConnection returns 1. Open short-circuits, so OnDeviceOpened
    // is not called when the connection fails, and Open succeeds only when that read returns
    // kDone.
    bool Connect() { return device->OpenConnection(CommandPath(), receiverPath) == 1; }
    bool Open() { return Connect() && device->OnDeviceOpened() == devices::kDone; }
    std::vector<uint8_t> Region(const char* name) const { return keyboard->RegionBytes(name); }
    // The settings region holds one 48-byte block per profile; profile 2, for example, is bytes 96
    // to 143. Nothing checks the bounds, so the profile must lie inside the region.
    std::vector<uint8_t> Settings(int profile) const {
        const auto all = Region("settings");
        return {all.begin() + profile * 48, all.begin() + profile * 48 + 48};
    }
    // The offset counts from the start of the profile's block; profile 1 with offset 5 writes from
    // byte 53 of the region.
    bool SetSettings(int profile, size_t offset, std::vector<uint8_t> bytes) {
        return keyboard->SetRegionBytes("settings", size_t(profile) * 48 + offset, bytes);
    }
    Json::Value ProfileSection() const {
        // Reads the profile file from disk, so it shows only what SaveProfile has already written.
        return profiles::readjsonFile(device->GetProfilePath())["Device"][0];
    }
    // The device key position and LED of a UI key on the virtual keyboard.
    static int Position(int key) { return sim::KeyboardFirmware::DevicePositionOfUiKey(key); }
    // The LED is looked up in the ledmap region at the device position of the UI key, not at the
    // UI index.
    int Led(int key) const { return Region("ledmap")[std::size_t(Position(key))]; }
    light::KeyboardLightEngine& Engine() { return device->KeyboardEngine(); }
    // Makes the light state (effect index, brightness, speed, colour) the
    // profile's and the engine's, as the light edits of the panel do.
    void SetLight(int effect, int brightness = 4, int speed = 2, uint8_t r = 255, uint8_t g = 0,
                  uint8_t b = 0, int slot = 0) {
        // w[0] packs the effect in bits 0 to 7, brightness in bits 8 to 15 and speed in bits 16 to
        // 23; the defaults with effect 3 give 0x00020403. w[1] holds red, green and blue in bits 8
        // to 31, and w[3] holds the slot. w[2] keeps its current value. Nothing masks the
        // arguments, so each must fit in 8 bits.
        devices::LightWords w = device->GetLightParams();
        w[0] = uint32_t(effect) | uint32_t(brightness) << 8 | uint32_t(speed) << 16;
        w[1] = uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24;
        w[3] = uint32_t(slot);
        device->SetLightParams(w);
        // Saving before loading is what makes the new words reach both the profile file and the
        // engine.
        device->SaveProfile();
        device->LoadLightState();
    }

    bool receiverPath;
    KeyboardFolder folder;
    sim::ScopedBus bus;
    devtest::Callback callback;
    devtest::RecordingPowerPanel power;
    struct Message {
        uint32_t id, wParam, lParam;
    };
    std::vector<Message> messages;
    platform::MessageWindow mainWindow;
    std::unique_ptr<uitest::Host> host;
    devices::CVelmoraKeyboardDevice* device = nullptr;
    sim::VirtualDevice* keyboard = nullptr;
    ThreadTrace trace;
};

}  // namespace kbtest
