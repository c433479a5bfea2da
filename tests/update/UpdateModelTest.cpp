// The update check's pure parts: candidates, request, answers, statuses and
// files.
#include "platform/Settings.h"
#include "update/InstalledVersion.h"
#include "update/UpdateAnswer.h"
#include "update/UpdateFiles.h"
#include "update/UpdateModel.h"
#include "update/UpdateRequest.h"
#include "update/UpdateStatus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace update;

namespace {

// The row is copied from `UpdateModelTable` by index. The flag is then overwritten (1 unless
// given), and it ends up at the end of the app key, as the `-1` case below shows.
UpdateCandidate Candidate(int row, std::uint32_t local, int flag = 1) {
    UpdateCandidate c;
    c.row = UpdateModelTable()[row];
    c.row.flag = flag;
    c.localVersion = local;
    return c;
}

// 64 hex characters: the form a SHA-256 checksum must have to pass the parser.
const QString kSha = QString(64, 'a');

QByteArray Answer(const QString& members) {
    return ("{" + members + "}").toUtf8();
}

// A complete firmware answer with one member replaced (or removed with "").
QByteArray FirmwareAnswer(const QString& key = {}, const QString& value = {}) {
    // The values are raw JSON texts, so strings keep their quotes while `device_id` and `size` are
    // bare numbers. Because `QMap` keeps its keys sorted, the members always come out in key
    // order.
    QMap<QString, QString> m = {
        {"path", "\"https://updates.example/fw/ms.bin\""},
        {"name", "\"Mouse\""},
        {"version_name", "\"Spring\""},
        {"version", "\"0105\""},
        {"device_id", "2"},
        {"sha256", "\"" + kSha + "\""},
        {"size", "4096"},
    };
    // With no key the full answer is built. With a key but an empty value that member is dropped;
    // for example, `FirmwareAnswer("version")` has no version.
    if (!key.isEmpty()) {
        if (value.isEmpty())
            m.remove(key);
        else
            m[key] = value;
    }
    QStringList members;
    for (auto it = m.begin(); it != m.end(); ++it)
        members << "\"" + it.key() + "\":" + it.value();
    return Answer(members.join(','));
}

TEST(UpdateRequestTest, KeysAndBodies) {
    struct Case {
        UpdateCandidate candidate;
        QByteArray body;
    } cases[] = {
        {Candidate(0, 0x104), "app_key=BRIXEL_1_RX41M_MS_1&version=104"},
        {Candidate(1, 0x1ab, -1), "app_key=BRIXEL_1_RX41K_KB_-1&version=1ab"},
        {Candidate(2, 0x10), "app_key=BRIXEL_2_RX39K_1_PT77_1&version=10"},
        {Candidate(3, 1003), "app_key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1&version=1003"},
        // An absent device: the key is "NULL".
        {Candidate(0, 0), "app_key=NULL&version=0"},
        {Candidate(3, 0), "app_key=NULL&version=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        QByteArray expected = c.body;
        expected.append('\0');  // the terminating zero byte is sent too
        EXPECT_EQ(BuildUpdateRequestBody(c.candidate), expected);
    }
    // The query address is the service base, which ends in "api/", with "updates" appended.
    EXPECT_EQ(UpdateQueryUrl("https://svc.example/api/"), "https://svc.example/api/updates");
}

// Only https is accepted, with the path ending in "/api/", and with no query and no user part. A
// port and a longer path before "api/" are allowed.
TEST(UpdateRequestTest, ServiceAddressMustBeHttpsEndingInApi) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://svc.example/api/", true},
        {"https://svc.example:8443/v2/api/", true},
        {"", false},
        {"http://svc.example/api/", false},
        {"https://svc.example/api", false},
        {"https://svc.example/other/", false},
        {"https://svc.example/api/?x=1", false},
        {"https://user@svc.example/api/", false},
        {"ftp://svc.example/api/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        QString problem;
        EXPECT_EQ(IsValidServiceUrl(c.url, &problem), c.ok);
        // The problem text is filled exactly when the address is refused.
        EXPECT_EQ(problem.isEmpty(), c.ok);
    }
}

TEST(UpdateRequestTest, EnvironmentOverridesTheSetting) {
    // The variable is cleared first, so the stored setting is what is read.
    qunsetenv(kServiceUrlVariable);
    ASSERT_TRUE(platform::WriteSetting(kServiceUrlSetting, "https://setting.example/api/"));
    EXPECT_EQ(UpdateServiceUrl(), "https://setting.example/api/");
    qputenv(kServiceUrlVariable, "https://env.example/api/");
    EXPECT_EQ(UpdateServiceUrl(), "https://env.example/api/");
    qputenv(kServiceUrlVariable, "http://env.example/api/");
    QString problem;
    // An invalid address in the variable is not replaced by the valid setting: the result is empty
    // and the problem says why.
    EXPECT_EQ(UpdateServiceUrl(&problem), QString());
    EXPECT_FALSE(problem.isEmpty());
    qunsetenv(kServiceUrlVariable);
    // Storing an empty setting leaves no service at all, which gives the fixed problem text below.
    ASSERT_TRUE(platform::WriteSetting(kServiceUrlSetting, QString()));
    EXPECT_EQ(UpdateServiceUrl(&problem), QString());
    EXPECT_EQ(problem, "no update service set");
}

TEST(UpdateAnswerTest, FirmwareAnswers) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        {"newer firmware", FirmwareAnswer(), kStatusNewer},
        {"same version", FirmwareAnswer("version", "\"0104\""), kStatusCurrent},
        {"older version", FirmwareAnswer("version", "\"0009\""), kStatusCurrent},
        {"upper-case hex", FirmwareAnswer("version", "\"010A\""), kStatusNewer},
        {"not newer needs no package",
         Answer("\"path\":\"\",\"name\":\"x\",\"version_name\":\"\","
                "\"version\":\"0100\",\"device_id\":2"),
         kStatusCurrent},
        {"version not hex", FirmwareAnswer("version", "\"01g5\""), kStatusInvalid},
        {"version with 0x", FirmwareAnswer("version", "\"0x105\""), kStatusInvalid},
        {"version empty", FirmwareAnswer("version", "\"\""), kStatusInvalid},
        {"version overflows", FirmwareAnswer("version", "\"1FFFFFFFF\""), kStatusInvalid},
        {"version a number", FirmwareAnswer("version", "105"), kStatusInvalid},
        {"version missing", FirmwareAnswer("version"), kStatusInvalid},
        {"device_id a text", FirmwareAnswer("device_id", "\"2\""), kStatusInvalid},
        {"device_id a fraction", FirmwareAnswer("device_id", "2.5"), kStatusInvalid},
        {"device_id written as real", FirmwareAnswer("device_id", "2.0"), kStatusInvalid},
        {"device_id boolean", FirmwareAnswer("device_id", "true"), kStatusInvalid},
        {"device_id beyond 32 bits", FirmwareAnswer("device_id", "4294967296"), kStatusInvalid},
        {"device_id missing", FirmwareAnswer("device_id"), kStatusInvalid},
        {"name a number", FirmwareAnswer("name", "7"), kStatusInvalid},
        {"version_name missing", FirmwareAnswer("version_name"), kStatusInvalid},
        {"path http", FirmwareAnswer("path", "\"http://updates.example/ms.bin\""), kStatusInvalid},
        {"path not an address", FirmwareAnswer("path", "\"ms.bin\""), kStatusInvalid},
        {"path missing", FirmwareAnswer("path"), kStatusInvalid},
        {"sha256 missing", FirmwareAnswer("sha256"), kStatusInvalid},
        {"sha256 short", FirmwareAnswer("sha256", "\"" + QString(63, 'a') + "\""), kStatusInvalid},
        {"sha256 not hex", FirmwareAnswer("sha256", "\"" + QString(64, 'z') + "\""),
         kStatusInvalid},
        {"size missing", FirmwareAnswer("size"), kStatusInvalid},
        {"size a text", FirmwareAnswer("size", "\"4096\""), kStatusInvalid},
        {"size 0", FirmwareAnswer("size", "0"), kStatusInvalid},
        {"size negative", FirmwareAnswer("size", "-1"), kStatusInvalid},
        {"size above 256 MiB", FirmwareAnswer("size", "268435457"), kStatusInvalid},
        {"an array", "[1,2]", kStatusInvalid},
        {"null", "null", kStatusInvalid},
        {"empty", "", kStatusInvalid},
        {"garbage", "\x01\x02<html>", kStatusInvalid},
        {"cut JSON", FirmwareAnswer().left(40), kStatusInvalid},
    };
    const UpdateCandidate mouse = Candidate(0, 0x104);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateAnswer a = ParseUpdateAnswer(mouse, c.body);
        EXPECT_EQ(a.status, c.status);
        // The name and the old version text come from the candidate whatever the server sent. The
        // local 0x104 is shown as four hex digits after "V".
        EXPECT_EQ(a.name, "MS");
        EXPECT_EQ(a.oldVersionText, "V0104");
        // Every refused answer carries a reason and never a download address.
        if (c.status == kStatusInvalid) {
            EXPECT_FALSE(a.problem.isEmpty());
            EXPECT_TRUE(a.downloadUrl.isEmpty());
        }
    }
    const UpdateAnswer a = ParseUpdateAnswer(mouse, FirmwareAnswer());
    EXPECT_EQ(a.newVersionText, "V0105");
    EXPECT_EQ(a.versionName, "Spring");
    EXPECT_EQ(a.deviceId, 2);
    EXPECT_FALSE(a.IsProgramPackage());
    EXPECT_EQ(a.downloadUrl, "https://updates.example/fw/ms.bin");
    EXPECT_EQ(a.sha256, kSha);
    EXPECT_EQ(a.size, 4096);
}

