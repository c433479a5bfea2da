// The real main window offscreen, with discovery running over a bus of
// virtual devices, acted on as a person does: controls are found by their
// skin names and clicked, dragged and typed into with QtTest.
#pragma once

#include "app/ControlRegistry.h"
#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainWnd.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "panels/FileDialog.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "sim/Simulation.h"
#include "ui/UIButton.h"
#include "ui/UIContainer.h"
#include "ui/UIEdit.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"
#include "ui/UIResourceManager.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

namespace devwin {

using namespace std::chrono_literals;

// File dialogs answered by the test: "" is a cancelled dialog.
struct ScriptedFileDialog : panels::IFileDialog {
    QString openAnswer, saveAnswer;
    QString GetOpenFileName(QWidget*, const QString&, const QString&) override {
        return openAnswer;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                            const QString&) override {
        return saveAnswer;
    }
};

// A look of the window: its DPI and language. Screenshot tests take all
// four of `kLooks`, named by `LookName`.
struct Look {
    int dpi;
    const char* language;
};
inline const auto kLooks =
    ::testing::Values(Look{96, "en_US"}, Look{192, "en_US"}, Look{96, "zh_CN"}, Look{192, "zh_CN"});
inline std::string LookName(const ::testing::TestParamInfo<Look>& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.dpi);
}

class DeviceWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui::CPaintManagerUI::SetInstance(platform::InstanceFolder());
        ui::CPaintManagerUI::SetResourceType(1);
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
        app::RegisterCustomControls();
        app::RegisterGamingDeviceMessage();
        app::RegisterGuidMessages();
    }

    void SetUp() override {
        // Every test starts from no user files.
        QDir(platform::GetUserDataRoot()).removeRecursively();
    }

    void TearDown() override {
        CloseWindow();
        bus.reset();
    }

    // Virtual devices plugged in before the window starts.
    void Plug(const std::vector<sim::Model>& models) {
        bus = std::make_unique<sim::ScopedBus>(sim::CreateBus(models));
    }
    sim::VirtualDevice* Virtual(sim::DeviceKind kind) const { return (*bus)->Device(kind); }

    app::CMainWnd* Open(app::CMainWnd::Options o = {}) {
        o.watchPower = false;
        o.quit = [] {};
        if (!o.chooseColour)
            o.chooseColour = [this](QRgb) { return chosenColour; };
        if (!o.chooseLightColour)
            o.chooseLightColour = [this](QRgb, bool, bool) { return chosenLightColour; };
        if (!o.messageBox)
            o.messageBox = [this](const QString&, const QString& text, int) {
                messages << text;
                return messageAnswer;
            };
        if (!o.fileDialog)
            o.fileDialog = files;
        if (!o.startProgram)
            o.startProgram = [this](const QString& p, const QStringList& a) {
                started << (QStringList{p} + a).join(QLatin1Char(' '));
                return true;
            };
        window = std::make_unique<app::CMainWnd>(o);
        window->Create(nullptr, QStringLiteral("NUVARO ZR7"), ui::UI_WNDSTYLE_FRAME, 0, 0, 0, 1000,
                       640);
        window->SetHideToTray(true);
        EXPECT_TRUE(testsupport::SpinUntil([&] { return window->WindowInitDone(); }));
        return window.get();
    }

    void CloseWindow() {
        if (!window)
            return;
        window->DestroyWindow();
        window.reset();
    }

    app::DeviceList& List() { return window->Devices(); }
    devices::CVelmoraMouseDevice* MousePage() {
        const auto& mice = List().Devices(hid::kMouseWired);
        return mice.empty() ? nullptr : dynamic_cast<devices::CVelmoraMouseDevice*>(mice.front());
    }
    devices::CVelmoraUSBDevice* Page(int family) {
        const auto& list = List().Devices(family);
        return list.empty() ? nullptr : list.front();
    }
    app::CDeviceOptionUI* EntryOf(devices::CVelmoraUSBDevice* device) {
        return List().Entry(List().EntryIndexOf(device));
    }

    // The mouse connected, read and shown (its first contact done).
    bool WaitMouseReady(std::chrono::milliseconds limit = 5000ms) {
        return testsupport::SpinUntil(
            [&] {
                devices::CVelmoraMouseDevice* m = MousePage();
                app::CDeviceOptionUI* e = m ? EntryOf(m) : nullptr;
                return m && e && e->IsConnected() && m->IsKeyTableCurrent() &&
                       m->IsLightThreadRunning() && window->isVisible();
            },
            limit);
    }

    ui::CControlUI* Find(const char* name) {
        return window->FindControl(QString::fromLatin1(name));
    }
    template <class T>
    T* FindAs(const char* name) {
        return dynamic_cast<T*>(Find(name));
    }
    // A press and release in the middle of a control.
    void Click(ui::CControlUI* c) {
        ASSERT_TRUE(c);
        // Controls that just appeared get their place first.
        window->GetPaintManager().UpdateLayout();
        ASSERT_TRUE(c->isVisible()) << c->GetName().toStdString();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    }
    void Click(const char* name) { Click(Find(name)); }
    // Drags a slider's thumb from where it is to a fraction of its track.
    void Drag(ui::CSliderUI* slider, double toFraction) {
        ASSERT_TRUE(slider && slider->isVisible());
        const QRect thumb = slider->GetThumbRect().translated(-slider->GetPos().topLeft());
        const QPoint from = thumb.center();
        const QPoint to(int(slider->width() * toFraction), from.y());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(slider, from + (to - from) * i / 4);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Types into an edit and moves the focus away from it.
    void Type(const char* editName, const QString& text) {
        auto* edit = FindAs<ui::CEditUI>(editName);
        ASSERT_TRUE(edit);
        window->activateWindow();
        edit->SetFocus();
        ASSERT_TRUE(testsupport::SpinUntil([&] { return edit->GetLineEdit()->hasFocus(); }));
        edit->GetLineEdit()->selectAll();
        QTest::keyClicks(edit->GetLineEdit(), text);
        // The focus moves on to another stage's edit.
        FindAs<ui::CEditUI>(std::string(editName) == "DPI_edit_0" ? "DPI_edit_1" : "DPI_edit_0")
            ->SetFocus();
        ASSERT_TRUE(testsupport::SpinUntil([&] { return !edit->GetLineEdit()->hasFocus(); }));
        QTest::qWait(20);
    }

    // The mouse's settings block of on-device profile `profile`.
    std::vector<uint8_t> MouseBlock(int profile = 0) {
        const auto all = Virtual(sim::DeviceKind::Mouse)->RegionBytes(QStringLiteral("settings"));
        return {all.begin() + profile * 128, all.begin() + profile * 128 + 71};
    }
    Json::Value MouseProfile() {
        return profiles::readjsonFile(MousePage()->GetProfilePath())["Device"][0];
    }
    // Waits until the mouse's block of profile 0 passes `check`.
    bool WaitBlock(const std::function<bool(const std::vector<uint8_t>&)>& check) {
        return testsupport::SpinUntil([&] { return check(MouseBlock()); }, 3000ms);
    }

    // Visible single-line texts under `scope` wider than their control.
    QStringList ClippedTexts(ui::CControlUI* scope) {
        QStringList clipped;
        ui::CPaintManagerUI& pm = window->GetPaintManager();
        for (ui::CControlUI* c : scope->findChildren<ui::CControlUI*>()) {
            const QString cls = c->GetClass();
            if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
                cls != QLatin1String("OptionUI") && cls != QLatin1String("CheckBoxUI"))
                continue;
            if (!c->IsVisible() || !c->isVisibleTo(window.get()) || c->GetText().isEmpty() ||
                (c->GetTextStyle() & Qt::TextWordWrap))
                continue;
            const ui::TMargins t = c->GetTextPadding();
            const int need =
                QFontMetrics(pm.GetFont(c->GetFont())).horizontalAdvance(c->GetText()) + t.left +
                t.right;
            if (need > c->GetPos().width() + 1)
                clipped << c->GetName() + QStringLiteral(": ") + c->GetText();
        }
        return clipped;
    }

    std::unique_ptr<sim::ScopedBus> bus;
    std::unique_ptr<app::CMainWnd> window;
    std::optional<QRgb> chosenColour;
    std::optional<app::ColourChoice> chosenLightColour;
    std::shared_ptr<ScriptedFileDialog> files = std::make_shared<ScriptedFileDialog>();
    int messageAnswer = 1;  // the message boxes' button: 1 OK, 0 Cancel
    QStringList messages;
    QStringList started;
};

// The nine bytes of a DPI stage record as the settings block holds it.
inline std::vector<uint8_t> StageBytes(const Json::Value& s) {
    auto b = [&](const char* key) { return uint8_t(s[key].asInt()); };
    const int x = s["StageDPIX"].asInt();
    const int y = s["StageDPIY"].asInt();
    return {b("StageActive"), b("StageXY"),     uint8_t(x),       uint8_t(x >> 8), uint8_t(y),
            uint8_t(y >> 8),  b("StageColorR"), b("StageColorG"), b("StageColorB")};
}

}  // namespace devwin
