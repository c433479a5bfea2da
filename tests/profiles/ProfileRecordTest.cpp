/*
 * Exercises the profile record classes end to end. Each test builds a record, then either points
 * it at JSON written into a temporary folder or feeds it a parsed section through
 * SetWorkingDocument. It then checks what the getters decode and what the setters and Save write
 * back. Loading is checked against a small default profile whose Device[0] section is what a
 * repaired or recreated profile must contain. Records keep cached lists beside their working
 * document, so several tests set one document and then another to see which caches survive.
 * Macro-event conversion is checked by table.
 */
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/CRe6533Profiledata.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/MacroEvent.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace profiles;
using profiletest::ReadAll;
using profiletest::TempFolder;
using profiletest::WriteAll;

namespace {

// A record pointed at a temporary profile and a small default profile.
template <typename Record>
struct Fixture {
    TempFolder tmp;
    Record record;
    // Parsed template. Its Device[0] section is what load() must return whenever the profile is
    // repaired or recreated: SelectItem 3, Red 9 and one key whose assignment equals its default.
    Json::Value defaults;
    Fixture() {
        defaults = ParseJsonText(std::string(
            R"({"Device": [{"LightInfo": {"SelectItem": 3, "Red": 9}, "KeyList": [
                {"Assignment": 1048832, "DefaultAssignment": 1048832}]}],
                "profilename": "template", "profileUUID": "template"})"));
        // Written to disk because the record reads the template from its path, not from this
        // value; pointing at a missing path leaves nothing to repair with.
        WriteJsonFile(tmp.file("default.Json"), defaults);
        record.SetDefaultProfileFile(tmp.file("default.Json"));
        // p.Json is not created here; each test writes it itself or leaves it missing.
        record.SetProfileFile(tmp.file("p.Json"));
    }
    QString profile() const { return tmp.file("p.Json"); }
    // Uses the const operator[], so the lookup never adds members to defaults.
    const Json::Value& defaultSection() const { return defaults["Device"][0]; }
    Json::Value load() { return record.LoadProfileDocument(profile()); }
};

// Shorthand for ParseJsonText on a C string.
Json::Value Parse(const char* text) {
    return ParseJsonText(std::string(text));
}

}  // namespace

TEST(ProfileLoad, EmptyDeviceArrayIsRepairedAndKeepsTheIdentity) {
    Fixture<CBasicProfiledata> f;
    ASSERT_EQ(WriteJsonFile(f.profile(),
                            Parse(R"({"Device": [], "profilename": "Mine", "profileUUID": "u1"})")),
              0);
    // An empty Device array is filled from the template's Device[0] and that section is returned.
    // The rewritten file still carries the profile's own name and UUID.
    EXPECT_EQ(f.load(), f.defaultSection());
    const Json::Value file = readjsonFile(f.profile());
    EXPECT_EQ(file["Device"][0], f.defaultSection());
    EXPECT_EQ(file["profilename"].asString(), "Mine");
    EXPECT_EQ(file["profileUUID"].asString(), "u1");
    EXPECT_FALSE(QFileInfo::exists(f.profile() + ".broken"));  // nothing was lost
}

TEST(ProfileLoad, MissingFileIsCreatedWithOnlyTheDeviceSection) {
    Fixture<CBasicProfiledata> f;
    // With no profile on disk, the file is created from the template section alone, so it has
    // neither profilename nor profileUUID.
    EXPECT_EQ(f.load(), f.defaultSection());
    const Json::Value file = readjsonFile(f.profile());
    EXPECT_EQ(file.getMemberNames(), std::vector<std::string>{"Device"});
}

