/*
 * Keeps the ordered profile list of one device. A list file in the user folder names each profile
 * with its uuid, and each profile's settings live in a "<uuid>.Json" file beside it. m_names and
 * m_uuids mirror the list by index, and m_selected and m_currentUuid mark the active profile. Each
 * changing operation re-reads the list with ReadList, adopts it with TakeEntries, edits the read
 * document and writes it back with WriteList, so changes made to the file since the last call are
 * picked up first. SetProfileFolders must run first; until a user folder is set, paths are empty
 * and operations do nothing or fail.
 */
#include "profiles/ProfileList.h"

#include "platform/Debug.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileImport.h"
#include "profiles/TimeUuid.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace profiles {

using json::Member;

namespace {

void SetIdentity(Json::Value& document, const QString& name, const QString& uuid) {
    json::SetText(document, "profilename", name);
    json::SetText(document, "profileUUID", uuid);
}

}  // namespace

// Adds a trailing slash so later paths are formed by plain concatenation; an empty folder stays
// empty and leaves the list path empty.
void ProfileList::SetProfileFolders(const QString& userFolder, const QString& defaultProfilePath) {
    m_userFolder = userFolder;
    if (!m_userFolder.isEmpty() && !m_userFolder.endsWith(QLatin1Char('/')))
        m_userFolder += QLatin1Char('/');
    m_defaultProfilePath = defaultProfilePath;
}

QString ProfileList::ListFilePath() const {
    return m_userFolder.isEmpty() ? QString() : m_userFolder + QString::fromLatin1(kListFileName);
}

// A uuid becomes a file name in the user folder. Empty values, "." and "..", path separators and
// NUL are refused, so the path names one file directly in that folder.
bool ProfileList::IsSafeUuid(const QString& uuid) {
    return !uuid.isEmpty() && uuid != QStringLiteral(".") && uuid != QStringLiteral("..") &&
           !uuid.contains(QLatin1Char('/')) && !uuid.contains(QLatin1Char('\\')) &&
           !uuid.contains(QChar(0));
}

// For folder "/p/" and uuid "abc" this gives "/p/abc.Json"; an empty result means no folder or an
// unusable uuid, which WriteNewProfileFile treats as failure.
QString ProfileList::ProfilePathFor(const QString& uuid) const {
    if (m_userFolder.isEmpty() || !IsSafeUuid(uuid))
        return QString();
    return m_userFolder + uuid + QStringLiteral(".Json");
}

Json::Value ProfileList::MakeEntry(const QString& name, const QString& uuid) {
    Json::Value entry(Json::objectValue);
    entry["profilename"] = name.toStdString();
    entry["profileUUID"] = uuid.toStdString();
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    return entry;
}

// Entries that are not objects, lack a usable uuid or repeat a uuid are dropped from both
// read.entries and the rewritten "profilelist". This keeps indices in the two aligned, so later
// edits can index the document by entry position.
ProfileList::ListRead ProfileList::ReadList() const {
    ListRead read;
    const QString path = ListFilePath();
    Json::Value file = readjsonFile(path);
    // Only an existing, non-empty file that does not parse as an object is marked unparsable; a
    // missing or empty list simply reads as empty and gets no backup copy.
    if (!file.isObject()) {
        const QFileInfo info(path);
        read.unparsable = info.exists() && info.size() > 0;
        file = Json::Value(Json::objectValue);
    }
    const Json::Value& entries = Member(file, "profilelist");
    const int fileSelect = json::ToInt(Member(file, "profileselect"), -1);
    Json::Value usable(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < json::ArraySize(entries); ++i) {
        const Json::Value& entry = entries[i];
        const QString uuid = json::ToText(Member(entry, "profileUUID"));
        // Compared only against entries already accepted, so the first occurrence of a uuid wins.
        const bool duplicate = std::any_of(read.entries.begin(), read.entries.end(),
                                           [&uuid](const Entry& e) { return e.uuid == uuid; });
        if (!entry.isObject() || !IsSafeUuid(uuid) || duplicate) {
            platform::DebugLine(
                QStringLiteral("profile list entry %1 skipped: no usable profileUUID").arg(i));
            continue;
        }
        // The file's select index counts raw array slots and is mapped to the position among
        // accepted entries. Raw [bad, A, B] with profileselect 2 gives selectIndex 1. A select
        // that points at a skipped entry leaves selectIndex as initialised.
        if (static_cast<int>(i) == fileSelect)
            read.selectIndex = static_cast<int>(read.entries.size());
        read.entries.push_back({json::ToText(Member(entry, "profilename")), uuid});
        usable.append(entry);
    }
    // A list that lost its entries is rebuilt from the profiles in memory.
    if (read.entries.empty()) {
        // Right after InitProfileList clears the vectors this adds nothing, so an empty list file
        // makes InitProfileList create a fresh profile.
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            read.entries.push_back({m_names[i], m_uuids[i]});
            usable.append(MakeEntry(m_names[i], m_uuids[i]));
        }
    }
    file["profilelist"] = usable;
    read.document = std::move(file);
    return read;
}

