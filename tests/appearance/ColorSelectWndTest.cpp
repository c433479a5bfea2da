// The palette dialog on the shipped skin and palette template: opening,
// result codes, presets, favourites, typed colours, the colourful option,
// and the palette file it keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <memory>

#include "TestSupport.h"
#include "appearance/ColorSelectWnd.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "ui/UIlib.h"

using appearance::CColorSelectWnd;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper only returns from this helper when the open fails, so the
// calling test carries on. Truncate makes sure a shorter body leaves none of the old bytes behind.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A dialog whose skin may be replaced (for the skin without a palette).
class TestWnd : public CColorSelectWnd {
public:
    explicit TestWnd(QString skin = {}) : skin_(std::move(skin)) {}
    // An empty skin string falls back to the dialog's own skin file. Any other string replaces it,
    // as the inline XML in SkinWithoutPaletteClosesWithTwo does.
    QString GetSkinFile() const override {
        return skin_.isEmpty() ? CColorSelectWnd::GetSkinFile() : skin_;
    }

private:
    QString skin_;
};

class PaletteDialog : public ::testing::Test {
protected:
    // Removing the palette file makes every test start as if the dialog had never run, so the
    // first Open works from the shipped template.
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        auto* rm = ui::CResourceManager::GetInstance();
        ASSERT_TRUE(rm->LoadResource(QStringLiteral("res.xml")));
        ASSERT_TRUE(rm->LoadLanguageByName(QStringLiteral("en")));
        QFile::remove(CColorSelectWnd::ConfigPath());
    }
    // Assigning to wnd destroys any dialog opened earlier, which lets a test open twice and see
    // what the first one saved. The allowed flag is set before SetColourful because, with it off,
    // the tests expect colourful to stay off. UpdateLayout gives controls their positions, so
    // later clicks at rect().center() land on them.
    TestWnd* Open(uint32_t start = 0xFF102030, bool colourful = false, bool allowed = true,
                  const QString& skin = {}) {
        wnd = std::make_unique<TestWnd>(skin);
        wnd->Create(nullptr, QStringLiteral("palette"), ui::UI_WNDSTYLE_DIALOG);
        wnd->SetColourfulAllowed(allowed);
        wnd->SetStartColour(start);
        wnd->SetColourful(colourful);
        wnd->show();
        wnd->GetPaintManager().UpdateLayout();
        return wnd.get();
    }
    // Returns FindControl's result unchecked. Click asserts it is not null, but Type and Edit
    // dereference it directly.
    ui::CControlUI* C(const QString& name) const { return wnd->FindControl(name); }
    ui::CControlUI* Preset(int n) const { return C(QStringLiteral("color_option_%1").arg(n)); }
    ui::CControlUI* Favourite(int n) const {
        return C(QStringLiteral("collect_color_option_%1").arg(n));
    }
    // The click point is the centre of the control's own rect, in the widget's local coordinates.
    void Click(ui::CControlUI* c) {
        ASSERT_NE(c, nullptr);
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    }
    // The user types into an edit and leaves it.
    void Type(const char* edit, const QString& text) {
        // SetText alone only changes the edit. The kill-focus notification is what the tests rely
        // on to have the dialog read, limit and write back the value.
        C(QString::fromLatin1(edit))->SetText(text);
        wnd->GetPaintManager().SendNotify(C(QString::fromLatin1(edit)),
                                          QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS));
    }
    QString Edit(const char* name) const { return C(QString::fromLatin1(name))->GetText(); }
    // A control that is not an option counts as unselected instead of failing the cast.
    bool Selected(ui::CControlUI* c) const {
        auto* o = dynamic_cast<ui::COptionUI*>(c);
        return o && o->IsSelected();
    }
    // Reads the file from disk, so it shows what the dialog has already written, not its in-memory
    // state.
    Json::Value File() const {
        return profiles::readjsonFile(CColorSelectWnd::ConfigPath())["coloroptioninfo"];
    }

    std::unique_ptr<TestWnd> wnd;
};