// Each case is content the loader cannot use. The original bytes must survive unchanged in
// p.Json.broken while p.Json is rewritten with the template section.
TEST(ProfileLoad, UnusableFileSurvivesAsBrokenCopy) {
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"unparsable", "{ \"Device\" : [ { \"LightInfo\" : { \"Red\" : 4"},
        {"not an object", "[1, 2, 3]"},
        {"section of the wrong type", "{\"Device\": [\"abc\"], \"profilename\": \"x\"}"},
        {"device of the wrong type", "{\"Device\": {\"0\": 1}}"},
        {"binary garbage", QByteArray("\x00\xff\xfe{\x01[\"\x80", 9)},
        {"10 MB of text", QByteArray(10 * 1024 * 1024, 'x')},
    };
    // A fresh fixture per case, so a .broken copy left by an earlier case is never mistaken for
    // this one's.
    for (const auto& c : cases) {
        Fixture<CBasicProfiledata> f;
        ASSERT_TRUE(WriteAll(f.profile(), c.content));
        EXPECT_EQ(f.load(), f.defaultSection()) << c.name;
        EXPECT_EQ(ReadAll(f.profile() + ".broken"), c.content) << c.name;
        EXPECT_EQ(readjsonFile(f.profile())["Device"][0], f.defaultSection()) << c.name;
    }
}

// When the template path does not exist nothing can be repaired: load returns a null value, the
// garbage stays in place, Save refuses with no section to write, and the getters give defaults.
TEST(ProfileLoad, WithoutTemplateTheFileIsLeftAlone) {
    Fixture<CBasicProfiledata> f;
    f.record.SetDefaultProfileFile(f.tmp.file("missing.Json"));
    ASSERT_TRUE(WriteAll(f.profile(), "garbage"));
    EXPECT_TRUE(f.load().isNull());
    EXPECT_EQ(ReadAll(f.profile()), QByteArray("garbage"));
    EXPECT_FALSE(f.record.Save());  // no section to write
    EXPECT_EQ(ReadAll(f.profile()), QByteArray("garbage"));
    // Getters then give their defaults.
    EXPECT_EQ(f.record.GetLightInfo(), LightInfo{});
    EXPECT_TRUE(f.record.GetKeyAssignments().empty());
}

TEST(ProfileSave, KeepsOtherTopLevelKeysAndReportsFailure) {
    Fixture<CBasicProfiledata> f;
    ASSERT_EQ(WriteJsonFile(f.profile(), Parse(R"({"Device": [{"LightInfo": {}}],
        "profilename": "Keep", "profileUUID": "id", "extra": [1]})")),
              0);
    // Loading gives the record a working section. The setter then marks it dirty, and a successful
    // Save clears the flag while keeping profilename, profileUUID and the unknown extra key.
    f.load();
    LightInfo info;
    info.Red = 200;
    f.record.SetLightInfo(info);
    EXPECT_TRUE(f.record.IsDirty());
    ASSERT_TRUE(f.record.Save());
    EXPECT_FALSE(f.record.IsDirty());
    const Json::Value file = readjsonFile(f.profile());
    EXPECT_EQ(file["profilename"].asString(), "Keep");
    EXPECT_EQ(file["extra"][0].asInt(), 1);
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Red"].asInt(), 200);

    // A path inside a folder that does not exist makes Save fail, and the record stays dirty so
    // the change is not reported as stored.
    f.record.SetProfileFile(f.tmp.file("no/folder/p.Json"));
    f.record.SetLightInfo(LightInfo{});
    EXPECT_FALSE(f.record.Save());
    EXPECT_TRUE(f.record.IsDirty());
}

