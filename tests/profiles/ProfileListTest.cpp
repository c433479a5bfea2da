/*
 * Exercises ProfileList against real files in a temporary folder. These are a list file holding
 * names, identifiers and the selection, one JSON file per profile named by a time-based
 * identifier, and a template that new and reset profiles are built from. Each test checks both the
 * in-memory state and the files after add, copy, import, export, delete, rename or reset. Refused
 * or failed operations must leave the user folder byte-for-byte unchanged, compared with Snapshot.
 * The fixture freezes the identifier clock, so identifiers made in the same millisecond are
 * exercised. Import rules, device-kind detection and tab visibility are tested as free functions.
 */
#include "ProfileTestSupport.h"
#include "ReadOnlyFolder.h"
#include "platform/Debug.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileImport.h"
#include "profiles/ProfileList.h"
#include "profiles/TimeUuid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <map>
#include <set>

using namespace profiles;
using profiletest::ReadAll;
using profiletest::TempFolder;
using profiletest::WriteAll;

namespace {

constexpr ProfileStatus kDone = ProfileStatus::kDone;

// Turns string literals into Json values for templates and list edits.
Json::Value Parse(const char* text) {
    return ParseJsonText(std::string(text));
}

// Every file below a folder with its bytes, to show that nothing changed.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
    // Keyed by full path, so comparing two snapshots also catches files that were added or
    // removed, not only changed bytes.
    std::map<QString, QByteArray> files;
    // QDir::Hidden includes dot files, so hidden temporary files left in the folder also break
    // equality.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadAll(path);
    }
    return files;
}

// A device folder with a small mouse template and a clock that stands
// still, so every new identifier falls into the same millisecond.
class ProfileListTest : public ::testing::Test {
protected:
    // Order matters: the clock is fixed before InitProfileList so the first identifier is
    // predictable. The template and the user folder exist before initialisation builds Profile1
    // from them.
    void SetUp() override {
        // Every identifier made while this clock is set formats to the same text, so keeping files
        // apart cannot rely on the clock.
        SetUuidClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
        ASSERT_EQ(WriteJsonFile(tmp.file("template.Json"),
                                Parse(R"({"Device": [{"LightInfo": {"Red": 1}, "DPIStages": {},
                                    "CustomEQNameInfo": [], "CustomEQHzValueInfo": []}],
                                    "profilename": "t", "profileUUID": "t"})")),
                  0);
        // Device type 2 is used throughout; the reset test switches to 7 to check the EQ sections.
        list.SetDeviceType(2);
        list.SetProfileFolders(tmp.path() + "user", tmp.file("template.Json"));
        QDir().mkpath(tmp.file("user"));
        ASSERT_TRUE(list.InitProfileList());
    }
    // Clears the injected clock so tests outside this fixture do not see a frozen one.
    void TearDown() override { SetUuidClock({}); }

    Json::Value ListFile() const { return readjsonFile(list.ListFilePath()); }
    Json::Value SelectedFile() const { return readjsonFile(list.GetCurrentProfilePath()); }
    // RenameProfile acts on the selected profile, so the index is selected first.
    void Rename(int index, const char* name) {
        ASSERT_TRUE(list.SelectProfile(index));
        ASSERT_EQ(list.RenameProfile(QString::fromUtf8(name)), ProfileList::kRenameDone);
    }
    // A profile of the device's kind to import, written as `fileName`.
    QString ImportFile(const QString& fileName, const char* text = nullptr) {
        const QString path = tmp.file(fileName);
        EXPECT_TRUE(WriteAll(
            path, text ? QByteArray(text) : QByteArray(R"({"profilename": "x", "profileUUID": "y",
                                              "Device": [{"LightInfo": {"Red": 5},
                                              "DPIStages": {}}]})")));
        return path;
    }
    // Writes raw text so tests can present malformed or foreign list contents.
    void WriteList(const char* text) { ASSERT_TRUE(WriteAll(list.ListFilePath(), text)); }

    TempFolder tmp;
    ProfileList list;
};

}  // namespace

// The millisecond field is zero-padded to three digits: 42 becomes 042.
TEST(TimeUuid, FormatsWithMilliseconds) {
    EXPECT_EQ(FormatTimeUuid(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42))),
              QStringLiteral("2024_03_05_14_07_09_042"));
}