// With no user file present, opening the dialog must produce a byte-for-byte copy of the shipped
// template at ConfigPath.
TEST_F(PaletteDialog, ShippedFileIsCopiedAndShown) {
    Open(0xFF0A141E);
    const QString shipped = platform::GetDefaultDataFolder() + "color_option_info.config";
    EXPECT_EQ(ReadAll(CColorSelectWnd::ConfigPath()), ReadAll(shipped));
    // Signed decimal colours: "-65536" is red, "-16776961" blue, "-1" white.
    EXPECT_EQ(Preset(0)->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Preset(9)->GetBkColor(), 0xFF0000FFu);
    EXPECT_EQ(Preset(14)->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(Selected(Preset(0)));
    EXPECT_EQ(wnd->GetSelectedPreset(), 0);
    // The template's favourite selection of -1 selects nothing.
    EXPECT_EQ(wnd->GetSelectedFavourite(), -1);
    // Every favourite in the template is white with UserData "0", which the later tests treat as
    // an unfilled slot.
    for (int n = 0; n < CColorSelectWnd::kSwatchCount; ++n) {
        EXPECT_FALSE(Selected(Favourite(n))) << n;
        EXPECT_EQ(Favourite(n)->GetBkColor(), 0xFFFFFFFFu) << n;
        EXPECT_EQ(Favourite(n)->GetUserData(), "0") << n;
    }
    // The start colour everywhere.
    EXPECT_EQ(C("color_show_btn")->GetBkColor(), 0xFF0A141Eu);
    EXPECT_EQ(dynamic_cast<ui::CColorPaletteUI*>(C("Pallet"))->GetSelectColor(), 0xFF0A141Eu);
    // The start colour 0xFF0A141E splits into bytes 0x0A, 0x14 and 0x1E, which the edits show as
    // 10, 20 and 30; the alpha byte has no edit.
    EXPECT_EQ(Edit("color_edit_r"), "10");
    EXPECT_EQ(Edit("color_edit_g"), "20");
    EXPECT_EQ(Edit("color_edit_b"), "30");
}

TEST_F(PaletteDialog, DamagedFileEntriesAreIgnored) {
    // Only the file was removed in SetUp, so the folder may not exist yet; it is created before
    // the damaged file is written in place of the template.
    QDir().mkpath(platform::GetUserDataRoot());
    // The entries cover four cases: "abc" is no number, "4294901760" is 0xFFFF0000 written
    // unsigned, 5 is a JSON number rather than a string, and "99999999999" exceeds 4294967295.
    // Both selections point past the lists. The third favourite is a bare 7, not an object.
    WriteAll(CColorSelectWnd::ConfigPath(), R"({"coloroptioninfo": {
        "palletDialogcoloroption": [{"color": "abc"}, {"color": "4294901760"}, {"color": 5},
                                    {"color": "99999999999"}],
        "palletDialogcoloroption_selectitem": 37,
        "palletDialogcollectcoloroption": [{"color": "-16711936", "UserData": "1"},
                                           {"color": "-16711936", "UserData": "0"}, 7],
        "palletDialogcollectcoloroption_selectitem": 25}})");
    Open();
    // The damaged list has only four entries, so preset 10 keeps the skin's colour and serves as
    // the reference for the rejected ones.
    const uint32_t skinColour = Preset(10)->GetBkColor();
    EXPECT_EQ(Preset(0)->GetBkColor(), skinColour) << "not a number: the skin's colour stays";
    EXPECT_EQ(Preset(1)->GetBkColor(), 0xFFFF0000u) << "the unsigned form is read too";
    EXPECT_EQ(Preset(2)->GetBkColor(), skinColour);
    EXPECT_EQ(Preset(3)->GetBkColor(), skinColour) << "out of 32 bits";
    // Selection 37 is out of range, so no preset is selected.
    EXPECT_EQ(wnd->GetSelectedPreset(), -1);
    EXPECT_EQ(wnd->GetSelectedFavourite(), -1) << "favourite 25 does not exist";
    // "-16711936" as a signed 32-bit value is 0xFF00FF00. It is shown here because UserData is
    // "1"; favourite 1 has the same colour but "0".
    EXPECT_EQ(Favourite(0)->GetBkColor(), 0xFF00FF00u);
    EXPECT_EQ(Favourite(0)->GetUserData(), "1");
    EXPECT_EQ(Favourite(1)->GetBkColor(), 0xFFFFFFFFu) << "not filled";
    EXPECT_EQ(Favourite(2)->GetBkColor(), 0xFFFFFFFFu);
}

