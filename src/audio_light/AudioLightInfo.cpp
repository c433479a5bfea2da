/*
 * Reads and writes the audio light settings (the current style plus four style names and colour
 * levels) in the "Device" object of a JSON file. ReadAudioLightInfo turns missing or wrong-typed
 * keys into defaults and clamps levels, and WriteAudioLightInfo writes every key back.
 * AudioLightStore::Load reads the user file when EnsureUserFile succeeds and the default folder's
 * file otherwise. Save merges into the file as it is on disk and updates the cached Device object
 * and info only after a successful write.
 */
#include "audio_light/AudioLightInfo.h"

#include "platform/Debug.h"
#include "profiles/JsonFile.h"
#include "profiles/UserFiles.h"

#include <QFile>
#include <algorithm>

namespace audiolight {
namespace {

const char* const kDefaultNames[kStyleCount] = {"第一组", "第二组", "第三组", "第四组"};
constexpr char kInfoKey[] = "AudioLightInfo";

// Name keys use a 1-based suffix (nStyleName1) while colour keys use a 0-based one (nStyleR0).
std::string Key(const char* stem, int n) {
    return stem + std::to_string(n);
}

// A value that is not a number reads as 0. Others are clamped to 0..kMaxColourLevel and truncated,
// so 3.7 becomes 3.
uint8_t Level(const Json::Value& object, const std::string& key) {
    const Json::Value& v = object[key];
    if (!v.isNumeric())
        return 0;
    const double d = v.asDouble();
    return uint8_t(std::clamp(d, 0.0, double(kMaxColourLevel)));
}

}  // namespace

audiorecord::StyleColour AudioLightInfo::CurrentColour() const {
    // A currentStyle past the last style uses the last one, and a green level of 0 is returned as
    // 1.
    const StyleColourLevels& c = colours[std::min<size_t>(currentStyle, kStyleCount - 1)];
    return {c.red, c.green == 0 ? 1 : c.green, c.blue};
}

QString DefaultStyleName(int style) {
    // An out-of-range style gets the nearest default name.
    return QString::fromUtf8(kDefaultNames[std::clamp(style, 0, kStyleCount - 1)]);
}

QString CheckedStyleName(int style, const QString& name) {
    if (name.isEmpty())
        return DefaultStyleName(style);
    // An empty name falls back to the style's default; others are cut to kMaxNameLength UTF-16
    // units.
    return name.left(kMaxNameLength);
}

AudioLightInfo ReadAudioLightInfo(const Json::Value& device) {
    AudioLightInfo info;
    const Json::Value empty(Json::objectValue);
    const Json::Value& object =
        device.isObject() && device[kInfoKey].isObject() ? device[kInfoKey] : empty;
    const Json::Value& style = object["nAudioStyle"];
    // Only a whole number from 0 to kStyleCount-1 is taken; anything else keeps the default style.
    if (style.isIntegral() && style.asLargestInt() >= 0 && style.asLargestInt() < kStyleCount)
        info.currentStyle = uint8_t(style.asInt());
    for (int i = 0; i < kStyleCount; ++i) {
        const Json::Value& name = object[Key("nStyleName", i + 1)];
        info.names[size_t(i)] = CheckedStyleName(
            i, name.isString() ? QString::fromStdString(name.asString()) : QString());
        StyleColourLevels& c = info.colours[size_t(i)];
        c.red = Level(object, Key("nStyleR", i));
        c.green = Level(object, Key("nStyleG", i));
        c.blue = Level(object, Key("nStyleB", i));
    }
    return info;
}

void WriteAudioLightInfo(const AudioLightInfo& info, Json::Value& device) {
    // A device that is not an object is replaced, and so is its section if it is not an object;
    // other keys in the section are kept.
    if (!device.isObject())
        device = Json::Value(Json::objectValue);
    if (!device[kInfoKey].isObject())
        device[kInfoKey] = Json::Value(Json::objectValue);
    Json::Value& object = device[kInfoKey];
    object["nAudioStyle"] = int(info.currentStyle);
    for (int i = 0; i < kStyleCount; ++i) {
        object[Key("nStyleName", i + 1)] = CheckedStyleName(i, info.names[size_t(i)]).toStdString();
        const StyleColourLevels& c = info.colours[size_t(i)];
        object[Key("nStyleR", i)] = int(c.red);
        object[Key("nStyleG", i)] = int(c.green);
        object[Key("nStyleB", i)] = int(c.blue);
    }
}

void AudioLightStore::Load(const QString& userRoot, const QString& defaultFolder) {
    userRoot_ = userRoot;
    defaultFolder_ = defaultFolder;
    const QString name = QString::fromLatin1(kFileName);
    // filePath_ stays empty without a user root, which makes Save fail.
    filePath_ = userRoot.isEmpty() ? QString() : userRoot + name;
    Json::Value doc;
    if (!userRoot.isEmpty() && profiles::EnsureUserFile(userRoot, name, defaultFolder, "Device")) {
        doc = profiles::readjsonFile(filePath_);
    } else {
        platform::DebugLine(QStringLiteral("cannot write %1").arg(filePath_));
        // Falls back to reading the shipped default file, so settings show but cannot be saved
        // there.
        doc = profiles::readjsonFile(defaultFolder + name);
    }
    device_ =
        doc.isObject() && doc["Device"].isObject() ? doc["Device"] : Json::Value(Json::objectValue);
    info_ = ReadAudioLightInfo(device_);
}

bool AudioLightStore::Save(const AudioLightInfo& info) {
    if (filePath_.isEmpty())
        return false;
    // The rest of the file is kept as it is on disk.
    Json::Value doc = profiles::readjsonFile(filePath_);
    if (!doc.isObject())
        doc = Json::Value(Json::objectValue);
    // Other keys of the Device object come from the copy taken at load, not from the disk.
    Json::Value device = device_;
    WriteAudioLightInfo(info, device);
    doc["Device"] = device;
    if (profiles::WriteJsonFile(filePath_, doc) != 0) {
        platform::DebugLine(QStringLiteral("cannot write %1").arg(filePath_));
        return false;
    }
    // The caches change only after the file is written.
    device_ = device;
    info_ = ReadAudioLightInfo(device_);
    return true;
}

bool AudioLightStore::ResetFromDefault() {
    // Deletes the user file so that Load can create it again. Returns true only if the file exists
    // afterwards.
    if (!filePath_.isEmpty())
        QFile::remove(filePath_);
    Load(userRoot_, defaultFolder_);
    return !filePath_.isEmpty() && QFile::exists(filePath_);
}

}  // namespace audiolight
