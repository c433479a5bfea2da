/*
 * Keeps the mouse's four recoil patterns ("guns") as JSON files, one file per gun, in which bullet
 * n fills entries n*6 to n*6+5 of "Events": a button down and up, an X move and a Y move, then the
 * same two moves with amount 0. The only state is the two folders, and every read parses the gun's
 * file again. An empty user folder makes GunPath empty, so reads find nothing and writes return
 * false. InitShootFiles and ResetGun copy from the template folder, so both folders must be set
 * before they are called.
 */
#include "profiles/ShootFile.h"

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

#include <QFileInfo>
#include <algorithm>

namespace profiles {

using json::Member;

namespace {

// The slash lets folder + FileName form a path, while an empty folder stays empty so GunPath can
// still report "no folder".
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Type 1 is the button event, 4 the X move and 5 the Y move, as BulletEvents uses them and
// IsShootDocument requires.
Json::Value Event(const char* action, int button, int delay, int type) {
    Json::Value e(Json::objectValue);
    e["Action"] = action;
    e["Button"] = button;
    e["Delay"] = delay;
    e["Type"] = type;
    return e;
}

// The match ignores case, so "Down" also counts. Any other action gives false, which reads as
// right or downwards.
bool IsDown(const Json::Value& event) {
    return QString::fromStdString(json::ToUtf8(Member(event, "Action")))
               .compare(QStringLiteral("down"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ShootFiles::FileName(int gun) {
    return QStringLiteral("ShootData_%1.Shoot").arg(gun);
}

void ShootFiles::SetShootFolder(const QString& userFolder) {
    m_userFolder = WithSlash(userFolder);
}

void ShootFiles::SetShootDefaultFolder(const QString& defaultFolder) {
    m_defaultFolder = WithSlash(defaultFolder);
}

// An out-of-range gun is clamped, so gun 7 names ShootData_3.Shoot and gun -1 names
// ShootData_0.Shoot.
QString ShootFiles::GunPath(int gun) const {
    return m_userFolder.isEmpty() ? QString() : m_userFolder + FileName(ClampGun(gun));
}

int ShootFiles::ClampGun(int gun) {
    return std::clamp(gun, 0, kGunCount - 1);
}

int ShootFiles::ClampBullet(int bullet) {
    return std::clamp(bullet, 0, kBulletCount - 1);
}

void ShootFiles::InitShootFiles() {
    for (int gun = 0; gun < kGunCount; ++gun) {
        const QString path = GunPath(gun);
        // A file that parses is left alone, even if its events are incomplete.
        if (path.isEmpty() || !readjsonFile(path).isNull())
            continue;
        const QFileInfo info(path);
        // A non-empty file that fails to parse is replaced only after it has been kept as
        // ".broken". A missing or zero-byte file goes straight to the template, and a failed reset
        // is ignored.
        if (info.exists() && info.size() > 0 && KeepBrokenCopy(path).isEmpty())
            continue;
        ResetGun(gun);
    }
}

Bullet ShootFiles::ReadBullet(int gun, int bullet) const {
    const Json::Value file = readjsonFile(GunPath(gun));
    const Json::Value& events = Member(file, "Events");
    // Bullet 2 reads Events[14] as its X move and Events[15] as its Y move. The button events at
    // base and base+1 are not read.
    const int base = ClampBullet(bullet) * kEventsPerBullet;
    const Json::Value& x = json::Element(events, base + 2);
    const Json::Value& y = json::Element(events, base + 3);
    Bullet value;
    value.xAmount = json::TextOrNumberToInt(Member(x, "Button"));
    value.yAmount = json::TextOrNumberToInt(Member(y, "Button"));
    // The shot delay is carried by the Y move, which is the event that waits before the pull ends.
    value.delay = json::TextOrNumberToInt(Member(y, "Delay"));
    value.xLeft = IsDown(x);
    value.yUp = IsDown(y);
    return value;
}

Json::Value ShootFiles::BulletEvents(const Bullet& value) {
    // Out-of-range values are clamped, so an xAmount of 300 is written as 255 and a delay of -5 as
    // 0.
    const int x = std::clamp(value.xAmount, 0, 255);
    const int y = std::clamp(value.yAmount, 0, 255);
    const int delay = std::clamp(value.delay, 0, 65535);
    const char* xAction = value.xLeft ? "down" : "up";
    const char* yAction = value.yUp ? "down" : "up";
    Json::Value events(Json::arrayValue);
    // The button press waits 10 ms and the X move waits 5 ms. The two closing moves repeat the
    // directions with amount 0 and no delay.
    events.append(Event("down", 1, 10, 1));
    events.append(Event("up", 1, 0, 1));
    events.append(Event(xAction, x, 5, 4));
    events.append(Event(yAction, y, delay, 5));
    events.append(Event(xAction, 0, 0, 4));
    events.append(Event(yAction, 0, 0, 5));
    return events;
}

bool ShootFiles::WriteBullet(int gun, int bullet, const Bullet& value) {
    const QString path = GunPath(gun);
    if (path.isEmpty())
        return false;
    Json::Value file = readjsonFile(path);
    const QFileInfo info(path);
    // An unparsable file is kept before it is replaced by a new document.
    if (!file.isObject() && info.exists() && info.size() > 0 && KeepBrokenCopy(path).isEmpty())
        return false;
    json::MakeObject(file);
    Json::Value& events = json::MakeArray(file["Events"]);
    const int base = ClampBullet(bullet) * kEventsPerBullet;
    // Slots before this bullet that the file lacks become still shots.
    const Json::Value still = BulletEvents(Bullet{});
    // Indexing past the end of a jsoncpp array grows it with null elements. Writing bullet 2 into
    // an empty array therefore first fills indexes 0 to 11 with two still bullets, which keeps six
    // events per bullet, and slots that already hold events are kept.
    for (int i = 0; i < base; ++i) {
        Json::Value& slot = events[static_cast<Json::ArrayIndex>(i)];
        if (slot.isNull())
            slot = still[static_cast<Json::ArrayIndex>(i % kEventsPerBullet)];
    }
    const Json::Value six = BulletEvents(value);
    for (int i = 0; i < kEventsPerBullet; ++i)
        events[static_cast<Json::ArrayIndex>(base + i)] = six[static_cast<Json::ArrayIndex>(i)];
    // WriteJsonFile reports success with 0.
    return WriteJsonFile(path, file) == 0;
}

bool ShootFiles::ResetGun(int gun) {
    const QString path = GunPath(gun);
    if (path.isEmpty() || m_defaultFolder.isEmpty())
        return false;
    // The template has the same file name as the gun's file. ResetGun returns false when either
    // folder is unset.
    return CopyFileBytes(m_defaultFolder + FileName(ClampGun(gun)), path);
}

bool ShootFiles::IsShootDocument(const QByteArray& bytes) {
    // The size is checked before parsing, so an oversized input is never parsed.
    if (bytes.size() > kMaxImportBytes)
        return false;
    const Json::Value doc = ParseJsonText(bytes.toStdString());
    if (!doc.isObject() || !doc["Events"].isArray())
        return false;
    // An empty "Events" array passes, and the number of events is not checked. Each event needs an
    // integral Type of 1, 4 or 5.
    for (const Json::Value& e : doc["Events"]) {
        if (!e.isObject() || !e["Type"].isIntegral())
            return false;
        const Json::LargestInt type = e["Type"].asLargestInt();
        if (type != 1 && type != 4 && type != 5)
            return false;
    }
    return true;
}

bool ShootFiles::ImportGun(int gun, const QString& path) {
    const QString target = GunPath(gun);
    if (path.isEmpty() || target.isEmpty())
        return false;
    const QFileInfo source(path);
    // The size on disk is checked before reading, so a huge file is never loaded. IsShootDocument
    // then checks the bytes it actually got.
    if (!source.isFile() || source.size() > kMaxImportBytes)
        return false;
    QByteArray bytes;
    if (!ReadFileBytes(path, &bytes) || !IsShootDocument(bytes))
        return false;
    // The bytes are copied unchanged, so extra keys and events beyond 180 arrive as they were.
    return WriteFileBytes(target, bytes);
}

bool ShootFiles::ExportGun(int gun, const QString& path) const {
    const QString source = GunPath(gun);
    return !path.isEmpty() && !source.isEmpty() && CopyFileBytes(source, path);
}

std::vector<MacroEventRecord> ShootFiles::GunEvents(int gun) const {
    std::vector<MacroEventRecord> records;
    const Json::Value file = readjsonFile(GunPath(gun));
    const Json::Value& events = Member(file, "Events");
    // Only the first 180 events are sent, and a shorter file gives fewer records.
    const Json::ArrayIndex count =
        std::min<Json::ArrayIndex>(json::ArraySize(events), Json::ArrayIndex(kEventsPerGun));
    for (Json::ArrayIndex i = 0; i < count; ++i)
        records.push_back(ToMacroEventRecord(events[i]));
    return records;
}

}  // namespace profiles