TEST(ProfileSave, SettersOnANullDocumentWriteOnlyWhatWasSet) {
    Fixture<CKeyboardProfiledata> f;
    // No load happened, so the working document is null. The setter creates only
    // CustomLightMode.CustomLightModeGroupIndex, and Save writes that as the whole Device[0]
    // section, with nothing from the template.
    f.record.SetCustomColorGroup(2);
    ASSERT_TRUE(f.record.Save());
    const Json::Value section = readjsonFile(f.profile())["Device"][0];
    EXPECT_EQ(section.getMemberNames(), std::vector<std::string>{"CustomLightMode"});
    EXPECT_EQ(section["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 2);
}

TEST(LightRecords, DecodeWithFlagFoldingAndRoundTrip) {
    CBasicProfiledata record;
    // MultiColor 5 folds to 1, and Red 300 keeps its low byte (300 & 0xFF = 44). In LightList the
    // null entry becomes a default LightListEntry, while the object gets present 1 with
    // LEDMultiColor 5 and LEDDirection 2 both folded to 1.
    record.SetWorkingDocument(Parse(R"({"LightInfo": {"MultiColor": 5, "Red": 300, "Fx": 1},
        "LightList": [null, {"LEDMultiColor": 5, "LEDDirection": 2, "red": 4}]})"));
    const LightInfo info = record.GetLightInfo();
    EXPECT_EQ(info.MultiColor, 1);
    EXPECT_EQ(info.Red, 300 & 0xFF);
    EXPECT_EQ(info.Fx, 1);
    const auto& list = record.GetLightList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], LightListEntry{});
    EXPECT_EQ(list[1].present, 1);
    EXPECT_EQ(list[1].LEDMultiColor, 1);
    EXPECT_EQ(list[1].LEDDirection, 1);
    EXPECT_EQ(list[1].red, 4);

    // Every field is set, but SetLightInfo writes only 11 members and the three Unstored values
    // are not among them, so they read back as 0.
    LightInfo all{1, 2, 3, 1, 1, 6, 7, 8, {9, 10, 11}, 12, 13, 14};
    record.SetLightInfo(all);
    EXPECT_EQ(record.WorkingDocument()["LightInfo"].size(), 11u);
    LightInfo expected = all;
    expected.Unstored[0] = expected.Unstored[1] = expected.Unstored[2] = 0;
    EXPECT_EQ(record.GetLightInfo(), expected);

    AudioLightInfo audio{1, 2, 3, 4, 5, 6, 7, 1, 1};
    record.SetAudioLightInfo(audio);
    EXPECT_EQ(record.GetAudioLightInfo(), audio);
    // 7ColorFlags 4 is folded to SevenColorFlags 1.
    record.SetWorkingDocument(
        Parse(R"({"AudioLightInfo": {"7ColorFlags": 4, "ColorTypeFlags": 0}})"));
    EXPECT_EQ(record.GetAudioLightInfo().SevenColorFlags, 1);
}

TEST(LightRecords, LightListAbsentKeepsThePreviousList) {
    CBasicProfiledata record;
    record.SetWorkingDocument(Parse(R"({"LightList": [{}, {}]})"));
    ASSERT_EQ(record.GetLightList().size(), 2u);
    // A LightList that is not an array leaves the cached two-entry list from the earlier document
    // in place.
    record.SetWorkingDocument(Parse(R"({"LightList": "none"})"));
    EXPECT_EQ(record.GetLightList().size(), 2u);
}

TEST(LightEffect, ReadsTheSelectedCustomEffectBesideTheLightConfig) {
    TempFolder tmp;
    ASSERT_EQ(WriteJsonFile(tmp.file("brixel_light.config"),
                            Parse(R"({"LightInfo": [[{"Guid": "e0"}, {"Guid": "e1"}, {}]]})")),
              0);
    ASSERT_EQ(WriteJsonFile(tmp.file("e1.light"), Parse(R"({"LEDEffectList": [
        {"LEDMultiColor": 5, "LEDREGMode": 2, "Time": 1500, "Cyle": -1, "red": 9},
        {"LEDDirection": 3}]})")),
              0);
    // The config's LightInfo is a list of preset sets, each a list of entries with a Guid. With
    // preset set and offset as they start, SelectItem 1 picks the second entry, e1, whose steps
    // come from e1.light beside the config.
    CBasicProfiledata record;
    EXPECT_TRUE(record.GetLightEffect().empty());  // no light config yet
    record.SetLightConfigFile(tmp.file("brixel_light.config"));
    record.LoadLightConfig(tmp.file("brixel_light.config"));
    LightInfo info;
    info.SelectItem = 1;
    record.SetLightInfo(info);
    const auto steps = record.GetLightEffect();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].LEDMultiColor, 5);  // not folded to a flag
    EXPECT_EQ(steps[0].LEDREGMode, 2);
    EXPECT_EQ(steps[0].Time, 1500);
    EXPECT_EQ(steps[0].Cyle, -1);
    EXPECT_EQ(steps[1].LEDDirection, 3);
    // An entry without an effect file empties the list.
    info.SelectItem = 2;
    record.SetLightInfo(info);
    EXPECT_TRUE(record.GetLightEffect().empty());
}

