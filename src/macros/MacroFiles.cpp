/*
 * Keeps a device's macro list, its per-macro files and the editor's rows in step. LoadMacroList
 * reads the list into rows, and SelectMacro loads the chosen macro's events into step rows. Each
 * change (add, rename, remove, import) first rewrites the list file through ReadList and
 * WriteList, and only then updates the rows, so a failed write leaves the rows as they were.
 * SaveMacroFile turns the step rows back into the selected macro's file.
 */
#include "macros/MacroFiles.h"

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"
#include "profiles/TimeUuid.h"

#include <QFile>
#include <QFileInfo>

namespace macros {

namespace json = profiles::json;
using json::Member;

namespace {

// A list entry holds only the name and identifier; the events live in the macro's own file.
Json::Value MakeEntry(const MacroRow& row) {
    Json::Value entry(Json::objectValue);
    entry["MacroName"] = row.name.toStdString();
    entry["Guid"] = row.guid.toStdString();
    return entry;
}

}  // namespace

// The trailing slash lets paths be built by plain concatenation; an empty folder stays empty, and
// every path helper then returns an empty path.
void MacroFiles::SetMacroFolder(const QString& folder) {
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString MacroFiles::ListFilePath() const {
    return m_folder.isEmpty() ? QString() : m_folder + m_listFileName;
}

QString MacroFiles::MacroFilePathFor(const QString& guid) const {
    // An identifier that fails IsSafeUuid gives an empty path, which the readers and writers here
    // treat as no file.
    if (m_folder.isEmpty() || !profiles::ProfileList::IsSafeUuid(guid))
        return QString();
    return m_folder + guid + QStringLiteral(".mac");
}

QString MacroFiles::MacroFilePath(int index) const {
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return QString();
    return MacroFilePathFor(m_rows[index].guid);
}

std::vector<QString> MacroFiles::Names() const {
    std::vector<QString> names;
    for (const MacroRow& row : m_rows)
        names.push_back(row.name);
    return names;
}

Json::Value MacroFiles::ReadList() const {
    // Starts from the file's current contents, so members other than MacroInfo are written back
    // unchanged.
    Json::Value list = profiles::readjsonFile(ListFilePath());
    json::MakeObject(list);
    const Json::Value& info = Member(list, "MacroInfo");
    // Indexes must keep meaning the same macro: a list that no longer
    // matches the rows is rebuilt from them.
    if (!info.isArray() || info.size() != m_rows.size()) {
        // For example, a file with 3 entries while 4 rows are loaded is replaced by 4 entries
        // built from the rows in memory.
        Json::Value rebuilt(Json::arrayValue);
        for (const MacroRow& row : m_rows)
            rebuilt.append(MakeEntry(row));
        list["MacroInfo"] = rebuilt;
    }
    return list;
}

bool MacroFiles::WriteList(const Json::Value& list) const {
    const QString path = ListFilePath();
    // Success means WriteJsonFile returned 0; with no folder the path is empty and nothing is
    // written.
    return !path.isEmpty() && profiles::WriteJsonFile(path, list) == 0;
}

void MacroFiles::LoadMacroList() {
    m_rows.clear();
    m_steps.clear();
    // Rows, steps and selection are reset before reading, so a missing list leaves an empty
    // editor.
    m_selected = -1;
    const Json::Value list = profiles::readjsonFile(ListFilePath());
    const Json::Value& info = Member(list, "MacroInfo");
    // Entries are taken as they stand, with no check for duplicate names, bad identifiers or more
    // than kMaxMacros rows.
    for (Json::ArrayIndex i = 0; i < json::ArraySize(info); ++i)
        m_rows.push_back(
            {json::ToText(Member(info[i], "MacroName")), json::ToText(Member(info[i], "Guid"))});
    if (!m_rows.empty())
        SelectMacro(0);
}

void MacroFiles::SelectMacro(int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        m_selected = -1;
        m_steps.clear();
        return;
    }
    m_selected = index;
    LoadMacroFile(MacroFilePath(index));
}

QString MacroFiles::NewGuid() const {
    // The predicate rejects an identifier already used by a row or already present on disk as a
    // macro file, so a new macro never overwrites an existing file.
    return profiles::NewTimeUuid([this](const QString& guid) {
        for (const MacroRow& row : m_rows) {
            if (row.guid == guid)
                return true;
        }
        return QFileInfo::exists(MacroFilePathFor(guid));
    });
}

int MacroFiles::FindName(const QString& name) const {
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        // Case is ignored, so "Macro_1" clashes with "macro_1".
        if (m_rows[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MacroFiles::AppendEntry(const QString& name) {
    if (m_folder.isEmpty() || m_rows.size() >= static_cast<std::size_t>(kMaxMacros))
        return -1;
    Json::Value list = ReadList();
    const MacroRow row{name, NewGuid()};
    const int index = static_cast<int>(m_rows.size());
    // After ReadList the array has exactly one entry per row, so index is its size and this
    // appends.
    list["MacroInfo"][index] = MakeEntry(row);
    // The list is written before the row is pushed, so a failed write leaves the rows unchanged.
    if (!WriteList(list))
        return -1;
    m_rows.push_back(row);
    return index;
}

int MacroFiles::AddMacroEntry(const QString& requested) {
    if (m_rows.size() >= static_cast<std::size_t>(kMaxMacros))
        return -1;
    QString name = requested;
    if (name.isEmpty()) {
        // Takes the lowest free number: with macro_1 and macro_3 present, the new name is macro_2.
        for (int n = 1;; ++n) {
            name = QString::asprintf("macro_%d", n);
            if (FindName(name) < 0)
                break;
        }
    }
    const int index = AppendEntry(name);
    if (index < 0)
        return -1;
    // The new macro starts as an empty macro file.
    m_selected = index;
    m_steps.clear();
    SaveSelectedMacro();
    return index;
}

int MacroFiles::RenameMacroEntry(int index, const QString& name) {
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return kRenameFailed;
    if (name.trimmed().isEmpty())
        return kRenameBlank;
    if (name.contains(QLatin1Char('&')))
        return kRenameAmpersand;
    // FindName matches the row itself too, so renaming "Jump" to "jump" returns kRenameNameInUse.
    if (FindName(name) >= 0)
        return kRenameNameInUse;
    Json::Value list = ReadList();
    // ReadList has made MacroInfo match the rows, so index addresses this macro's entry.
    json::SetText(list["MacroInfo"][index], "MacroName", name);
    if (!WriteList(list))
        return kRenameFailed;
    m_rows[index].name = name;
    return kRenameDone;
}

bool MacroFiles::RemoveMacroEntry(int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return false;
    Json::Value list = ReadList();
    list["MacroInfo"].removeIndex(static_cast<Json::ArrayIndex>(index), nullptr);
    // The list goes first: if it cannot be written, nothing is removed.
    if (!WriteList(list))
        return false;
    // The path is taken before the row is erased, while index still names the removed macro.
    const QString path = MacroFilePath(index);
    if (!path.isEmpty())
        QFile::remove(path);
    m_rows.erase(m_rows.begin() + index);
    m_steps.clear();
    SelectMacro(m_rows.empty() ? -1 : 0);
    // Taken from the list just written: the first remaining entry's name, or empty when none
    // remain.
    m_nameField = json::ToText(Member(json::Element(Member(list, "MacroInfo"), 0), "MacroName"));
    return true;
}

MacroStepRow MacroFiles::MakeStepRow(const Json::Value& event) {
    MacroStepRow row;
    row.eventText = QString::fromStdString(profiles::StyledText(event));
    row.delayText = QString::number(profiles::EventDelay(event));
    return row;
}

bool MacroFiles::LoadMacroFile(const QString& path) {
    m_steps.clear();
    const Json::Value file = profiles::readjsonFile(path);
    if (!file.isObject())
        return false;
    const Json::Value& events = Member(file, "Events");
    for (Json::ArrayIndex i = 0; i < json::ArraySize(events); ++i) {
        if (events[i].isObject())
            m_steps.push_back(MakeStepRow(events[i]));
    }
    return true;
}

bool MacroFiles::SaveMacroFile(const QString& path) {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size()) || path.isEmpty())
        return false;
    Json::Value file(Json::objectValue);
    file["MacroName"] = m_rows[m_selected].name.toStdString();
    file["Guid"] = m_rows[m_selected].guid.toStdString();
    Json::Value events(Json::arrayValue);
    for (MacroStepRow& row : m_steps) {
        // The row itself is rewritten, so the editor shows the normalised delay after saving.
        if (row.delayText.isEmpty())
            row.delayText = QStringLiteral("0");
        const QString delay =
            QString::asprintf("%d", json::DecimalTextToInt(row.delayText.toStdString()));
        // The field shows what is saved ("007" as "7").
        row.delayText = delay;
        // An empty event text ends the loop: that row and every later row are left out of the
        // file.
        if (row.eventText.isEmpty())
            break;
        Json::Value event = profiles::ParseJsonText(row.eventText);
        // A row whose data is no event object is not saved.
        if (!event.isObject())
            continue;
        // The delay is stored as text and replaces any Delay the event text carried.
        event["Delay"] = delay.toStdString();
        events.append(event);
        // The row is restyled from the saved object, so it shows exactly what was written, Delay
        // included.
        row.eventText = QString::fromStdString(profiles::StyledText(event));
    }
    file["Events"] = events;
    file["Version"] = kMacroFileVersion;
    return profiles::WriteJsonFile(path, file) == 0;
}

bool MacroFiles::SaveSelectedMacro() {
    return SaveMacroFile(MacroFilePath(m_selected));
}

bool MacroFiles::ExportMacroFile(const QString& destination) const {
    const QString source = MacroFilePath(m_selected);
    return !source.isEmpty() && !destination.isEmpty() &&
           profiles::CopyFileBytes(source, destination);
}

bool MacroFiles::IsImportableMacro(const QByteArray& bytes) {
    // The size is checked before parsing, so oversize input is never parsed.
    if (bytes.size() > kMaxImportBytes)
        return false;
    const Json::Value file = profiles::ParseJsonText(bytes.toStdString());
    if (!file.isObject() || !file.isMember("Events"))
        return false;
    const Json::Value& events = file["Events"];
    // Only the shape is checked; the events themselves are not validated one by one.
    return events.isArray() && events.size() <= Json::ArrayIndex(kMaxImportSteps);
}

QString MacroFiles::ImportName(const QString& baseName) const {
    // A list name never holds "&", is never empty and stays short.
    QString name = baseName;
    name.replace(QLatin1Char('&'), QLatin1Char('_'));
    name = name.left(kMaxNameLength);
    if (name.trimmed().isEmpty()) {
        for (int n = 1;; ++n) {
            name = QString::asprintf("macro_%d", n);
            if (FindName(name) < 0)
                return name;
        }
    }
    // Each clash appends a further suffix to the current name: with "Jump" taken the result is
    // "Jump_1"; if that is taken too, it becomes "Jump_1_2". Each try is trimmed so it fits
    // kMaxNameLength.
    for (int k = 1; FindName(name) >= 0; ++k) {
        const QString suffix = QString::asprintf("_%d", k);
        name = name.left(kMaxNameLength - suffix.size()) + suffix;
    }
    return name;
}

int MacroFiles::ImportMacroFile(const QString& source) {
    if (m_rows.size() >= static_cast<std::size_t>(kMaxMacros) || source.isEmpty())
        return -1;
    // A file too large to be a macro is not even read.
    if (QFileInfo(source).size() > kMaxImportBytes)
        return -1;
    QByteArray bytes;
    // An unreadable source adds nothing (no empty macro appears).
    if (!profiles::ReadFileBytes(source, &bytes) || !IsImportableMacro(bytes))
        return -1;
    const int index = AppendEntry(ImportName(QFileInfo(source).completeBaseName()));
    if (index < 0)
        return -1;
    // The source bytes are stored unchanged; SelectMacro then loads the steps from this copy.
    profiles::WriteFileBytes(MacroFilePath(index), bytes);
    SelectMacro(index);
    return index;
}

std::vector<profiles::MacroEventRecord> MacroFiles::MacroEvents(int index) const {
    std::vector<profiles::MacroEventRecord> records;
    // Reads the saved file, not the step rows, so it works for any index. Unlike LoadMacroFile, it
    // converts every array element, whether it is an object or not.
    const Json::Value file = profiles::readjsonFile(MacroFilePath(index));
    const Json::Value& events = Member(file, "Events");
    for (Json::ArrayIndex i = 0; i < json::ArraySize(events); ++i)
        records.push_back(profiles::ToMacroEventRecord(events[i]));
    return records;
}

}  // namespace macros