TEST_F(PaletteDialog, TypedComponentsAreLimited) {
    Open(0xFF405060);
    // Each edit sets only its own byte. Red 300 is limited to 255, so 0xFF405060 becomes
    // 0xFFFF5060; then the empty green becomes 0 (0xFFFF0060), and blue -5 becomes 0 (0xFFFF0000).
    Type("color_edit_r", "300");
    EXPECT_EQ(Edit("color_edit_r"), "255");
    EXPECT_EQ(wnd->GetCurrentColour(), 0xFFFF5060u);
    Type("color_edit_g", "");
    EXPECT_EQ(Edit("color_edit_g"), "0");
    EXPECT_EQ(wnd->GetCurrentColour(), 0xFFFF0060u) << "red unchanged";
    Type("color_edit_b", "-5");
    EXPECT_EQ(Edit("color_edit_b"), "0");
    EXPECT_EQ(wnd->GetCurrentColour(), 0xFFFF0000u);
    // The preview button and the palette control follow a typed colour as well as the stored
    // current colour.
    EXPECT_EQ(C("color_show_btn")->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(dynamic_cast<ui::CColorPaletteUI*>(C("Pallet"))->GetSelectColor(), 0xFFFF0000u);
}

TEST_F(PaletteDialog, PresetWithoutFavouriteSlotChangesNoFavourite) {
    Open();
    // No favourite is selected, so the click only selects the preset. The file is expected to be
    // written at once, without closing the dialog.
    Click(Preset(9));
    EXPECT_EQ(wnd->GetCurrentColour(), 0xFF0000FFu);
    EXPECT_EQ(Edit("color_edit_b"), "255");
    const Json::Value file = File();
    EXPECT_EQ(file["palletDialogcoloroption_selectitem"].asInt(), 9);
    // The preset's colour string is kept in its signed form: -16776961 is 0xFF0000FF.
    EXPECT_EQ(file["palletDialogcoloroption"][9]["color"].asString(), "-16776961");
    for (const Json::Value& f : file["palletDialogcollectcoloroption"])
        EXPECT_EQ(f["UserData"].asString(), "0");
}

TEST_F(PaletteDialog, SelectedFavouriteSlotKeepsTheNextColourForNextTime) {
    Open();
    Click(Favourite(3));  // empty: becomes the slot to fill
    EXPECT_EQ(wnd->GetSelectedFavourite(), 3);
    // Red fills the waiting slot, marking it with UserData "1" and leaving it selected.
    Click(Preset(0));
    EXPECT_EQ(Favourite(3)->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Favourite(3)->GetUserData(), "1");
    EXPECT_TRUE(Selected(Favourite(3)));
    Type("color_edit_g", "128");  // a typed colour goes into the slot too
    // Green 128 is 0x80, so the slot goes from 0xFFFF0000 to 0xFFFF8000. As a signed 32-bit number
    // that is -32768, the string expected in the file.
    EXPECT_EQ(Favourite(3)->GetBkColor(), 0xFFFF8000u);
    Json::Value file = File();
    EXPECT_EQ(file["palletDialogcollectcoloroption"][3]["color"].asString(), "-32768");
    EXPECT_EQ(file["palletDialogcollectcoloroption"][3]["UserData"].asString(), "1");
    EXPECT_EQ(file["palletDialogcollectcoloroption_selectitem"].asInt(), 3);
    // All 20 favourite entries are written, although only one is filled.
    EXPECT_EQ(file["palletDialogcollectcoloroption"].size(), 20u);

    // Next time the favourite is there and choosing it takes its colour.
    Open(0xFF000000, true);
    EXPECT_TRUE(Selected(Favourite(3)));
    Click(Favourite(3));
    EXPECT_EQ(wnd->GetCurrentColour(), 0xFFFF8000u);
    EXPECT_FALSE(wnd->IsColourful()) << "a favourite colour ends the colourful mode";
    EXPECT_EQ(Edit("color_edit_g"), "128");
}

TEST_F(PaletteDialog, PalettePickGoesToPreviewEditsAndSlot) {
    Open();
    // Favourite 0 is selected first, so the palette pick is expected to fill that slot too.
    Click(Favourite(0));
    auto* pallet = dynamic_cast<ui::CColorPaletteUI*>(C("Pallet"));
    const QRect field = pallet->FieldRect();
    // The target is a third of the way across the colour field and 2 px below its top. The
    // expression moves that point from the coordinates shared by FieldRect and GetPos into the
    // palette widget's own coordinates.
    QTest::mouseClick(pallet, Qt::LeftButton, Qt::NoModifier,
                      pallet->mapFromParent(QPoint(0, 0)) +
                          (field.topLeft() + QPoint(field.width() / 3, 2)) -
                          pallet->GetPos().topLeft());
    const uint32_t picked = pallet->GetSelectColor();
    // The pick must differ from the start colour 0xFF102030, or the equalities below would pass
    // without any change.
    EXPECT_NE(picked, 0xFF102030u) << "the pick changed the colour";
    EXPECT_EQ(wnd->GetCurrentColour(), picked);
    EXPECT_EQ(C("color_show_btn")->GetBkColor(), picked);
    // Shifting right by 16 and masking with 0xFF gives the red byte shown in the red edit.
    EXPECT_EQ(Edit("color_edit_r"), QString::number(picked >> 16 & 0xFF));
    EXPECT_EQ(Favourite(0)->GetBkColor(), picked);
}

TEST_F(PaletteDialog, ColourfulOption) {
    // In colourful mode the preview shows the skin image instead of a flat colour. Turning the
    // mode off clears that image.
    Open(0xFF102030, true, true);
    EXPECT_TRUE(Selected(C("7color")));
    EXPECT_EQ(C("color_show_btn")->GetBkImage(), "file='common/base1.png'");
    Click(C("7color"));
    EXPECT_FALSE(wnd->IsColourful());
    EXPECT_TRUE(C("color_show_btn")->GetBkImage().isEmpty());
    Click(C("7color"));
    EXPECT_TRUE(wnd->IsColourful());
    Click(Preset(2));  // a colour ends it
    EXPECT_FALSE(wnd->IsColourful());

    // When the option is not offered, SetColourful(true) is expected to have no effect, and the
    // option is hidden, disabled and unselected.
    Open(0xFF102030, true, false);  // not offered
    EXPECT_FALSE(wnd->IsColourful());
    EXPECT_FALSE(C("7color_layout")->IsOwnVisible());
    EXPECT_FALSE(C("7color")->IsEnabled());
    EXPECT_FALSE(Selected(C("7color")));
}

// Runs the dialog modally; `step` acts on it once it shows.
CColorSelectWnd::Choice RunDialog(const std::function<void(CColorSelectWnd*)>& step, uint32_t start,
                                  bool colourful, bool allowed) {
    // ShowColorSelect blocks in its modal loop until the dialog closes. The zero-delay timer runs
    // the step inside that loop, first spinning events until a visible dialog of this type is
    // found among the top-level windows.
    QTimer::singleShot(0, [step] {
        CColorSelectWnd* open = nullptr;
        ASSERT_TRUE(testsupport::SpinUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<CColorSelectWnd*>(w); d && d->isVisible())
                    open = d;
            return open != nullptr;
        }));
        step(open);
    });
    // The returned Choice carries the result code, the colour and the colourful flag read by
    // ResultCodes.
    return CColorSelectWnd::ShowColorSelect(nullptr, start, colourful, allowed, 96);
}