TEST(KeyAssignments, DecodeEncodeAndCacheRules) {
    CBasicProfiledata record;
    // Assignment packs three bytes high to low. 7364610 is 0x706002, giving {0x70, 0x60, 0x02},
    // and 1048832 is 0x100100, giving {0x10, 0x01, 0x00}. A non-numeric Assignment decodes to an
    // empty action, and keyIndex is the array position.
    record.SetWorkingDocument(Parse(R"({"KeyList": [
        {"Assignment": 7364610, "DefaultAssignment": 1048832}, {"Assignment": "x"}]})"));
    auto list = record.GetKeyAssignments();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].keyIndex, 0);
    EXPECT_EQ(list[0].current, (KeyAction{0x70, 0x60, 0x02}));
    EXPECT_EQ(list[0].defaultAction, (KeyAction{0x10, 0x01, 0x00}));
    EXPECT_EQ(list[1].keyIndex, 1);
    EXPECT_EQ(list[1].current, KeyAction{});

    list[1].current = {0x20, 0x02, 0x04};
    list[1].defaultAction = {0x01, 0x01, 0x01};  // never written
    // Only Assignment is written back: {0x20, 0x02, 0x04} becomes 0x200204, entry 0 keeps its
    // value, and no DefaultAssignment key is added.
    record.SetKeyAssignments(list);
    const Json::Value& keys = record.WorkingDocument()["KeyList"];
    EXPECT_EQ(keys[0]["Assignment"].asInt(), 7364610);
    EXPECT_EQ(keys[1]["Assignment"].asInt(), 0x200204);
    EXPECT_FALSE(keys[1].isMember("DefaultAssignment"));

    // Unlike LightList, a document without KeyList empties the key list instead of keeping the
    // cache.
    record.SetWorkingDocument(Parse(R"({"LightInfo": {}})"));
    EXPECT_TRUE(record.GetKeyAssignments().empty());
}

TEST(KeyAssignments, OtherDocumentIsSeparate) {
    Fixture<CBasicProfiledata> f;
    ASSERT_EQ(WriteJsonFile(
                  f.tmp.file("other.Json"),
                  Parse(R"({"Device": [{"KeyList": [{"Assignment": 5}]}], "profilename": "o"})")),
              0);
    f.load();
    // The other document is loaded, edited and saved apart from the main one. SaveOther keeps its
    // profilename, and the main record still reports the template's key 1048832 as {0x10, 0x01,
    // 0}.
    f.record.LoadOtherProfileDocument(f.tmp.file("other.Json"));
    auto other = f.record.GetOtherKeyAssignments();
    ASSERT_EQ(other.size(), 1u);
    other[0].current = KeyAction::FromInt(6);
    f.record.SetOtherKeyAssignments(other);
    ASSERT_TRUE(f.record.SaveOther(f.tmp.file("other.Json")));
    const Json::Value file = readjsonFile(f.tmp.file("other.Json"));
    EXPECT_EQ(file["Device"][0]["KeyList"][0]["Assignment"].asInt(), 6);
    EXPECT_EQ(file["profilename"].asString(), "o");
    EXPECT_EQ(f.record.GetKeyAssignments()[0].current, (KeyAction{0x10, 0x01, 0}));
}