// Keeps the same profile selected by uuid across a re-read. If that uuid is gone, the old index is
// clamped into the new list: previous index 3 with two entries left selects index 1 and takes its
// uuid. An empty list leaves m_selected at -1 and clears the uuid.
void ProfileList::TakeEntries(const ListRead& read) {
    const int previous = m_selected;
    m_names.clear();
    m_uuids.clear();
    for (const Entry& e : read.entries) {
        m_names.push_back(e.name);
        m_uuids.push_back(e.uuid);
    }
    m_selected = FindUuid(m_currentUuid);
    if (m_selected < 0 && !m_uuids.empty()) {
        m_selected = std::clamp(previous, 0, static_cast<int>(m_uuids.size()) - 1);
        m_currentUuid = m_uuids[static_cast<std::size_t>(m_selected)];
    } else if (m_uuids.empty()) {
        m_currentUuid.clear();
    }
}

bool ProfileList::WriteList(const ListRead& read) const {
    const QString path = ListFilePath();
    if (path.isEmpty())
        return false;
    // An unparsable list is never replaced without a copy.
    if (read.unparsable && KeepBrokenCopy(path).isEmpty())
        return false;
    // WriteJsonFile reports success as 0, the same convention every caller in this file relies on.
    if (WriteJsonFile(path, read.document) != 0) {
        platform::DebugLine(QStringLiteral("profile list not written: ") + path);
        return false;
    }
    return true;
}

// The callback reports a candidate as taken when it is already listed or when a file of that name
// already exists in the user folder.
QString ProfileList::NewUuid() const {
    return NewTimeUuid([this](const QString& uuid) {
        return FindUuid(uuid) >= 0 || QFileInfo::exists(ProfilePathFor(uuid));
    });
}