// With an empty user folder, initialisation makes one profile named Profile1 and selects it. The
// entry has islink 0 and an empty link name. The profile file gets the frozen identifier and keeps
// the template's Red value of 1.
TEST_F(ProfileListTest, FirstStartMakesProfile1FromTheTemplate) {
    EXPECT_EQ(list.Names(), std::vector<QString>{"Profile1"});
    EXPECT_EQ(list.GetSelectedProfile(), 0);
    EXPECT_EQ(list.GetCurrentProfileUUID(), QStringLiteral("2024_03_05_14_07_09_042"));
    const Json::Value file = ListFile();
    EXPECT_EQ(file["profileselect"].asInt(), 0);
    const Json::Value& entry = file["profilelist"][0];
    EXPECT_EQ(entry["profilename"].asString(), "Profile1");
    EXPECT_EQ(entry["profileislink"].asInt(), 0);
    EXPECT_EQ(entry["profilelinkmame"].asString(), "");
    const Json::Value profile = SelectedFile();
    EXPECT_EQ(profile["profilename"].asString(), "Profile1");
    EXPECT_EQ(profile["profileUUID"].asString(), "2024_03_05_14_07_09_042");
    EXPECT_EQ(profile["Device"][0]["LightInfo"]["Red"].asInt(), 1);
}

// A second ProfileList on the same folder must read names, selection and identifier back from the
// files alone.
TEST_F(ProfileListTest, RestartKeepsListAndSelection) {
    ASSERT_EQ(list.AddProfile(), kDone);
    ASSERT_TRUE(list.SelectProfile(0));
    ProfileList again;
    again.SetProfileFolders(list.GetUserFolder(), tmp.file("template.Json"));
    ASSERT_TRUE(again.InitProfileList());
    EXPECT_EQ(again.Names(), list.Names());
    EXPECT_EQ(again.GetSelectedProfile(), 0);
    EXPECT_EQ(again.GetCurrentProfileUUID(), list.GetCurrentProfileUUID());
}

// Unparsable list text is kept beside the list with a .broken suffix, and a fresh list holding
// only Profile1 replaces it.
TEST_F(ProfileListTest, UnreadableListIsKeptAndReplaced) {
    WriteList("{ broken");
    ASSERT_TRUE(list.InitProfileList());
    EXPECT_EQ(ReadAll(list.ListFilePath() + ".broken"), QByteArray("{ broken"));
    EXPECT_EQ(list.Names(), std::vector<QString>{"Profile1"});
}

// Each value is negative, past the end, a string or null. For each one the file is rewritten and
// reinitialised, and selection 0 is expected both in memory and written back to the file.
TEST_F(ProfileListTest, SelectionOutsideTheListSelectsTheFirstProfile) {
    ASSERT_EQ(list.AddProfile(), kDone);
    const QString first = list.GetProfilePathAt(0);
    for (const char* select : {"-1", "2", "99", "\"1\"", "null"}) {
        Json::Value file = ListFile();
        file["profileselect"] = Parse(select);
        ASSERT_EQ(WriteJsonFile(list.ListFilePath(), file), 0);
        ASSERT_TRUE(list.InitProfileList()) << select;
        EXPECT_EQ(list.GetSelectedProfile(), 0) << select;
        EXPECT_EQ(list.GetCurrentProfilePath(), first) << select;
        EXPECT_EQ(ListFile()["profileselect"].asInt(), 0) << select;
    }
}

// New default names are compared with existing names ignoring case. After the first add the list
// holds Profile1 and profile2. Renaming to other-case variants of the same names must not change
// that, so the third add gives profile3.
TEST_F(ProfileListTest, AddNamesCaseInsensitivelyAndNeverSharesAFile) {
    ASSERT_EQ(list.AddProfile(), kDone);  // profile1 (Profile1 is taken)
    EXPECT_EQ(list.Names().back(), QStringLiteral("profile2"));
    Rename(0, "profile1");
    Rename(1, "Profile2");
    ASSERT_EQ(list.AddProfile(), kDone);
    EXPECT_EQ(list.Names().back(), QStringLiteral("profile3"));
    // Same millisecond, still three distinct files.
    std::set<QString> paths;
    // The frozen clock gives each add the same identifier text, so three distinct existing paths
    // show the list keeps files apart by other means.
    for (int i = 0; i < list.GetProfileCount(); ++i)
        paths.insert(list.GetProfilePathAt(i));
    EXPECT_EQ(paths.size(), 3u);
    for (const QString& p : paths)
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
}

