// A main window built from the real skin, offscreen, with fake devices.
#pragma once

#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "app/TrayMenu.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "ui/UIControl.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <mutex>

// Each flag keeps the last value the window set. The initial −1 lets a test tell a device the
// window never touched from one it set to 0.
struct FakeDevice : app::IMainWndDevice {
    int enabled = -1;
    int preview = -1;
    int hidden = -1;
    void SetEnabledFlag(int f) override { enabled = f; }
    void SetPreviewFlag(int f) override { preview = f; }
    void SetWindowHiddenFlag(int f) override { hidden = f; }
};

// Collects debug lines (from any thread).
class DebugLines {
public:
    // The sink may be called from any thread, so each line is appended under the mutex. The
    // destructor clears the sink so it cannot be called into a destroyed object.
    DebugLines() {
        platform::SetDebugSink([this](const QString& l) {
            std::lock_guard lock(mutex_);
            lines_ << l;
        });
    }
    ~DebugLines() { platform::SetDebugSink({}); }
    // This returns a copy taken under the lock, so callers can iterate without holding it.
    QStringList Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Has(const QString& text) const {
        for (const QString& l : Lines())
            if (l.contains(text))
                return true;
        return false;
    }
    // This returns the position of the first line containing the text, or −1. Tests use positions
    // to check the order of lines.
    int IndexOf(const QString& text) const {
        const QStringList l = Lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(text))
                return i;
        return -1;
    }

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

class MainWndTest : public ::testing::Test {
protected:
    // This runs once per suite, before any window exists. It sets the paint manager's instance and
    // skin paths, loads res.xml, registers the custom controls, and registers the gaming-device
    // and GUID messages that windows handle.
    static void SetUpTestSuite() {
        ui::CPaintManagerUI::SetInstance(platform::InstanceFolder());
        ui::CPaintManagerUI::SetResourceType(1);
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
        app::RegisterCustomControls();
        app::RegisterGamingDeviceMessage();
        app::RegisterGuidMessages();
    }

    // Creates the window and waits for its windowinit.
    app::CMainWnd* Make(app::CMainWnd::Options o = {}) {
        // Power watching is turned off. Unless a test supplies its own quit callback, each quit
        // just increments quits.
        o.watchPower = false;
        if (!o.quit)
            o.quit = [this] { ++quits; };
        window.reset(new app::CMainWnd(o));
        // The window is created at 800×572, but the DPI timer resizes it later, for example to
        // Scale(1000)×Scale(640).
        window->Create(nullptr, QStringLiteral("NUVARO ZR7"), ui::UI_WNDSTYLE_FRAME, 0, 0, 0, 800,
                       572);
        window->SetHideToTray(true);
        // The fake devices are fixture members. TearDown resets the window before they are
        // destroyed, so the window never outlives them.
        window->AddDevice(app::DeviceFamily::Mouse, &mouse);
        window->AddDevice(app::DeviceFamily::Keyboard, &keyboard);
        window->AddDevice(app::DeviceFamily::Headset, &headset);
        // The function returns only after windowinit has run, or after the wait has failed the
        // test.
        EXPECT_TRUE(testsupport::SpinUntil([&] { return window->WindowInitDone(); }));
        return window.get();
    }
    // These options skip device discovery, so no worker searches for devices.
    app::CMainWnd::Options NoDiscovery() {
        app::CMainWnd::Options o;
        o.startDiscovery = false;
        return o;
    }
    ui::CControlUI* Find(const char* name) {
        return window->FindControl(QString::fromLatin1(name));
    }
    platform::WindowHandle Hwnd() { return window->GetHWND(); }
    // A click notification from the named control, as the UI library sends it.
    void ClickOn(const char* name) {
        // This builds the same click notification the UI library sends and passes it straight to
        // Notify.
        ui::TNotifyUI msg;
        msg.sType = QStringLiteral("click");
        msg.pSender = Find(name);
        window->Notify(msg);
    }

    void TearDown() override { window.reset(); }

    FakeDevice mouse, keyboard, headset;
    int quits = 0;
    std::unique_ptr<app::CMainWnd> window;
};