TEST(MouseRecord, DpiStagesMergeOverTheCache) {
    CMouseProfiledata record;
    std::vector<DpiStage> five(5);
    for (int i = 0; i < 5; ++i)
        five[i].StageDPIX = static_cast<std::uint16_t>(100 + i);
    // Five cached stages with DPIX 100 to 104. The document lists three, which overwrite stages 0
    // to 2, while stages 3 and 4 keep their cached values; 70000 keeps its low 16 bits, 4464.
    record.SetDpiStages(five);
    record.SetWorkingDocument(Parse(R"({"DPIStages": {"StageActive": 2, "StageDPIs": [
        {"StageDPIX": 1}, {"StageDPIX": 2}, {"StageDPIX": 70000, "StageColorR": 3}]}})"));
    const auto& stages = record.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[0].StageDPIX, 1);
    EXPECT_EQ(stages[2].StageDPIX, 70000 & 0xFFFF);
    EXPECT_EQ(stages[2].StageColorR, 3);
    EXPECT_EQ(stages[3].StageDPIX, 103);
    EXPECT_EQ(record.GetActiveDpiStage(), 2);
    // Absent: previous list, active index unchanged.
    record.SetWorkingDocument(Parse(R"({"DPIStages": 4})"));
    EXPECT_EQ(record.GetDpiStages().size(), 5u);
    EXPECT_EQ(record.GetActiveDpiStage(), 2);
    // The setter writes StageActive into DPIStages even though the document held a number there.
    record.SetActiveDpiStage(4);
    EXPECT_EQ(record.WorkingDocument()["DPIStages"]["StageActive"].asInt(), 4);
}

TEST(MouseRecord, SystemWordsPackAndUnpack) {
    CMouseProfiledata record;
    // Each word holds two 16-bit halves, low half first. 0x000A01F4 splits into DoubleClickTime
    // 500 (0x01F4) and MouseSpeed 10 (0x000A). The third word's low half is WheelScorlllinse 3 and
    // its high half is ReportStages.StageActive 3.
    record.SetMouseSystemSettings(0x000A01F4, 0x00010001, 0x00030003);
    const Json::Value& doc = record.WorkingDocument();
    EXPECT_EQ(doc["SystemStages"]["DoubleClickTime"].asInt(), 500);
    EXPECT_EQ(doc["SystemStages"]["MouseSpeed"].asInt(), 10);
    EXPECT_EQ(doc["SystemStages"]["ScorllPage"].asInt(), 1);
    EXPECT_EQ(doc["SystemStages"]["WheelScorlllinse"].asInt(), 3);
    EXPECT_EQ(doc["ReportStages"]["StageActive"].asInt(), 3);
    EXPECT_EQ(record.GetMouseSystemSettings(),
              (MouseSystemSettings{0x000A01F4, 0x00010001, 0x00030003}));
    // Absent members read as 0, so StageActive 2 alone packs to 0x00020000 and WheelScorlllinse 5
    // alone packs to 5.
    record.SetWorkingDocument(Parse(R"({"ReportStages": {"StageActive": 2}})"));
    EXPECT_EQ(record.GetMouseSystemSettings(), (MouseSystemSettings{0, 0, 0x00020000}));
    record.SetWorkingDocument(Parse(R"({"SystemStages": {"WheelScorlllinse": 5}})"));
    EXPECT_EQ(record.GetMouseSystemSettings(), (MouseSystemSettings{0, 0, 5}));
}

TEST(MouseRecord, CorrectEntries) {
    CMouseProfiledata record;
    // The non-object entry 3 becomes a default CorrectEntry. The object decodes to
    // CorrectPixThresh 2, CorrectMinSq 4, CorrectSelect 1 and the name, in that order, and a
    // document without CorrectInfo gives an empty list.
    record.SetWorkingDocument(Parse(R"({"CorrectInfo": [{"CorrectName": "a", "CorrectSelect": 1,
        "CorrectMinSq": 4, "CorrectPixThresh": 2}, 3]})"));
    const auto& list = record.GetCorrectEntries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (CorrectEntry{2, 4, 1, QStringLiteral("a")}));
    EXPECT_EQ(list[1], CorrectEntry{});
    record.SetWorkingDocument(Parse("{}"));
    EXPECT_TRUE(record.GetCorrectEntries().empty());
}