// AddProfile selects the new entry and persists profileselect immediately.
TEST_F(ProfileListTest, AddedProfileBecomesTheSelectedOne) {
    ASSERT_EQ(list.AddProfile(), kDone);
    EXPECT_EQ(list.GetSelectedProfile(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
    EXPECT_EQ(list.GetCurrentProfilePath(), list.GetProfilePathAt(1));
    EXPECT_EQ(SelectedFile()["profilename"].asString(), "profile2");
}

// The fifty-profile limit applies to AddProfile only; CopyProfile can still take the count to 51.
TEST_F(ProfileListTest, AddStopsAtFiftyCopyDoesNot) {
    while (list.Names().size() < 50)
        ASSERT_EQ(list.AddProfile(), kDone);
    EXPECT_EQ(list.AddProfile(), ProfileStatus::kLimitReached);
    EXPECT_EQ(list.GetProfileCount(), 50);
    ASSERT_EQ(list.CopyProfile(), kDone);
    EXPECT_EQ(list.GetProfileCount(), 51);
}

// Copies leave the selection on the source (profileselect stays 0), so both copies are of
// Profile1. The second copy finds "Profile1 copy" taken and gets another " copy", giving "Profile1
// copy copy". Content such as Red 77 is carried over.
TEST_F(ProfileListTest, CopyAppendsCopySuffixesAndCopiesTheContent) {
    Json::Value profile = SelectedFile();
    profile["Device"][0]["LightInfo"]["Red"] = 77;
    ASSERT_EQ(WriteJsonFile(list.GetCurrentProfilePath(), profile), 0);
    ASSERT_EQ(list.CopyProfile(), kDone);
    ASSERT_EQ(list.CopyProfile(), kDone);
    EXPECT_EQ(list.Names(),
              (std::vector<QString>{"Profile1", "Profile1 copy", "Profile1 copy copy"}));
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    const Json::Value copy = readjsonFile(list.GetProfilePathAt(2));
    EXPECT_EQ(copy["Device"][0]["LightInfo"]["Red"].asInt(), 77);
    EXPECT_EQ(copy["profilename"].asString(), "Profile1 copy copy");
    // The copy's profileUUID is rewritten to equal its own file's base name.
    EXPECT_EQ(copy["profileUUID"].asString(),
              QFileInfo(list.GetProfilePathAt(2)).completeBaseName().toStdString());
}

// Three unreadable states are tested: the file removed (the empty string case), non-JSON text, and
// a JSON array instead of an object. Each must give kSourceUnreadable and create no files.
TEST_F(ProfileListTest, CopyOfAnUnreadableProfileChangesNothing) {
    for (const char* content : {"", "not json", "[1, 2]"}) {
        if (*content) {
            ASSERT_TRUE(WriteAll(list.GetCurrentProfilePath(), content));
        } else {
            ASSERT_TRUE(QFile::remove(list.GetCurrentProfilePath()));
        }
        const auto before = Snapshot(tmp.path());
        EXPECT_EQ(list.CopyProfile(), ProfileStatus::kSourceUnreadable) << content;
        EXPECT_EQ(Snapshot(tmp.path()), before) << content;
        EXPECT_EQ(list.Names().size(), 1u);
    }
}

// Imports are named after the file, and a taken name gets a numbered suffix appended. The second
// import finds Gaming taken and becomes Gaming(1); the third finds both taken and becomes
// Gaming(1)(2). Import does not change the selection.
TEST_F(ProfileListTest, ImportNamesAfterTheFileWithAccumulatingSuffixes) {
    const QString gaming = ImportFile("Gaming.json");
    ASSERT_EQ(list.ImportProfile(gaming), kDone);
    ASSERT_EQ(list.ImportProfile(gaming), kDone);
    EXPECT_EQ(list.Names().back(), QStringLiteral("Gaming(1)"));
    ASSERT_EQ(list.ImportProfile(gaming), kDone);
    EXPECT_EQ(list.Names().back(), QStringLiteral("Gaming(1)(2)"));
    const Json::Value imported = readjsonFile(list.GetProfilePathAt(3));
    EXPECT_EQ(imported["profilename"].asString(), "Gaming(1)(2)");
    EXPECT_EQ(imported["Device"][0]["LightInfo"]["Red"].asInt(), 5);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    // The name is the trimmed file name without its last extension.
    ASSERT_EQ(list.ImportProfile(ImportFile("  my.set .json")), kDone);
    // From "  my.set .json" the last extension is dropped, leaving "  my.set ", and trimming
    // removes the spaces on both sides.
    EXPECT_EQ(list.Names().back(), QStringLiteral("my.set"));
}

TEST_F(ProfileListTest, HostileImportsAreRefusedAndChangeNothing) {
    // One character past kMaxProfileNameLength, to hit the length rule for names taken from the
    // file.
    const QString longName = QString(kMaxProfileNameLength + 1, QLatin1Char('n'));
    const std::string longText(500, 'x');
    // A 500-character inner profilename is refused as not a profile, whereas a long file name
    // counts as a bad name. The inner name is validated even though the stored name comes from the
    // file.
    const std::string withLongName = R"({"profilename": ")" + longText +
                                     R"(", "profileUUID": "y", "Device": [{"DPIStages": {}}]})";
    struct Case {
        const char* what;
        QString fileName;
        QByteArray content;
        ProfileStatus expected;
    };
    // Parse failures give kImportUnreadable. Shape failures give kImportNotAProfile: a missing or
    // non-text identity, or a missing or non-object Device[0]. Sections of another device kind, or
    // of two kinds at once, give kImportWrongDevice. Problems with the file name give
    // kImportBadName.
    const std::vector<Case> cases = {
        {"not JSON", "a.json", "garbage", ProfileStatus::kImportUnreadable},
        {"empty", "a.json", "", ProfileStatus::kImportUnreadable},
        {"JSON array", "a.json", "[1]", ProfileStatus::kImportNotAProfile},
        {"no profileUUID", "a.json", R"({"profilename": "x", "Device": [{"DPIStages": {}}]})",
         ProfileStatus::kImportNotAProfile},
        {"no profilename", "a.json", R"({"profileUUID": "y", "Device": [{"DPIStages": {}}]})",
         ProfileStatus::kImportNotAProfile},
        {"identity not text", "a.json",
         R"({"profilename": 1, "profileUUID": "y", "Device": [{"DPIStages": {}}]})",
         ProfileStatus::kImportNotAProfile},
        {"no device section", "a.json", R"({"profilename": "x", "profileUUID": "y"})",
         ProfileStatus::kImportNotAProfile},
        {"device section not an object", "a.json",
         R"({"profilename": "x", "profileUUID": "y", "Device": [7]})",
         ProfileStatus::kImportNotAProfile},
        {"keyboard profile", "a.json",
         R"({"profilename": "x", "profileUUID": "y", "Device": [{"CustomLightMode": {}}]})",
         ProfileStatus::kImportWrongDevice},
        {"mousepad profile", "a.json",
         R"({"profilename": "x", "profileUUID": "y", "Device": [{"LightInfo": {}}]})",
         ProfileStatus::kImportWrongDevice},
        {"two kinds at once", "a.json",
         R"({"profilename": "x", "profileUUID": "y",
             "Device": [{"DPIStages": {}, "SystemSetStages": {}}]})",
         ProfileStatus::kImportWrongDevice},
        {"name with &", "a&b.json", QByteArray(), ProfileStatus::kImportBadName},
        {"blank name", "   .json", QByteArray(), ProfileStatus::kImportBadName},
        {"name too long", longName + ".json", QByteArray(), ProfileStatus::kImportBadName},
        {"inner name of 500 characters", "a.json", QByteArray::fromStdString(withLongName),
         ProfileStatus::kImportNotAProfile},
        {"inner name with &", "a.json",
         R"({"profilename": "a&b", "profileUUID": "y", "Device": [{"DPIStages": {}}]})",
         ProfileStatus::kImportNotAProfile},
    };
    QDir().mkpath(tmp.file("in"));
    const auto before = Snapshot(list.GetUserFolder());
    for (const Case& c : cases) {
        const QString path = tmp.file("in/" + c.fileName);
        // Null content means a copy of the valid default body, so only the file name can make
        // these cases fail; good.json is written to the temporary root, outside the user folder.
        ASSERT_TRUE(
            WriteAll(path, c.content.isNull() ? ReadAll(ImportFile("good.json")) : c.content))
            << c.what;
        EXPECT_EQ(list.ImportProfile(path), c.expected) << c.what;
        EXPECT_EQ(Snapshot(list.GetUserFolder()), before) << c.what;
        // Each case file is removed so the next case starts from the same input folder.
        QFile::remove(path);
    }
    // A file over the size limit is refused before it is read (sparse: no
    // disk space used).
    QFile big(tmp.file("in/big.json"));
    // Resizing a fresh file extends it without writing data; 100 MiB is above the import size
    // limit.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(100 * 1024 * 1024));
    big.close();
    EXPECT_EQ(list.ImportProfile(big.fileName()), ProfileStatus::kImportTooLarge);
    // A missing path and a directory both count as unreadable rather than as not a profile.
    EXPECT_EQ(list.ImportProfile(tmp.file("in/missing.json")), ProfileStatus::kImportUnreadable);
    EXPECT_EQ(list.ImportProfile(tmp.file("in")), ProfileStatus::kImportUnreadable);
    EXPECT_EQ(Snapshot(list.GetUserFolder()), before);
    EXPECT_EQ(list.Names().size(), 1u);
}