// Compares ignoring case and skips index except, so renaming a profile to its own name in
// different letter case is not a clash.
int ProfileList::FindName(const QString& name, int except) const {
    for (int i = 0; i < static_cast<int>(m_names.size()); ++i) {
        if (i != except && m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ProfileList::FindUuid(const QString& uuid) const {
    if (uuid.isEmpty())
        return -1;
    const auto it = std::find(m_uuids.begin(), m_uuids.end(), uuid);
    return it == m_uuids.end() ? -1 : static_cast<int>(it - m_uuids.begin());
}

bool ProfileList::HasSelection() const {
    return m_selected >= 0 && m_selected < static_cast<int>(m_names.size());
}

bool ProfileList::WriteNewProfileFile(Json::Value document, const QString& name,
                                      const QString& uuid) const {
    json::MakeObject(document);
    // The identity is overwritten here, so a copied or imported document never keeps its source's
    // name or uuid.
    SetIdentity(document, name, uuid);
    const QString path = ProfilePathFor(uuid);
    return !path.isEmpty() && WriteJsonFile(path, document) == 0;
}

// Returns false when no folder is set or a write fails. In the empty-list case memory already
// holds the new profile, even if its writes fail.
bool ProfileList::InitProfileList() {
    if (ListFilePath().isEmpty())
        return false;
    m_names.clear();
    m_uuids.clear();
    m_selected = -1;
    m_currentUuid.clear();

    ListRead read = ReadList();
    if (read.entries.empty()) {
        const QString name = QStringLiteral("Profile1");
        const QString uuid = NewUuid();
        m_names.push_back(name);
        m_uuids.push_back(uuid);
        m_selected = 0;
        m_currentUuid = uuid;
        // The profile file first, so the list never names a file that was
        // never written.
        bool written = WriteNewProfileFile(readjsonFile(m_defaultProfilePath), name, uuid);
        // The rebuilt list replaces whatever the file held, with this single entry selected.
        Json::Value fresh(Json::arrayValue);
        fresh.append(MakeEntry(name, uuid));
        read.document["profilelist"] = fresh;
        read.document["profileselect"] = 0;
        written = WriteList(read) && written;
        return written;
    }
    TakeEntries(read);
    // A "profileselect" outside the list selects the first profile.
    m_selected = read.selectIndex >= 0 ? read.selectIndex : 0;
    m_currentUuid = m_uuids[static_cast<std::size_t>(m_selected)];
    // The resolved index is written back, so an out-of-range profileselect is corrected on disk.
    read.document["profileselect"] = m_selected;
    return WriteList(read);
}

// The index refers to the list before the re-read. Its uuid is looked up again in the fresh list,
// so the same profile is selected even if entries moved, and false is returned if it disappeared.
bool ProfileList::SelectProfile(int index) {
    if (index < 0 || index >= static_cast<int>(m_uuids.size()))
        return false;
    const QString uuid = m_uuids[static_cast<std::size_t>(index)];
    ListRead read = ReadList();
    TakeEntries(read);
    const int found = FindUuid(uuid);
    if (found < 0)
        return false;
    m_selected = found;
    m_currentUuid = uuid;
    read.document["profileselect"] = found;
    return WriteList(read);
}

ProfileStatus ProfileList::AppendProfile(ListRead& read, const QString& name, Json::Value document,
                                         bool select) {
    const QString uuid = NewUuid();
    // The profile file first: a failed list write then only removes it.
    if (!WriteNewProfileFile(std::move(document), name, uuid))
        return ProfileStatus::kWriteFailed;
    // TakeEntries just filled m_names from this same read, so its size equals the entry count in
    // read.document and is the new entry's position. With select false the file keeps the current
    // selection.
    const int index = static_cast<int>(m_names.size());
    read.document["profilelist"].append(MakeEntry(name, uuid));
    read.document["profileselect"] = select ? index : m_selected;
    if (!WriteList(read)) {
        QFile::remove(ProfilePathFor(uuid));
        return ProfileStatus::kWriteFailed;
    }
    m_names.push_back(name);
    m_uuids.push_back(uuid);
    if (select) {
        m_selected = index;
        m_currentUuid = uuid;
    }
    return ProfileStatus::kDone;
}

ProfileStatus ProfileList::AddProfile() {
    if (m_userFolder.isEmpty())
        return ProfileStatus::kNothingToDo;
    ListRead read = ReadList();
    TakeEntries(read);
    // The limit is checked against the freshly read list, not the older vectors.
    if (m_names.size() >= static_cast<std::size_t>(kMaxProfiles))
        return ProfileStatus::kLimitReached;
    QString name;
    // Takes the lowest free "profile<n>"; because FindName ignores case, a list holding "Profile1"
    // makes the first choice "profile2".
    for (int n = 1;; ++n) {
        name = QString::asprintf("profile%d", n);
        if (FindName(name) < 0)
            break;
    }
    return AppendProfile(read, name, readjsonFile(m_defaultProfilePath), true);
}

ProfileStatus ProfileList::CopyProfile() {
    if (!HasSelection())
        return ProfileStatus::kNothingToDo;
    const QString uuid = m_currentUuid;
    ListRead read = ReadList();
    TakeEntries(read);
    if (FindUuid(uuid) < 0)
        return ProfileStatus::kNothingToDo;
    // The source must parse as an object; otherwise nothing is written and the list stays as it
    // is.
    Json::Value source = readjsonFile(ProfilePathFor(uuid));
    if (!source.isObject()) {
        platform::DebugLine(QStringLiteral("profile not copied, unreadable: ") +
                            ProfilePathFor(uuid));
        return ProfileStatus::kSourceUnreadable;
    }
    QString name = m_names[static_cast<std::size_t>(m_selected)];
    // Appends " copy" until the name is free: "Work" becomes "Work copy", or "Work copy copy" if
    // that is taken; the copy is added without being selected.
    do {
        name = QString::asprintf("%s copy", name.toUtf8().constData());
    } while (FindName(name) >= 0);
    return AppendProfile(read, name, std::move(source), false);
}

ProfileStatus ProfileList::ImportProfile(const QString& path) {
    if (m_userFolder.isEmpty() || path.isEmpty())
        return ProfileStatus::kNothingToDo;
    Json::Value document;
    QString name;
    // ReadImportFile supplies the name from the file name and refuses files made for another
    // device kind.
    const ProfileStatus status = ReadImportFile(path, m_deviceType, &document, &name);
    if (status != ProfileStatus::kDone)
        return status;
    ListRead read = ReadList();
    TakeEntries(read);
    // Suffixes accumulate: if "Gaming" is taken the name becomes "Gaming(1)", and if that is taken
    // too, "Gaming(1)(2)".
    for (int k = 1; FindName(name) >= 0; ++k)
        name += QString::asprintf("(%d)", k);
    return AppendProfile(read, name, std::move(document), false);
}

// Copies the current profile file to any path; the list is neither read nor changed.
ProfileStatus ProfileList::ExportProfile(const QString& path) const {
    if (path.isEmpty() || !HasSelection())
        return ProfileStatus::kNothingToDo;
    const Json::Value document = readjsonFile(ProfilePathFor(m_currentUuid));
    // An unreadable profile writes nothing, never "null" over the target.
    if (!document.isObject())
        return ProfileStatus::kSourceUnreadable;
    return WriteJsonFile(path, document) == 0 ? ProfileStatus::kDone : ProfileStatus::kWriteFailed;
}

ProfileStatus ProfileList::ResetProfile() {
    if (!HasSelection())
        return ProfileStatus::kNothingToDo;
    const QString uuid = m_currentUuid;
    ListRead read = ReadList();
    TakeEntries(read);
    const int index = FindUuid(uuid);
    if (index < 0)
        return ProfileStatus::kNothingToDo;
    Json::Value document = readjsonFile(m_defaultProfilePath);
    // Without a template there is nothing to reset to; the profile stays.
    if (!json::Element(Member(document, "Device"), 0).isObject())
        return ProfileStatus::kNoTemplate;
    const QString path = ProfilePathFor(uuid);
    SetIdentity(document, m_names[static_cast<std::size_t>(index)], uuid);
    // For a headset, the custom EQ names and values of the current file are carried into the reset
    // document, so only the other settings return to the template.
    if (DeviceFamily(m_deviceType) == kFamilyHeadset) {
        const Json::Value current = readjsonFile(path);
        const Json::Value& section = json::Element(Member(current, "Device"), 0);
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
            const Json::Value& kept = Member(section, key);
            if (!kept.isNull())
                json::MemberRef(json::ElementRef(json::MemberRef(document, "Device"), 0), key) =
                    kept;
        }
    }
    // Only the profile file is rewritten; the list entry and the selection stay as they were.
    return WriteJsonFile(path, document) == 0 ? ProfileStatus::kDone : ProfileStatus::kWriteFailed;
}

ProfileStatus ProfileList::DeleteProfile() {
    if (!HasSelection() || m_names.size() < 2)
        return ProfileStatus::kNothingToDo;
    const QString uuid = m_currentUuid;
    ListRead read = ReadList();
    TakeEntries(read);
    const int removed = FindUuid(uuid);
    // At least two profiles must exist, checked again after the re-read, so the last remaining
    // profile is never removed.
    if (removed < 0 || m_names.size() < 2)
        return ProfileStatus::kNothingToDo;
    // The profile before the removed one is selected, or the new first one when the first was
    // removed. Deleting index 2 of [A, B, C] selects B, and deleting index 0 of [A, B] selects B
    // at index 0.
    const int next = removed > 0 ? removed - 1 : 0;
    read.document["profilelist"].removeIndex(static_cast<Json::ArrayIndex>(removed), nullptr);
    read.document["profileselect"] = next;
    // The list is written first: a failed write leaves list and file intact.
    if (!WriteList(read))
        return ProfileStatus::kWriteFailed;
    const QString path = ProfilePathFor(uuid);
    // A file that cannot be removed is only logged; the list no longer names it, so the deletion
    // still counts as done.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        platform::DebugLine(QStringLiteral("profile file not removed: ") + path);
    m_names.erase(m_names.begin() + removed);
    m_uuids.erase(m_uuids.begin() + removed);
    m_selected = next;
    m_currentUuid = m_uuids[static_cast<std::size_t>(next)];
    return ProfileStatus::kDone;
}

// Checks run in a fixed order and the first failure decides the code, so a name containing "&"
// gives kRenameAmpersand even with no selection.
int ProfileList::RenameProfile(const QString& name) {
    if (name.toUtf8().contains('&'))
        return kRenameAmpersand;
    if (!HasSelection())
        return kRenameNameInUse;  // nothing to rename
    if (name.trimmed().isEmpty())
        return kRenameBlank;
    if (name.size() > kMaxProfileNameLength)
        return kRenameTooLong;
    const QString uuid = m_currentUuid;
    ListRead read = ReadList();
    TakeEntries(read);
    const int index = FindUuid(uuid);
    if (index < 0 || FindName(name, index) >= 0)
        return kRenameNameInUse;
    // A copy of the list document before the change, used to put the old name back if the profile
    // file cannot be written.
    const Json::Value before = read.document;
    json::SetText(read.document["profilelist"][index], "profilename", name);
    if (!WriteList(read))
        return kRenameFailed;
    const QString path = ProfilePathFor(uuid);
    Json::Value document = readjsonFile(path);
    // A profile file that does not read as an object is left alone, and then only the list carries
    // the new name.
    if (document.isObject()) {
        json::SetText(document, "profilename", name);
        if (WriteJsonFile(path, document) != 0) {
            // The list goes back to the old name so list and file agree.
            WriteJsonFile(ListFilePath(), before);
            return kRenameFailed;
        }
    }
    m_names[static_cast<std::size_t>(index)] = name;
    return kRenameDone;
}

QString ProfileList::GetSelectedName() const {
    return HasSelection() ? m_names[static_cast<std::size_t>(m_selected)] : QString();
}

QString ProfileList::GetCurrentProfilePath() const {
    // Empty when no folder is set or nothing is current, since IsSafeUuid refuses an empty uuid.
    return ProfilePathFor(m_currentUuid);
}

int ProfileList::GetProfileCount() const {
    // Counts entries in the list file as read now, which can differ from m_names if the file
    // changed; an empty file falls back to the in-memory profiles.
    return static_cast<int>(ReadList().entries.size());
}

QString ProfileList::GetProfilePathAt(int index) const {
    const ListRead read = ReadList();
    if (index < 0 || index >= static_cast<int>(read.entries.size()))
        return QString();
    // The index is into the freshly read list, not into m_names.
    return ProfilePathFor(read.entries[static_cast<std::size_t>(index)].uuid);
}

// Lists the tabs whose visibility depends on the device kind; types not matched here, such as the
// mice, get an empty list.
std::vector<std::pair<QString, bool>> ProfileList::TabVisibility(int deviceType) {
    const QString cursor = QStringLiteral("cursor_Op_tab");
    switch (DeviceFamily(deviceType)) {
        case kFamilyKeyboard:
            return {{cursor, false}};
        case kFamilyMousepad:
            return {{cursor, false},
                    {QStringLiteral("macro_Op_tab"), false},
                    {QStringLiteral("system_Op_tab"), false},
                    {QStringLiteral("key_Op_tab"), false}};
        case kFamilyHeadset:
            return {{cursor, false},
                    {QStringLiteral("macro_Op_tab"), false},
                    {QStringLiteral("system_Op_tab"), false},
                    {QStringLiteral("key_Op_tab"), false},
                    {QStringLiteral("6533_voice_Op_tab"), true},
                    {QStringLiteral("magic_Op_tab"), true},
                    {QStringLiteral("Virtual7.1_Op_tab"), true}};
        default:
            return {};
    }
}

}  // namespace profiles