// The program row compares versions as decimal numbers, so "3E9" and "1e3" are refused, although
// they read as hex or as an exponent.
TEST(UpdateAnswerTest, ProgramVersionsAreDecimal) {
    const UpdateCandidate program = Candidate(3, 1000);
    const struct {
        const char* version;
        int status;
    } cases[] = {
        {"1001", kStatusNewer},          {"1000", kStatusCurrent},
        {"999", kStatusCurrent},         {"3E9", kStatusInvalid},
        {"1e3", kStatusInvalid},         {"-1001", kStatusInvalid},
        {"4294967295", kStatusNewer},    {"4294967296", kStatusInvalid},
        {"99999999999", kStatusInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const UpdateAnswer a = ParseUpdateAnswer(
            program, FirmwareAnswer("version", QStringLiteral("\"%1\"").arg(c.version)));
        EXPECT_EQ(a.status, c.status);
        // For the program row the old version text is the installed version text, not something
        // derived from `localVersion`.
        EXPECT_EQ(a.oldVersionText, InstalledVersionText());
    }
    const UpdateAnswer a =
        ParseUpdateAnswer(program, FirmwareAnswer("device_id", "1").replace("0105", "1001"));
    EXPECT_TRUE(a.IsProgramPackage());
}

TEST(UpdateAnswerTest, ServerTextsArePlainAndShort) {
    const QString longName = QString(40, 'N');
    const UpdateAnswer a = ParseUpdateAnswer(
        Candidate(0, 0x104),
        FirmwareAnswer("version_name", "\"<b>new</b>\\u0007\\n\\u202e" + longName + "\""));
    // The bell, newline and right-to-left override characters are removed, while the markup stays
    // as literal text. The result is then cut to `kMaxServerTextLength`.
    EXPECT_EQ(a.versionName, ("<b>new</b>" + longName).left(kMaxServerTextLength));
    // The server's "name" never names the row.
    EXPECT_EQ(ParseUpdateAnswer(Candidate(0, 0x104), FirmwareAnswer("name", "\"../../x\"")).name,
              "MS");
    // No half surrogate pair at the cut.
    const QString emoji = QString(31, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(PlainServerText(emoji), QString(31, 'a'));
}

TEST(UpdateCandidatesTest, BuiltFromTheDeviceEntries) {
    // The kept list is reused across the calls below, so each call updates the candidates left by
    // the previous one.
    auto kept = InitialUpdateCandidates();
    // No device at all: only the program is offered.
    BuildUpdateCandidates(kept, {}, 1003);
    std::vector<UpdateCandidate> offered = OfferedCandidates(kept);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].row.shortName, "AP");
    EXPECT_EQ(offered[0].localVersion, 1003u);
    EXPECT_EQ(offered[0].row.versionText, InstalledVersionText());

    UpdateDeviceEntry mouse{0, true, 0, true, false, true, 0x104, 0};
    // The keyboard entry carries two versions. While it is wireless and connected, its candidate
    // takes 0x222 and the flag -1, which shows in its app key.
    UpdateDeviceEntry keyboard{1, true, 1, true, true, true, 0x0101, 0x0222};
    UpdateDeviceEntry pad{2, true, 2, false, false, false, 0x300, 0};
    UpdateDeviceEntry headset{3, true, 3, true, false, true, 0x999, 0};
    BuildUpdateCandidates(kept, {mouse, keyboard, pad, headset}, 1003);
    EXPECT_EQ(kept[0].localVersion, 0x104u);
    EXPECT_EQ(kept[0].row.flag, 1);
    EXPECT_EQ(kept[1].localVersion, 0x222u);  // through the receiver
    EXPECT_EQ(kept[1].row.flag, -1);
    EXPECT_EQ(BuildAppKey(kept[1]), "BRIXEL_1_RX41K_KB_-1");
    EXPECT_EQ(kept[2].localVersion, 0u);     // channel closed
    // Row 3 always takes the program version passed in, 1003, never one from a device entry.
    EXPECT_EQ(kept[3].localVersion, 1003u);  // the headset never has its own candidate
    offered = OfferedCandidates(kept);
    // The pad has local version 0 and is left out. The order of the others follows the kept list.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].row.shortName, "MS");
    EXPECT_EQ(offered[1].row.shortName, "KB");
    EXPECT_EQ(offered[2].row.shortName, "AP");

    // The receiver link is down: the keyboard keeps what it had; the flag is
    // copied afresh from the table. The mouse's entry lost its device.
    keyboard.connected = false;
    // `UpdateDeviceEntry{0, false}` leaves the other fields at their defaults, and the mouse's
    // version drops to 0.
    BuildUpdateCandidates(kept, {UpdateDeviceEntry{0, false}, keyboard}, 1003);
    EXPECT_EQ(kept[0].localVersion, 0u);
    EXPECT_EQ(kept[1].localVersion, 0x222u);
    EXPECT_EQ(kept[1].row.flag, 1);
    // Back on the cable.
    keyboard.wireless = false;
    // With `wireless` false the keyboard takes its other version, 0x101.
    BuildUpdateCandidates(kept, {keyboard}, 1003);
    EXPECT_EQ(kept[1].localVersion, 0x101u);
}