// The profileUUID inside the imported file contains parent-directory parts. The stored profile
// must still sit in the user folder with a replaced identifier, and no file may appear at the
// place those parts name.
TEST_F(ProfileListTest, ImportedIdentifierIsNeverUsedAsAPath) {
    const QString path = ImportFile("Evil.json", R"({"profilename": "x",
        "profileUUID": "../../escaped", "Device": [{"DPIStages": {}}]})");
    ASSERT_EQ(list.ImportProfile(path), kDone);
    const QString stored = list.GetProfilePathAt(1);
    EXPECT_EQ(QFileInfo(stored).absolutePath(), QFileInfo(list.GetUserFolder()).absolutePath());
    EXPECT_NE(readjsonFile(stored)["profileUUID"].asString(), "../../escaped");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("escaped.Json")));
}

// DeviceSectionFamily classifies a Device section by which known keys it contains; a section with
// only KeyList, or a non-object, gives 0. DeviceFamily maps device types to families, e.g. types 6
// and 2 both give family 2.
TEST(ProfileImportRules, DeviceKindsOfSectionsAndTypes) {
    EXPECT_EQ(DeviceSectionFamily(Parse(R"({"DPIStages": {}, "KeyList": []})")), 2);
    EXPECT_EQ(DeviceSectionFamily(Parse(R"({"AudioLightInfo": {}})")), 1);
    EXPECT_EQ(DeviceSectionFamily(Parse(R"({"EQHzValueInfo": []})")), 7);
    EXPECT_EQ(DeviceSectionFamily(Parse(R"({"LightList": []})")), 3);
    EXPECT_EQ(DeviceSectionFamily(Parse(R"({"KeyList": []})")), 0);
    EXPECT_EQ(DeviceSectionFamily(Parse("[]")), 0);
    EXPECT_EQ(DeviceFamily(6), 2);
    EXPECT_EQ(DeviceFamily(9), 1);
    EXPECT_EQ(DeviceFamily(3), 3);
    // The shipped templates are each of their own kind.
    const std::pair<const char*, int> templates[] = {
        {"mouse.Json", 2}, {"keyboard.Json", 1}, {"MousePad.Json", 3}, {"HD.Json", 7}};
    // The shipped templates must each classify as the family listed with them, read from the
    // folder ProfileTestSupport provides.
    for (const auto& [file, family] : templates) {
        const Json::Value t = readjsonFile(profiletest::TemplateFolder() + file);
        EXPECT_EQ(DeviceSectionFamily(t["Device"][0]), family) << file;
    }
}