TEST(KeyboardRecord, SystemWordsAndCustomColours) {
    CKeyboardProfiledata record;
    // Same low-half-first packing: 0x00020014 is Repeat 20 and RepeatDelay 2, 0x00030001 is
    // Key6Flag 1 and PollingRate 3, and 0x00010000 is WFlag 0 and WinFlag 1.
    record.SetKeyboardSystemSettings(0x00020014, 0x00030001, 0x00010000);
    const Json::Value& system = record.WorkingDocument()["SystemStages"];
    EXPECT_EQ(system["Repeat"].asInt(), 20);
    EXPECT_EQ(system["RepeatDelay"].asInt(), 2);
    EXPECT_EQ(system["Key6Flag"].asInt(), 1);
    EXPECT_EQ(system["PollingRate"].asInt(), 3);
    EXPECT_EQ(system["WFlag"].asInt(), 0);
    EXPECT_EQ(system["WinFlag"].asInt(), 1);
    EXPECT_EQ(record.GetKeyboardSystemSettings(),
              (KeyboardSystemSettings{0x00020014, 0x00030001, 0x00010000}));

    // A missing group is written in as zeros.
    const auto colors = record.GetCustomKeyColors(3, 104);
    EXPECT_EQ(colors, std::vector<CustomKeyColor>(104));
    // Group 3 was filled with 104 zero entries, so LightColorInfo grew to four slots and the
    // groups before it stay null.
    const Json::Value& groups = record.WorkingDocument()["CustomLightMode"]["LightColorInfo"];
    ASSERT_EQ(groups[3].size(), 104u);
    EXPECT_EQ(groups[3][103]["Alpha"].asInt(), 0);
    EXPECT_TRUE(groups[0].isNull());

    std::vector<CustomKeyColor> two = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    record.SetCustomKeyColors(1, two);
    auto back = record.GetCustomKeyColors(1, 3);  // key 2 is missing
    EXPECT_EQ(back[0], two[0]);
    EXPECT_EQ(back[1], two[1]);
    EXPECT_EQ(back[2], CustomKeyColor{});
    // The read padded group 1 to the requested three entries and wrote the padding back.
    EXPECT_EQ(record.WorkingDocument()["CustomLightMode"]["LightColorInfo"][1].size(), 3u);

    // Out-of-range groups never grow the document.
    EXPECT_TRUE(record.GetCustomKeyColors(1 << 30, 170).empty());
    EXPECT_TRUE(record.GetCustomKeyColors(-1, 170).empty());
    // Still four groups after the reads for 1 << 30 and -1.
    EXPECT_EQ(record.WorkingDocument()["CustomLightMode"]["LightColorInfo"].size(), 4u);

    EXPECT_EQ(record.GetCustomColorGroup(), 0);
    record.SetCustomColorGroup(3);
    EXPECT_EQ(record.GetCustomColorGroup(), 3);
}

TEST(HeadsetRecord, EqTypesAreNormalised) {
    CRe6533Profiledata record;
    const EqBands preset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
    // Types 0, 20 and -4 all read the bands stored for type 1. Type 13 is the custom mode: it
    // reads empty and its setter leaves the document untouched.
    record.SetEqBands(1, preset1);
    EXPECT_EQ(record.GetEqBands(0), preset1);
    EXPECT_EQ(record.GetEqBands(20), preset1);
    EXPECT_EQ(record.GetEqBands(-4), preset1);
    const Json::Value before = record.WorkingDocument();
    EXPECT_TRUE(record.GetEqBands(13).empty());
    record.SetEqBands(13, preset1);
    EXPECT_EQ(record.WorkingDocument(), before);  // custom mode writes nothing

    // A missing preset is written in as zeros.
    EXPECT_EQ(record.GetEqBands(7), EqBands(10, 0));
    EXPECT_EQ(record.WorkingDocument()["EQHzValueInfo"][7].size(), 10u);
}

