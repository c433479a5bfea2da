// The headset page with its real audio panels (built from the shipped skin
// files the way the main window builds them), on the virtual headset and
// its sound card.
#pragma once

#include "HeadsetTestSupport.h"

#include <gtest/gtest.h>
#include "TestSupport.h"
#include "panels/MagicControlUI.h"
#include "panels/Voice6533ControlUI.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

#include <QStringList>
#include <functional>

namespace paneltest {

// The function-local static is set by a lambda that runs on the first call only, so each
// HeadsetPage after the first skips registering the two panels again.
inline void RegisterHeadsetPanels() {
    static const bool done = [] {
        panels::RegisterMagicControl();
        panels::RegisterVoice6533Control();
        return true;
    }();
    (void)done;
}

// The skin's resources and the language ("en" or "cn").
inline bool UseHeadsetSkin(const char* language = "en") {
    // The resource path is set before loading, so the res.xml that is loaded next comes from the
    // skin folder.
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    // The && stops at the first failure: if res.xml does not load, no language is loaded and the
    // result is false.
    return rm->LoadResource(QStringLiteral("res.xml")) &&
           rm->LoadLanguageByName(QString::fromLatin1(language));
}

// The main window's tags for the panels' own files. The lighting and
// profile panels are not the headset's own: a plain layout keeps their place.
inline ui::CControlUI* MakeHeadsetPanel(const QString& tag) {
    // Tags are matched without regard to case. The lighting and profile tags get an empty vertical
    // layout, not a file of their own.
    if (tag.compare(QLatin1String("LightSetControlUI"), Qt::CaseInsensitive) == 0 ||
        tag.compare(QLatin1String("DeviceProfileUI"), Qt::CaseInsensitive) == 0)
        return new ui::CVerticalLayoutUI();
    // Each recognised tag is paired with the skin file that builds its panel. A tag found in
    // neither check gives nullptr.
    const struct {
        const char* tag;
        const char* file;
    } files[] = {
        {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.xml"},
        {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.xml"},
        {"VirtualSetControlUI", "XML/CustomControlXML/VirtualSet.xml"},
    };
    for (const auto& f : files)
        if (tag.compare(QLatin1String(f.tag), Qt::CaseInsensitive) == 0) {
            // A fresh builder is made on each matching call, and Create returns the control tree
            // built from that file.
            ui::CDialogBuilder builder;
            return builder.Create(QString::fromLatin1(f.file));
        }
    return nullptr;
}

// The page is a 1000-wide row holding two 496-wide panels, and MakeHeadsetPanel turns their tags
// into real panels.
inline const QString kHeadsetPanels =
    "<HorizontalLayout width=\"1000\"><Voice6533SetControlUI width=\"496\"/>"
    "<MagicSetControlUI width=\"496\"/></HorizontalLayout>";

struct HeadsetPage : devtest::HeadsetRig {
    // The comma operator registers the panels and loads the English skin before the rig base is
    // built, so both are ready when the layout's tags are resolved. The last operand,
    // kHeadsetPanels, is the layout that is passed in.
    explicit HeadsetPage(std::function<void(sim::VirtualSoundCard&)> prepare = {})
        : HeadsetRig((RegisterHeadsetPanels(), UseHeadsetSkin(), kHeadsetPanels),
                     std::move(prepare), MakeHeadsetPanel) {
        // Both panels are looked up by their item names in the built page. A missing one stays
        // null, and Ready reports it.
        eq = host->Find<panels::CVoice6533ControlUI>("Voice6533ControlItem");
        voice = host->Find<panels::CMagicControlUI>("MagicControlItem");
    }
    bool Ready() const { return device && eq && voice; }
    // ASSERT_* returns from this void method on failure. The device must connect and report kDone
    // for the open, and TakeWrites runs last, after the opening exchange.
    void Open() {
        ASSERT_TRUE(Connect());
        ASSERT_EQ(device->OnDeviceOpened(), devices::kDone);
        TakeWrites();
    }
    template <class T = ui::CControlUI>
    T* C(const QString& name) const {
        return host->Find<T>(name);
    }
    ui::COptionUI* Option(const QString& name) const { return C<ui::COptionUI>(name); }
    // What the user does, as the main window routes it.
    int SaveAs(const QString& name) {
        eq->SetPresetNameText(name);
        return device->SaveEqPreset();
    }
    // Only as many bands are set as values are given. ShownBands and CardBands always read exactly
    // 10.
    void SetBands(const std::vector<int>& values) {
        for (int b = 0; b < int(values.size()); ++b)
            eq->SetBandValue(b, values[std::size_t(b)]);
    }
    std::vector<int> ShownBands() const {
        std::vector<int> v;
        for (int b = 0; b < 10; ++b)
            v.push_back(eq->GetBandValue(b));
        return v;
    }
    // Each band's control on the card is named by EqSliderName, and its value is cut to int.
    std::vector<int> CardBands() const {
        std::vector<int> v;
        for (int b = 0; b < 10; ++b)
            v.push_back(int(CardValue(audio::EqSliderName(b).toLatin1())));
        return v;
    }
    // A profile row is an array of 10 objects that each hold a "value". On the const Json::Value,
    // a missing table or row reads as null, and each such value becomes 0.
    std::vector<int> ProfileBands(const char* table, int row) const {
        std::vector<int> v;
        const Json::Value r = ProfileSection()[table][row];
        for (int b = 0; b < 10; ++b)
            v.push_back(r[b]["value"].asInt());
        return v;
    }
    QStringList ProfileNames() const {
        QStringList names;
        const Json::Value section = ProfileSection();
        // Each CustomEQNameInfo entry adds its "Name". A section without the list gives an empty
        // list.
        for (const Json::Value& n : section["CustomEQNameInfo"])
            names << QString::fromStdString(n["Name"].asString());
        return names;
    }
    Json::Value Stored() const { return ProfileSection()["SystemSetStages"]; }

    panels::CVoice6533ControlUI* eq = nullptr;
    panels::CMagicControlUI* voice = nullptr;
};

}  // namespace paneltest