TEST(UpdateStatusTest, RowLooks) {
    const struct {
        int status;
        const char* text;
        bool progress, done, check;
        std::uint32_t color, disabledColor;
    } cases[] = {
        {0, "LessUpdateText", false, false, false, kWhite, kGrey},
        {1, "NeedUpdateText", false, false, true, 0xFF0099FF, 0xFF0078C8},
        {2, "NeedUpdateText", false, false, true, 0xFF0099FF, 0xFF0078C8},
        {3, "DownloadWaitText", false, false, false, 0xFF0099FF, 0xFF0078C8},
        {4, "DownloadIngText", true, false, false, 0xFF0099FF, 0xFF0078C8},
        {5, "DownloadOkText", false, true, false, 0xFF0099FF, 0xFF0078C8},
        {6, "UpdateIngText", true, false, false, 0xFF0099FF, 0xFF0078C8},
        {7, "UpdateOkText", false, false, false, kWhite, kGrey},
        {8, "UpdateFailText", false, false, true, 0xFF0099FF, 0xFF0078C8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const StatusLook look = LookOfStatus(c.status);
        EXPECT_EQ(look.textId, c.text);
        EXPECT_EQ(look.progressVisible, c.progress);
        EXPECT_EQ(look.doneMark, c.done);
        EXPECT_EQ(look.checkEnabled, c.check);
        EXPECT_EQ(look.textColor, c.color);
        EXPECT_EQ(look.disabledTextColor, c.disabledColor);
        // Only statuses 3 to 6 keep the window from closing.
        EXPECT_EQ(StatusBlocksClose(c.status), c.status >= 3 && c.status <= 6);
    }
    // The second argument changes only the text of status 7, for a package handed to the
    // installer.
    EXPECT_EQ(LookOfStatus(7, true).textId, "UpdateHandedText");
    EXPECT_EQ(ProgressText(42), "42%");
    // The percentage is clamped to 0–100: 250 shows as "100%" and -3 as "0%".
    EXPECT_EQ(ProgressText(250), "100%");
    EXPECT_EQ(ProgressText(-3), "0%");
}

TEST(UpdateStatusTest, OverallLooksAndTransitions) {
    EXPECT_TRUE(LookOfOverall(kOverallChecking).ringVisible);
    EXPECT_FALSE(LookOfOverall(kOverallChecking).imageVisible);
    EXPECT_EQ(LookOfOverall(kOverallChecking).textId, "GetUpdateInfoText");
    EXPECT_EQ(LookOfOverall(kOverallHaveUpdates).textId, "HaveUpdateInfoText");
    EXPECT_EQ(LookOfOverall(kOverallNoInfo).textId, "NoUpdateInfoText");
    EXPECT_EQ(LookOfOverall(kOverallBusy).textId, "ISUpdateINGText");
    const OverallLook latest = LookOfOverall(kOverallLatest);
    EXPECT_EQ(latest.textId, "UpdateIsLastText");
    EXPECT_TRUE(latest.appendDate && latest.clearUpdateMark && latest.imageVisible);
    EXPECT_FALSE(latest.ringVisible);
    // The text and the date are joined as they are, with no space added. An empty date leaves the
    // text alone.
    EXPECT_EQ(LatestText("Up to date ", "2024-3-7"), "Up to date 2024-3-7");
    EXPECT_EQ(LatestText("Up to date", ""), "Up to date");

    EXPECT_EQ(OverallAfterCheck(true, 3, 2), kOverallHaveUpdates);
    // Without the first flag, equal second and third arguments, including 0 and 0, give
    // `kOverallNoInfo`, while 3 and 2 give `kOverallLatest`.
    EXPECT_EQ(OverallAfterCheck(false, 3, 3), kOverallNoInfo);
    EXPECT_EQ(OverallAfterCheck(false, 0, 0), kOverallNoInfo);
    EXPECT_EQ(OverallAfterCheck(false, 3, 2), kOverallLatest);

    // Any row in status 4 makes the whole page busy. A failed row (8) without one gives
    // `kOverallHaveUpdates`, and rows only in 0 or 7 give `kOverallLatest`.
    EXPECT_EQ(OverallAfterActivity({7, 4, 8}), kOverallBusy);
    EXPECT_EQ(OverallAfterActivity({7, 8}), kOverallHaveUpdates);
    EXPECT_EQ(OverallAfterActivity({7, 0, 7}), kOverallLatest);
    // A row in status 0 never keeps the window open.
    EXPECT_FALSE(AnyStatusBlocksClose({0, 0, 7}));
}

TEST(UpdateFilesTest, LastCheckDate) {
    QTemporaryDir dir;
    const QString path = dir.filePath("updatetime.config");
    // A missing file reads as no date, and reading does not create the file.
    EXPECT_EQ(ReadLastCheckDate(path), QString());  // none: no date, nothing written
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(WriteLastCheckDate(QDate(2024, 3, 7), path));
    EXPECT_EQ(ReadLastCheckDate(path), "2024-3-7");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The month and day are written without padding, inside a nested "value" member, with
    // three-space indentation.
    EXPECT_EQ(file.readAll(),
              "{\n   \"updatelasttime\" : {\n      \"value\" : \"2024-3-7\"\n   }\n}\n");
    file.close();
    // The texts are not JSON, a number where an object is expected, and a value with markup. Each
    // is written over the file in turn, and each reads as no date.
    for (const char* broken : {"garbage", "{\"updatelasttime\": 5}",
                               "{\"updatelasttime\": {\"value\": \"<b>x</b>\"}}"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
        f.close();
        EXPECT_EQ(ReadLastCheckDate(path), QString()) << broken;
    }
}

TEST(UpdateFilesTest, DownloadFolderIsPrivateAndNamesComeFromTheCandidate) {
    const QString folder = UpdateDataFolder();
    // The folder is created on first use; its path ends in the product's folder and "UpdateData/".
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith("/NUVARO ZR7/UpdateData/"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder someone opened up is made private again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // Calling again returns the same path and sets the mode back to 0700.
    EXPECT_EQ(UpdateDataFolder(), folder);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The file name is the row's short name. The third argument true gives ".deb" and false gives
    // ".bin".
    EXPECT_EQ(PackagePath("/d/", Candidate(3, 1000), true), "/d/AP.deb");
    EXPECT_EQ(PackagePath("/d/", Candidate(0, 0x104), false), "/d/MS.bin");
}

TEST(InstalledVersionTest, FourDigitsOfTheProjectVersion) {
    const QString text = InstalledVersionText();
    // The version text has exactly four single digits separated by dots.
    EXPECT_TRUE(QRegularExpression("^\\d\\.\\d\\.\\d\\.\\d$").match(text).hasMatch())
        << text.toStdString();
    // The number is those digits read as one decimal integer, so a text a.b.c.d becomes abcd.
    EXPECT_EQ(GetInstalledVersion(), QString(text).remove('.').toInt());
    EXPECT_GT(GetInstalledVersion(), 0);
}

}  // namespace