TEST(HeadsetRecord, CustomPresetsAndSettings) {
    CRe6533Profiledata record;
    // An absent custom preset is written in as ten zero bands, each an object with a value member.
    // Index 100000 returns zeros without growing CustomEQHzValueInfo past three slots.
    EXPECT_EQ(record.GetCustomEqBands(2), EqBands(10, 0));
    EXPECT_EQ(record.WorkingDocument()["CustomEQHzValueInfo"][2][9]["value"].asInt(), 0);
    const EqBands bands = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    record.SetCustomEqBands(0, bands);
    EXPECT_EQ(record.GetCustomEqBands(0), bands);
    EXPECT_EQ(record.GetCustomEqBands(100000), EqBands(10, 0));
    EXPECT_EQ(record.WorkingDocument()["CustomEQHzValueInfo"].size(), 3u);

    record.SetCustomEqNames({QStringLiteral("Bass"), QStringLiteral("Vocal 人声")});
    EXPECT_EQ(record.GetCustomEqNames(),
              (std::vector<QString>{QStringLiteral("Bass"), QStringLiteral("Vocal 人声")}));
    // Clearing the names still leaves CustomEQNameInfo as an array.
    record.SetCustomEqNames({});
    EXPECT_TRUE(record.GetCustomEqNames().empty());
    EXPECT_TRUE(record.WorkingDocument()["CustomEQNameInfo"].isArray());

    // The fourth value, 4, is the one stored as SystemSetStages.CustomEqSeletIndex.
    HeadsetSystemSettings s{1, 2, 13, 4, 1, 80, 0, 55};
    record.SetHeadsetSettings(s);
    EXPECT_EQ(record.GetHeadsetSettings(), s);
    EXPECT_EQ(record.WorkingDocument()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 4);
}