// An empty target path gives kNothingToDo; otherwise the written file must equal the selected
// profile's JSON.
TEST_F(ProfileListTest, ExportWritesTheSelectedProfile) {
    EXPECT_EQ(list.ExportProfile(QString()), ProfileStatus::kNothingToDo);
    ASSERT_EQ(list.ExportProfile(tmp.file("out.json")), kDone);
    EXPECT_EQ(readjsonFile(tmp.file("out.json")), SelectedFile());
}

// Export must parse its source before it opens the target. A corrupt or missing source leaves the
// existing "keep" bytes untouched.
TEST_F(ProfileListTest, ExportOfAnUnreadableProfileLeavesTheTargetAlone) {
    ASSERT_TRUE(WriteAll(tmp.file("out.json"), "keep"));
    ASSERT_TRUE(WriteAll(list.GetCurrentProfilePath(), "not json"));
    EXPECT_EQ(list.ExportProfile(tmp.file("out.json")), ProfileStatus::kSourceUnreadable);
    EXPECT_EQ(ReadAll(tmp.file("out.json")), QByteArray("keep"));
    ASSERT_TRUE(QFile::remove(list.GetCurrentProfilePath()));
    EXPECT_EQ(list.ExportProfile(tmp.file("out.json")), ProfileStatus::kSourceUnreadable);
    EXPECT_EQ(ReadAll(tmp.file("out.json")), QByteArray("keep"));
}