// Same as the fixture's Click, but for a dialog the fixture does not own.
void ClickIn(CColorSelectWnd* w, const char* name) {
    ui::CControlUI* c = w->FindControl(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
}

TEST_F(PaletteDialog, ResultCodes) {
    auto ok = RunDialog(
        [](CColorSelectWnd* w) {
            ClickIn(w, "color_option_3");
            ClickIn(w, "okbtn");
        },
        0xFF102030, false, true);
    EXPECT_EQ(ok.result, CColorSelectWnd::kChosen);
    // Preset 3's template value "-256" is 0xFFFFFF00 as an unsigned colour.
    EXPECT_EQ(ok.colour, 0xFFFFFF00u);  // "-256"
    EXPECT_FALSE(ok.colourful);

    auto colourful = RunDialog(
        [](CColorSelectWnd* w) {
            ClickIn(w, "7color");
            ClickIn(w, "okbtn");
        },
        0xFF102030, false, true);
    EXPECT_EQ(colourful.result, 1);
    EXPECT_TRUE(colourful.colourful);
    // Choosing colourful leaves the colour at the start value 0xFF102030.
    EXPECT_EQ(colourful.colour, 0xFF102030u);

    // The preset is clicked before closing, yet the result carries colour 0. The pick counts only
    // when okbtn ends the dialog.
    for (const char* closer : {"laterbtn", "closebtn"}) {
        auto closed = RunDialog(
            [closer](CColorSelectWnd* w) {
                ClickIn(w, "color_option_5");
                ClickIn(w, closer);
            },
            0xFF102030, false, true);
        EXPECT_EQ(closed.result, CColorSelectWnd::kClosed) << closer;
        EXPECT_EQ(closed.colour, 0u) << "nothing chosen on " << closer;
    }
}

TEST_F(PaletteDialog, SkinWithoutPaletteClosesWithTwo) {
    // This inline skin has an okbtn but none of the palette controls, and the dialog is expected
    // to report kNoPalette.
    Open(0xFF102030, false, true,
         QStringLiteral("<Window size=\"200,100\"><VerticalLayout>"
                        "<Button name=\"okbtn\" height=\"30\"/></VerticalLayout></Window>"));
    // ShowModal blocks, so the click is queued to run inside its loop.
    QTimer::singleShot(0, [this] { Click(C("okbtn")); });
    EXPECT_EQ(int(wnd->ShowModal()), CColorSelectWnd::kNoPalette);
}

}  // namespace