TEST(WrongShapes, GiveDefaultsWithoutThrowing) {
    CMouseProfiledata mouse;
    CKeyboardProfiledata keyboard;
    CRe6533Profiledata headset;
    // The same wrong_shapes section goes to all three record kinds. Each getter must return its
    // default, or the usable part, without throwing.
    const Json::Value file = readjsonFile(testsupport::FixturePath("profiles/wrong_shapes.Json"));
    const Json::Value& section = file["Device"][0];
    ASSERT_TRUE(section.isObject());
    mouse.SetWorkingDocument(section);
    keyboard.SetWorkingDocument(section);
    headset.SetWorkingDocument(section);

    EXPECT_EQ(mouse.GetLightInfo(), LightInfo{});
    EXPECT_EQ(mouse.GetAudioLightInfo(), AudioLightInfo{});
    EXPECT_TRUE(mouse.GetKeyAssignments().empty());
    EXPECT_TRUE(mouse.GetCorrectEntries().empty());
    const auto& lights = mouse.GetLightList();
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[0].present, 0);
    EXPECT_EQ(lights[2].red, 0);  // "255" is text, not a number
    EXPECT_EQ(lights[2].LEDMultiColor, 1);
    const auto& stages = mouse.GetDpiStages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1].StageDPIX, 0);
    EXPECT_EQ(mouse.GetActiveDpiStage(), 0);
    EXPECT_EQ(mouse.GetMouseSystemSettings(), (MouseSystemSettings{0x000A0000, 0, 0}));
    EXPECT_EQ(keyboard.GetKeyboardSystemSettings().word1, 1u);
    EXPECT_EQ(keyboard.GetCustomColorGroup(), 0);
    EXPECT_EQ(keyboard.GetCustomKeyColors(0, 4), std::vector<CustomKeyColor>(4));
    EXPECT_EQ(headset.GetHeadsetSettings().EqType, 0);
    EXPECT_EQ(headset.GetHeadsetSettings().MicInValue, 80);
    EXPECT_EQ(headset.GetEqBands(2), (EqBands{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(headset.GetCustomEqBands(0), EqBands(10, 0));
    EXPECT_EQ(headset.GetCustomEqNames(),
              (std::vector<QString>{QString(), QString(), QStringLiteral("ok")}));

    // Setters repair the shapes they write into.
    mouse.SetLightInfo(LightInfo{});
    mouse.SetKeyAssignments({KeyAssignmentEntry{}});
    mouse.SetMouseSystemSettings(1, 2, 3);
    EXPECT_TRUE(mouse.WorkingDocument()["LightInfo"].isObject());
    EXPECT_EQ(mouse.WorkingDocument()["KeyList"].size(), 1u);
    EXPECT_EQ(mouse.GetMouseSystemSettings(), (MouseSystemSettings{1, 2, 3}));
}

// Each event maps to {delay low byte, delay high byte, Type with 0x80 for a press, button}, so
// Delay "300" (0x012C) with down and Type 10 gives {0x2C, 0x01, 0x8A, 4}. Delay is limited to
// 0..65535, Button keeps its low byte (300 gives 44), a textual Type counts as 0, and a non-object
// gives all zeros.
TEST(MacroEventRecords, ConvertEvents) {
    const struct {
        const char* event;
        MacroEventRecord record;
    } cases[] = {
        {R"({"Action": "down", "Button": 4, "Delay": "300", "Type": 10})", {0x2C, 0x01, 0x8A, 4}},
        {R"({"Action": "up", "Button": 1, "Delay": 12, "Type": 1})", {12, 0, 1, 1}},
        // "DOWN" is a press, as the shoot panel shows it.
        {R"({"Action": "DOWN", "Button": 2, "Delay": "007", "Type": 9})", {7, 0, 0x89, 2}},
        {R"({"Action": "down", "Button": 300, "Delay": "70000", "Type": 5})",
         {0xFF, 0xFF, 0x85, 44}},
        {R"({"Action": "down", "Delay": "-4", "Type": "1"})", {0, 0, 0x80, 0}},
        {R"("not an event")", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToMacroEventRecord(Parse(c.event)), c.record) << c.event;
}

TEST(LightEffect, UserPresetNIsTheEffectIndexPastTheBuiltInsInTheDevicesOwnSet) {
    // The same file the preset lists read: one list of user presets per
    // preset set. Set 1 holds this device's; its built-in effects are 12.
    TempFolder tmp;
    // Set 0 holds set0 and set 1 holds a and b. With set 1 and offset 12, SelectItem 12 and 13
    // pick a and b, 14 points past the set, and 0 and 11 fall below the offset.
    ASSERT_EQ(WriteJsonFile(tmp.file("brixel_light.config"),
                            Parse(R"({"LightInfo": [[{"Guid": "set0"}], [{"Guid": "a"},
                                {"Guid": "b"}], [], []]})")),
              0);
    for (const char* name : {"set0", "a", "b"}) {
        Json::Value effect;
        // Each effect's single step stores the first letter of its name in red, so the result
        // shows which file was read.
        effect["LEDEffectList"][0]["red"] = name[0];
        ASSERT_EQ(WriteJsonFile(tmp.file(QString::fromLatin1(name) + ".light"), effect), 0);
    }
    CBasicProfiledata record;
    record.SetLightConfigFile(tmp.file("brixel_light.config"));
    record.LoadLightConfig(tmp.file("brixel_light.config"));
    record.SetPresetSetIndex(1);
    record.SetLightEffectOffset(12);
    const std::pair<int, int> cases[] = {{12, 'a'}, {13, 'b'}, {14, -1}, {0, -1}, {11, -1}};
    for (const auto& [select, red] : cases) {
        LightInfo info;
        info.SelectItem = static_cast<std::uint8_t>(select);
        record.SetLightInfo(info);
        const auto steps = record.GetLightEffect();
        if (red < 0) {
            EXPECT_TRUE(steps.empty()) << select;  // a built-in or no such preset
        } else {
            ASSERT_EQ(steps.size(), 1u) << select;
            EXPECT_EQ(steps[0].red, red) << select;
        }
    }
}