// Deleting the only profile is refused with kNothingToDo. Deleting the selected first of three
// removes its file, and the next entry takes index 0 and the selection. Deleting index 1 of the
// remaining two moves the selection back to 0.
TEST_F(ProfileListTest, DeleteRules) {
    EXPECT_EQ(list.DeleteProfile(), ProfileStatus::kNothingToDo);  // never the last one
    EXPECT_EQ(list.GetProfileCount(), 1);
    ASSERT_EQ(list.AddProfile(), kDone);
    ASSERT_EQ(list.AddProfile(), kDone);
    ASSERT_TRUE(list.SelectProfile(0));
    const QString first = list.GetProfilePathAt(0);
    const QString second = list.GetProfilePathAt(1);
    ASSERT_EQ(list.DeleteProfile(), kDone);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(list.GetSelectedProfile(), 0);
    EXPECT_EQ(list.GetCurrentProfilePath(), second);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    EXPECT_EQ(list.Names(), (std::vector<QString>{"profile2", "profile3"}));
    ASSERT_TRUE(list.SelectProfile(1));
    ASSERT_EQ(list.DeleteProfile(), kDone);
    EXPECT_EQ(list.GetSelectedProfile(), 0);
}

// Rename refuses names that are blank after trimming, contain an ampersand, are held by another
// profile in any case, or are over the length limit. A profile may take its own name in another
// case. Non-ASCII names are written as UTF-8 to both the list and the profile file.
TEST_F(ProfileListTest, RenameCodes) {
    ASSERT_EQ(list.AddProfile(), kDone);
    ASSERT_TRUE(list.SelectProfile(0));
    EXPECT_EQ(list.RenameProfile(" "), ProfileList::kRenameBlank);
    EXPECT_EQ(list.RenameProfile("a&b"), ProfileList::kRenameAmpersand);
    EXPECT_EQ(list.RenameProfile("PROFILE2"), ProfileList::kRenameNameInUse);
    EXPECT_EQ(list.RenameProfile(QString(kMaxProfileNameLength + 1, QLatin1Char('n'))),
              ProfileList::kRenameTooLong);
    EXPECT_EQ(list.RenameProfile("profile1"), ProfileList::kRenameDone);  // own name, other case
    EXPECT_EQ(list.RenameProfile(QStringLiteral("游戏")), ProfileList::kRenameDone);
    EXPECT_EQ(list.Names()[0], QStringLiteral("游戏"));
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), "游戏");
    EXPECT_EQ(QString::fromStdString(SelectedFile()["profilename"].asString()),
              QStringLiteral("游戏"));
}

// ResetProfile restores the template's content but keeps the profile's name and identifier. Only
// with device type 7 do both custom EQ sections survive the reset. SetDeviceType changes just the
// type, so the same profile is edited and reset twice.
TEST_F(ProfileListTest, ResetRestoresTheTemplateAndTheHeadsetKeepsItsEq) {
    for (int type : {2, 7}) {
        list.SetDeviceType(type);
        Json::Value profile = SelectedFile();
        Json::Value& section = profile["Device"][0];
        section["LightInfo"]["Red"] = 99;
        section["CustomEQNameInfo"][0]["Name"] = "Mine";
        section["CustomEQHzValueInfo"][0][0]["value"] = 6;
        ASSERT_EQ(WriteJsonFile(list.GetCurrentProfilePath(), profile), 0);
        ASSERT_EQ(list.ResetProfile(), kDone);
        const Json::Value reset = SelectedFile();
        EXPECT_EQ(reset["Device"][0]["LightInfo"]["Red"].asInt(), 1) << type;
        EXPECT_EQ(reset["profilename"].asString(), "Profile1");
        EXPECT_EQ(QString::fromStdString(reset["profileUUID"].asString()),
                  list.GetCurrentProfileUUID());
        // The template's CustomEQNameInfo is empty, so a size of 1 means the edited entry was
        // carried over.
        const bool kept = reset["Device"][0]["CustomEQNameInfo"].size() == 1;
        EXPECT_EQ(kept, type == 7) << type;
        if (type == 7) {
            EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"][0][0]["value"].asInt(), 6);
        }
    }
    // Without a usable template the profile is not wiped.
    const QByteArray before = ReadAll(list.GetCurrentProfilePath());
    // A missing template, an object without Device and an empty Device array must each give
    // kNoTemplate. The current profile must stay byte-identical.
    for (const char* templ : {"", "{}", R"({"Device": []})"}) {
        if (*templ) {
            ASSERT_TRUE(WriteAll(tmp.file("bad.Json"), templ));
        }
        // none.Json is never created, which covers the missing-file case.
        list.SetProfileFolders(list.GetUserFolder(), tmp.file(*templ ? "bad.Json" : "none.Json"));
        EXPECT_EQ(list.ResetProfile(), ProfileStatus::kNoTemplate) << templ;
        EXPECT_EQ(ReadAll(list.GetCurrentProfilePath()), before) << templ;
    }
}