namespace {

struct LookCase {
    int dpi;
    const char* language;
};

class PaletteLook : public ::testing::TestWithParam<LookCase> {};

// Saved under the build tree (screenshots/appearance/) for people to look
// at; no single-line text may be clipped.
TEST_P(PaletteLook, FitsItsTextsAndIsSaved) {
    // There is no fixture here, so the test loads the resources, the language and a fresh palette
    // file itself.
    const LookCase c = GetParam();
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadResource(QStringLiteral("res.xml")));
    ASSERT_TRUE(rm->LoadLanguageByName(QString::fromLatin1(c.language)));
    QFile::remove(CColorSelectWnd::ConfigPath());
    QStringList lines;
    // Collects every debug line written while the window lives. Any line starting with "UI:" fails
    // the test afterwards.
    platform::SetDebugSink([&](const QString& l) { lines << l; });
    {
        // The window is scoped so it is destroyed before the sink is cleared, which captures
        // messages from its teardown as well.
        CColorSelectWnd wnd;
        wnd.Create(nullptr, QStringLiteral("palette"), ui::UI_WNDSTYLE_DIALOG);
        wnd.SetDialogDpi(c.dpi);
        wnd.SetStartColour(0xFF19C6E6);
        wnd.SetColourful(true);
        wnd.show();
        ui::CPaintManagerUI& pm = wnd.GetPaintManager();
        pm.UpdateLayout();
        // One favourite filled, one slot waiting.
        QTest::mouseClick(wnd.FindControl("collect_color_option_0"), Qt::LeftButton);
        QTest::mouseClick(wnd.FindControl("color_option_4"), Qt::LeftButton);
        QTest::mouseClick(wnd.FindControl("collect_color_option_1"), Qt::LeftButton);
        // The path is relative to the test binary, so screenshots land beside the build output.
        const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots/appearance/";
        QDir().mkpath(dir);
        EXPECT_TRUE(wnd.grab().save(
            dir + QStringLiteral("palette_%1dpi_%2.png").arg(c.dpi).arg(c.language)));
        for (ui::CControlUI* ctl : pm.GetRoot()->findChildren<ui::CControlUI*>()) {
            const QString cls = ctl->GetClass();
            if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
                cls != QLatin1String("CheckBoxUI"))
                continue;
            // IsVisible is the control's own flag, while isVisibleTo also takes hidden ancestors
            // into account. Both must hold for a text to be checked.
            if (!ctl->IsVisible() || !ctl->isVisibleTo(&wnd) || ctl->GetText().isEmpty())
                continue;
            const ui::TMargins t = ctl->GetTextPadding();
            // The needed width is the text's advance in the control's font plus the left and right
            // padding. One pixel of rounding is tolerated.
            const int need =
                QFontMetrics(pm.GetFont(ctl->GetFont())).horizontalAdvance(ctl->GetText()) +
                t.left + t.right;
            EXPECT_LE(need, ctl->GetPos().width() + 1) << ctl->GetText().toStdString();
        }
    }
    platform::SetDebugSink({});
    for (const QString& l : lines)
        EXPECT_FALSE(l.startsWith(QLatin1String("UI:"))) << l.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dpi, PaletteLook,
                         ::testing::Values(LookCase{96, "en"}, LookCase{192, "en"},
                                           LookCase{96, "cn"}, LookCase{192, "cn"}));

}  // namespace
