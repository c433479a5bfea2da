/*
 * Keeps one device's section of a JSON profile file in memory and converts it to and from typed
 * records. LoadProfileDocument and LoadOtherProfileDocument go through LoadSection, which reads
 * "Device"[device index] and, when that slot holds no object, takes the default profile's section
 * and writes it back into the file. Save and SaveOther go through StoreDeviceSection, which
 * rereads the file and replaces only that slot. Getters decode members of m_working and cache the
 * result. Setters go through Section(), which marks the record dirty, so changes stay in memory
 * until Save. GetLightEffect needs m_lightInfo, set by GetLightInfo or SetLightInfo, and the
 * document from LoadLightConfig.
 */
#include "profiles/CBasicProfiledata.h"

#include "platform/Debug.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

#include <QDir>
#include <QFileInfo>

namespace profiles {

using json::Member;
using json::ToByte;
using json::ToFlag;

namespace {

// True when the file has content that a repair would throw away: it does
// not parse as an object, or its device section slot holds something that
// is not an object.
bool RepairWouldLoseData(const QString& path, const Json::Value& file, int index) {
    // A missing or zero-length file holds nothing, so a repair may create it freely.
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return false;
    // A non-empty file that failed to parse, or whose top level is not an object, would be
    // replaced. An existing but unreadable file also arrives here as null; its copy then fails
    // too, so callers leave it untouched.
    if (!file.isObject())
        return true;
    // Without a "Device" key the repair only adds one.
    const Json::Value& device = Member(file, "Device");
    if (device.isNull())
        return false;
    // A "Device" value that is not an array would be replaced by an array.
    if (!device.isArray())
        return true;
    // A null slot is simply filled; any non-object value in it would be overwritten.
    const Json::Value& section = json::Element(device, index);
    return !section.isNull() && !section.isObject();
}

}  // namespace

bool CBasicProfiledata::Save() {
    // Nothing loaded and nothing set: writing would only blank the section.
    if (m_working.isNull())
        return false;
    // Only slot m_deviceIndex of m_profileFile changes. On failure m_dirty stays true, so IsDirty
    // still reports unsaved changes.
    if (!StoreDeviceSection(Json::Value(m_working), m_profileFile))
        return false;
    m_dirty = false;
    return true;
}

bool CBasicProfiledata::StoreDeviceSection(const Json::Value& section, const QString& path) {
    // An empty path (for example, SetProfileFile never called with a value) writes nothing.
    if (path.isEmpty())
        return false;
    // The file is reread so that other top-level keys and other device slots on disk survive the
    // write.
    Json::Value file = readjsonFile(path);
    // When data would be lost and no ".broken" copy can be made, the write is refused and the file
    // stays as it was.
    if (RepairWouldLoseData(path, file, m_deviceIndex) && KeepBrokenCopy(path).isEmpty())
        return false;
    // When the file did not parse, the copy made above is the only place its old content remains.
    json::MakeObject(file);
    Json::Value& device = json::MemberRef(file, "Device");
    // jsoncpp's array operator[] grows the array with nulls. For example, index 2 on an empty
    // array gives [null, null, section].
    json::MakeArray(device)[static_cast<Json::ArrayIndex>(m_deviceIndex)] = section;
    // Goes through WriteJsonFile, which replaces the file atomically or leaves it unchanged.
    return WriteDocument(file, path);
}

bool CBasicProfiledata::SaveOther(const QString& path) {
    // Without a loaded or set other section nothing is written.
    if (m_other.isNull())
        return false;
    return StoreDeviceSection(Json::Value(m_other), path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& document, const QString& path) {
    // WriteJsonFile returns 0 on success and -1 on any failure.
    return WriteJsonFile(path, document) == 0;
}

void CBasicProfiledata::SetProfileFile(const QString& path) {
    // An empty path keeps the previous one.
    if (!path.isEmpty())
        m_profileFile = path;
}

void CBasicProfiledata::SetDefaultProfileFile(const QString& path) {
    if (!path.isEmpty())
        m_defaultProfileFile = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
    // Values outside 0..1023 keep the previous index. The cap also bounds the padding in
    // StoreDeviceSection: index 1023 makes "Device" 1024 entries long.
    if (index >= 0 && index < 1024)
        m_deviceIndex = index;
}

Json::Value CBasicProfiledata::LoadSection(const QString& path) {
    const Json::Value file = readjsonFile(path);
    // An empty path reads as a missing file, because OpenForReading refuses it.
    const Json::Value& section = json::Element(Member(file, "Device"), m_deviceIndex);
    if (section.isObject())
        return section;

    // The default profile is reread on every call.
    const Json::Value defaults = readjsonFile(m_defaultProfileFile);
    const Json::Value& defaultSection = json::Element(Member(defaults, "Device"), m_deviceIndex);
    // Returning null here makes Save refuse later, because m_working is then null.
    if (!defaultSection.isObject()) {
        platform::DebugLine(QStringLiteral("no default device section in ") + m_defaultProfileFile);
        return Json::Value();
    }
    // With no path the defaults are used in memory only.
    if (path.isEmpty())
        return defaultSection;
    // Never overwrite what cannot be kept: without a copy the repaired
    // section is used in memory only.
    if (RepairWouldLoseData(path, file, m_deviceIndex) && KeepBrokenCopy(path).isEmpty())
        return defaultSection;
    // A missing file (null) starts from an empty object; a parsed object keeps its other keys.
    Json::Value repaired = file.isObject() ? file : Json::Value(Json::objectValue);
    Json::Value& device = json::MemberRef(repaired, "Device");
    // Pads "Device" with nulls up to the index, as in StoreDeviceSection.
    json::MakeArray(device)[static_cast<Json::ArrayIndex>(m_deviceIndex)] = defaultSection;
    // The write result is ignored. On failure the file stays unrepaired, and the next load repeats
    // the repair.
    WriteDocument(repaired, path);
    return defaultSection;
}

Json::Value CBasicProfiledata::LoadProfileDocument(const QString& path) {
    m_working = LoadSection(path);
    // The record is clean even when the section came from defaults; any repair has already been
    // written by LoadSection.
    m_dirty = false;
    return m_working;
}

Json::Value CBasicProfiledata::LoadOtherProfileDocument(const QString& path) {
    // Does not touch m_dirty, which tracks only the working section.
    m_other = LoadSection(path);
    return m_other;
}

Json::Value CBasicProfiledata::LoadLightConfig(const QString& path) {
    // The path is not stored. GetLightEffect resolves relative effect files against the path given
    // to SetLightConfigFile, so both must be set.
    m_lightConfig = readjsonFile(path);
    return m_lightConfig;
}

Json::Value& CBasicProfiledata::Section() {
    // Marks the record dirty before any change is made, so a setter that writes identical values
    // still does so.
    m_dirty = true;
    return json::MakeObject(m_working);
}

const Json::Value& CBasicProfiledata::Field(const char* key) const {
    // Read-only access: it neither creates an object nor marks the record dirty.
    return Member(m_working, key);
}

LightInfo CBasicProfiledata::GetLightInfo() {
    const Json::Value& v = Field("LightInfo");
    if (!v.isObject()) {
        // The fallback is the value-initialised LightInfo. It is stored so that GetLightEffect
        // then uses its SelectItem.
        m_lightInfo = m_defaultLightInfo;
        return m_lightInfo;
    }
    LightInfo info;
    info.SelectItem = ToByte(Member(v, "SelectItem"));
    info.Light = ToByte(Member(v, "Light"));
    info.Speed = ToByte(Member(v, "Speed"));
    info.Fx = ToByte(Member(v, "Fx"));
    info.MultiColor = ToFlag(Member(v, "MultiColor"));
    info.Red = ToByte(Member(v, "Red"));
    info.Green = ToByte(Member(v, "Green"));
    info.Blue = ToByte(Member(v, "Blue"));
    info.ZZCCLedMode = ToByte(Member(v, "ZZCCLedMode"));
    info.CustomGroup = ToByte(Member(v, "CustomGroup"));
    info.OldLedmode = ToByte(Member(v, "OldLedmode"));
    // Cached for CurrentLightInfo and GetLightEffect.
    m_lightInfo = info;
    return info;
}

void CBasicProfiledata::SetLightInfo(const LightInfo& info) {
    // Updated before the document, so GetLightEffect sees the new SelectItem before any Save.
    m_lightInfo = info;
    Json::Value& v = json::MemberRef(Section(), "LightInfo");
    json::SetInt(v, "SelectItem", info.SelectItem);
    json::SetInt(v, "Light", info.Light);
    json::SetInt(v, "Speed", info.Speed);
    json::SetInt(v, "Fx", info.Fx);
    // MultiColor is read with ToFlag but written as a plain integer.
    json::SetInt(v, "MultiColor", info.MultiColor);
    json::SetInt(v, "Red", info.Red);
    json::SetInt(v, "Green", info.Green);
    json::SetInt(v, "Blue", info.Blue);
    json::SetInt(v, "ZZCCLedMode", info.ZZCCLedMode);
    json::SetInt(v, "CustomGroup", info.CustomGroup);
    json::SetInt(v, "OldLedmode", info.OldLedmode);
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo() {
    const Json::Value& v = Field("AudioLightInfo");
    AudioLightInfo info;
    // Unlike GetLightInfo, an absent section yields a freshly constructed AudioLightInfo, not a
    // stored default.
    if (v.isObject()) {
        info.AudioMode = ToByte(Member(v, "AudioMode"));
        info.BkColorR = ToByte(Member(v, "BkColorR"));
        info.BkColorG = ToByte(Member(v, "BkColorG"));
        info.BkColorB = ToByte(Member(v, "BkColorB"));
        info.FgColorR = ToByte(Member(v, "FgColorR"));
        info.FgColorG = ToByte(Member(v, "FgColorG"));
        info.FgColorB = ToByte(Member(v, "FgColorB"));
        // The JSON key "7ColorFlags" maps to SevenColorFlags; SetAudioLightInfo writes it back
        // under the same key.
        info.SevenColorFlags = ToFlag(Member(v, "7ColorFlags"));
        info.ColorTypeFlags = ToFlag(Member(v, "ColorTypeFlags"));
    }
    m_audioLightInfo = info;
    return info;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfo& info) {
    m_audioLightInfo = info;
    Json::Value& v = json::MemberRef(Section(), "AudioLightInfo");
    json::SetInt(v, "AudioMode", info.AudioMode);
    json::SetInt(v, "BkColorR", info.BkColorR);
    json::SetInt(v, "BkColorG", info.BkColorG);
    json::SetInt(v, "BkColorB", info.BkColorB);
    json::SetInt(v, "FgColorR", info.FgColorR);
    json::SetInt(v, "FgColorG", info.FgColorG);
    json::SetInt(v, "FgColorB", info.FgColorB);
    json::SetInt(v, "7ColorFlags", info.SevenColorFlags);
    json::SetInt(v, "ColorTypeFlags", info.ColorTypeFlags);
}

const std::vector<LightListEntry>& CBasicProfiledata::GetLightList() {
    const Json::Value& list = Field("LightList");
    // A section without an array returns the list cached by an earlier call unchanged.
    if (!list.isArray())
        return m_lightList;
    // Every entry is reset, so list positions match the JSON array. A non-object element keeps the
    // value-initialised entry, and only decoded entries get present = 1.
    m_lightList.assign(list.size(), LightListEntry{});
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        if (!e.isObject())
            continue;
        LightListEntry& entry = m_lightList[i];
        entry.LEDREGMode = ToByte(Member(e, "LEDREGMode"));
        entry.LEDBrightness = ToByte(Member(e, "LEDBrightness"));
        entry.LEDSpeed = ToByte(Member(e, "LEDSpeed"));
        entry.LEDDirection = ToFlag(Member(e, "LEDDirection"));
        entry.LEDMultiColor = ToFlag(Member(e, "LEDMultiColor"));
        entry.red = ToByte(Member(e, "red"));
        entry.green = ToByte(Member(e, "green"));
        entry.blue = ToByte(Member(e, "blue"));
        entry.present = 1;
    }
    return m_lightList;
}

const std::vector<LedEffectStep>& CBasicProfiledata::GetLightEffect() {
    // Without a light config the previous effect list is returned unchanged.
    if (m_lightConfig.isNull())
        return m_lightEffect;
    // The light config keeps one effect list per preset set (model).
    const Json::Value& effects =
        json::Element(Member(m_lightConfig, "LightInfo"), m_presetSetIndex);
    // For example, SelectItem 5 with offset 3 picks entry 2 of the preset set's list.
    const Json::Value& entry =
        json::Element(effects, static_cast<int>(m_lightInfo.SelectItem) - m_lightEffectOffset);
    QString guid = json::ToText(Member(entry, "Guid"));
    // Cleared only after the lookup, so an entry without a Guid gives an empty list.
    m_lightEffect.clear();
    if (guid.isEmpty())
        return m_lightEffect;
    // A bare identifier names a file beside the light config.
    guid.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = guid + QStringLiteral(".light");
    if (QDir::isRelativePath(path) && !m_lightConfigFile.isEmpty())
        path = QFileInfo(m_lightConfigFile).absolutePath() + QLatin1Char('/') + path;
    const Json::Value effect = readjsonFile(path);
    const Json::Value& steps = Member(effect, "LEDEffectList");
    for (Json::ArrayIndex i = 0; i < json::ArraySize(steps); ++i) {
        const Json::Value& s = steps[i];
        LedEffectStep step;
        step.LEDREGMode = ToByte(Member(s, "LEDREGMode"));
        step.LEDBrightness = ToByte(Member(s, "LEDBrightness"));
        step.LEDSpeed = ToByte(Member(s, "LEDSpeed"));
        // LEDDirection and LEDMultiColor are read with ToByte here, but with ToFlag in
        // GetLightList.
        step.LEDDirection = ToByte(Member(s, "LEDDirection"));
        step.LEDMultiColor = ToByte(Member(s, "LEDMultiColor"));
        step.red = ToByte(Member(s, "red"));
        step.green = ToByte(Member(s, "green"));
        step.blue = ToByte(Member(s, "blue"));
        step.Time = json::ToInt(Member(s, "Time"));
        step.Cyle = json::ToInt(Member(s, "Cyle"));
        m_lightEffect.push_back(step);
    }
    return m_lightEffect;
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::DecodeKeyList(const Json::Value& section) {
    std::vector<KeyAssignmentEntry> list;
    const Json::Value& keys = Member(section, "KeyList");
    const Json::ArrayIndex count = json::ArraySize(keys);
    list.reserve(count);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        KeyAssignmentEntry entry;
        // Both indexes are the array position; an entry's own index is not read.
        entry.keyIndex = static_cast<std::uint16_t>(i);
        entry.defaultKeyIndex = static_cast<std::uint16_t>(i);
        // "Assignment" is the current action and "DefaultAssignment" the factory one.
        entry.current = KeyAction::FromInt(json::ToInt(Member(keys[i], "Assignment")));
        entry.defaultAction = KeyAction::FromInt(json::ToInt(Member(keys[i], "DefaultAssignment")));
        list.push_back(entry);
    }
    return list;
}

void CBasicProfiledata::EncodeKeyList(Json::Value& section,
                                      const std::vector<KeyAssignmentEntry>& list) {
    // Only "Assignment" is written. "DefaultAssignment", other keys and array entries past the
    // list's end stay. A longer list grows the array, and the slot is chosen by vector position,
    // not keyIndex.
    Json::Value& keys = json::MakeArray(json::MemberRef(section, "KeyList"));
    for (std::size_t i = 0; i < list.size(); ++i)
        json::SetInt(keys[static_cast<Json::ArrayIndex>(i)], "Assignment", list[i].current.ToInt());
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::GetKeyAssignments() {
    // Decoded afresh from m_working on each call.
    m_keyAssignments = DecodeKeyList(m_working);
    return m_keyAssignments;
}

void CBasicProfiledata::SetKeyAssignments(const std::vector<KeyAssignmentEntry>& list) {
    m_keyAssignments = list;
    EncodeKeyList(Section(), list);
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::GetOtherKeyAssignments() {
    m_otherKeyAssignments = DecodeKeyList(m_other);
    return m_otherKeyAssignments;
}

void CBasicProfiledata::SetOtherKeyAssignments(const std::vector<KeyAssignmentEntry>& list) {
    m_otherKeyAssignments = list;
    // Changes m_other without Section(), so m_dirty stays as it is; the change reaches disk only
    // through SaveOther.
    EncodeKeyList(json::MakeObject(m_other), list);
}

}  // namespace profiles