// Operations reread the list file and merge into it instead of writing it from memory, so unknown
// keys and externally changed fields survive an add.
TEST_F(ProfileListTest, EveryChangeRereadsTheListFile) {
    Json::Value file = ListFile();
    file["extra"] = "kept";
    file["profilelist"][0]["profileislink"] = 1;
    ASSERT_EQ(WriteJsonFile(list.ListFilePath(), file), 0);
    ASSERT_EQ(list.AddProfile(), kDone);
    file = ListFile();
    EXPECT_EQ(file["extra"].asString(), "kept");
    EXPECT_EQ(file["profilelist"][0]["profileislink"].asInt(), 1);
    EXPECT_EQ(file["profilelist"].size(), 2u);
    // A list that lost its entries is rebuilt from the profiles in memory.
    file["profilelist"] = "gone";
    // With profilelist replaced by a string, the next operation rebuilds the entries from memory,
    // so entry 1 is profile2 again.
    ASSERT_EQ(WriteJsonFile(list.ListFilePath(), file), 0);
    ASSERT_TRUE(list.SelectProfile(1));
    EXPECT_EQ(list.GetProfileCount(), 2);
    EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), "profile2");
}

// An entry appended by another writer is picked up by the next add. The new profile goes after it,
// and index 2 becomes the selection.
TEST_F(ProfileListTest, EntryAppendedByAnotherProgramIsKept) {
    Json::Value file = ListFile();
    Json::Value entry = file["profilelist"][0];
    entry["profilename"] = "Theirs";
    entry["profileUUID"] = "theirs";
    file["profilelist"].append(entry);
    ASSERT_EQ(WriteJsonFile(list.ListFilePath(), file), 0);
    // Our memory still knows one profile; the add keeps theirs and goes after it.
    ASSERT_EQ(list.AddProfile(), kDone);
    EXPECT_EQ(list.Names(), (std::vector<QString>{"Profile1", "Theirs", "profile2"}));
    file = ListFile();
    ASSERT_EQ(file["profilelist"].size(), 3u);
    EXPECT_EQ(file["profilelist"][1]["profileUUID"].asString(), "theirs");
    EXPECT_EQ(file["profileselect"].asInt(), 2);
    // Operations act on the profile they were asked for, found by identifier.
    ASSERT_TRUE(list.SelectProfile(0));
    // The foreign entry was copied from entry 0 and differs only in name and identifier. The
    // rename changing entry 0 alone shows the target is matched by identifier.
    ASSERT_EQ(list.RenameProfile("Mine"), ProfileList::kRenameDone);
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), "Mine");
    EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), "Theirs");
}

// The list holds entries with no identifier, an empty one, a relative path, a duplicate of an
// earlier identifier, and a non-object. All five are skipped and logged. profileselect 3 pointed
// at "Mine" in the raw list and must follow it to index 0.
TEST_F(ProfileListTest, EntriesWithoutAUsableIdentifierAreSkipped) {
    ASSERT_TRUE(WriteAll(tmp.file("victim.Json"), "keep"));
    const QString own = list.GetCurrentProfileUUID();
    const std::string text = R"({"profileselect": 3, "profilelist": [
        {"profilename": "NoId"},
        {"profilename": "Empty", "profileUUID": ""},
        {"profilename": "Escape", "profileUUID": "../victim"},
        {"profilename": "Mine", "profileUUID": ")" +
                             own.toStdString() + R"("},
        {"profilename": "Twin", "profileUUID": ")" +
                             own.toStdString() + R"("},
        "not an entry"]})";
    ASSERT_TRUE(WriteAll(list.ListFilePath(), QByteArray::fromStdString(text)));
    QStringList lines;
    // Captures log lines during initialisation only; the sink is cleared afterwards so later
    // logging does not reach the local list.
    platform::SetDebugSink([&lines](const QString& line) { lines << line; });
    ASSERT_TRUE(list.InitProfileList());
    platform::SetDebugSink({});
    EXPECT_EQ(list.Names(), std::vector<QString>{"Mine"});
    EXPECT_EQ(list.GetSelectedProfile(), 0);  // "profileselect" followed its entry
    EXPECT_EQ(list.GetCurrentProfileUUID(), own);
    EXPECT_EQ(lines.filter("skipped: no usable profileUUID").size(), 5);
    EXPECT_EQ(list.GetProfileCount(), 1);
    // Reset and rename must act only on the surviving profile and leave victim.Json, the file a
    // relative identifier of ../victim could reach from the user folder, with its original bytes.
    EXPECT_EQ(list.ResetProfile(), kDone);
    EXPECT_EQ(list.RenameProfile("Renamed"), ProfileList::kRenameDone);
    EXPECT_EQ(SelectedFile()["profilename"].asString(), "Renamed");
    EXPECT_EQ(ReadAll(tmp.file("victim.Json")), QByteArray("keep"));
}

// TabVisibility returns (tab name, shown) pairs per device type: types 1 and 9 give the same
// single entry, 2 and 6 none, 3 four, and 7 seven with the last one shown.
TEST(ProfileListTabs, HiddenAndShownByDeviceType) {
    EXPECT_EQ(ProfileList::TabVisibility(1).size(), 1u);
    EXPECT_EQ(ProfileList::TabVisibility(9), ProfileList::TabVisibility(1));
    EXPECT_TRUE(ProfileList::TabVisibility(2).empty());
    EXPECT_TRUE(ProfileList::TabVisibility(6).empty());
    EXPECT_EQ(ProfileList::TabVisibility(3).size(), 4u);
    const auto headset = ProfileList::TabVisibility(7);
    ASSERT_EQ(headset.size(), 7u);
    EXPECT_EQ(headset.back(), (std::pair<QString, bool>{"Virtual7.1_Op_tab", true}));
}

// While the user folder is read-only, every write operation must report failure. Files, names and
// selection must stay as before; the file to import sits outside the folder, so only the import's
// own write fails.
TEST_F(ProfileListTest, WriteFailuresChangeNothing) {
    ASSERT_EQ(list.AddProfile(), kDone);
    ASSERT_EQ(list.ImportProfile(ImportFile("Gaming.json")), kDone);
    const auto names = list.Names();
    const int selected = list.GetSelectedProfile();
    const auto before = Snapshot(list.GetUserFolder());
    {
        testsupport::ScopedReadOnlyFolder readOnly(list.GetUserFolder());
        ASSERT_TRUE(readOnly.IsReadOnly());
        EXPECT_EQ(list.AddProfile(), ProfileStatus::kWriteFailed);
        EXPECT_EQ(list.CopyProfile(), ProfileStatus::kWriteFailed);
        EXPECT_EQ(list.ImportProfile(ImportFile("Other.json")), ProfileStatus::kWriteFailed);
        EXPECT_EQ(list.ResetProfile(), ProfileStatus::kWriteFailed);
        EXPECT_EQ(list.RenameProfile("other"), ProfileList::kRenameFailed);
        EXPECT_EQ(list.DeleteProfile(), ProfileStatus::kWriteFailed);
    }
    EXPECT_EQ(Snapshot(list.GetUserFolder()), before);
    EXPECT_EQ(list.Names(), names);
    EXPECT_EQ(list.GetSelectedProfile(), selected);
}

// Rename must write both the list and the profile file. When the profile write fails, the list
// must not be left with the new name.
TEST_F(ProfileListTest, RenameThatCannotWriteTheProfileFileKeepsTheListAsItWas) {
    // A large profile file and a file size limit between the list's size
    // and the profile's: the list is written, the profile file is not.
    Json::Value profile = SelectedFile();
    profile["pad"] = std::string(256 * 1024, 'p');
    ASSERT_EQ(WriteJsonFile(list.GetCurrentProfilePath(), profile), 0);
    const auto before = Snapshot(list.GetUserFolder());
    int result = 0;
    {
        profiletest::ScopedFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        // The result is taken inside the scope so the limit is lifted before the snapshot and
        // names are read back.
        result = list.RenameProfile("Renamed");
    }
    EXPECT_EQ(result, ProfileList::kRenameFailed);
    EXPECT_EQ(Snapshot(list.GetUserFolder()), before);
    EXPECT_EQ(list.Names()[0], QStringLiteral("Profile1"));
}
