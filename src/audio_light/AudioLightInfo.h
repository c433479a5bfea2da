// The music light styles of the installation: four named colours and the
// current one, kept in "AudioFile.json" (root member "Device", object
// "AudioLightInfo"). Not the profile's music-light record, which shares the
// name but belongs to a device profile.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <json/value.h>
#include <QString>
#include <array>
#include <cstdint>

namespace audiolight {

inline constexpr int kStyleCount = 4;
inline constexpr int kMaxColourLevel = 9;
inline constexpr int kMaxNameLength = 32;

struct StyleColourLevels {
    uint8_t red = 0, green = 0, blue = 0;  // 0..9 each
    bool operator==(const StyleColourLevels&) const = default;
};

struct AudioLightInfo {
    uint8_t currentStyle = 0;  // 0..3
    std::array<QString, kStyleCount> names;
    std::array<StyleColourLevels, kStyleCount> colours;
    bool operator==(const AudioLightInfo&) const = default;

    // The current style's colour as the helper takes it (a green of 0 goes
    // as 1).
    audiorecord::StyleColour CurrentColour() const;
};

// "第一组" ... "第四组".
QString DefaultStyleName(int style);
// A name as stored: empty gives the default, longer ones are cut.
QString CheckedStyleName(int style, const QString& name);

// Reads the "AudioLightInfo" object of a "Device" object. Whatever is wrong
// gets a safe value: the style outside 0..3 is 0, colour levels are clamped
// to 0..9, a missing, non-string or empty name is the default name.
AudioLightInfo ReadAudioLightInfo(const Json::Value& device);
// Writes the record into the "AudioLightInfo" object of `device`, keeping
// every other member.
void WriteAudioLightInfo(const AudioLightInfo& info, Json::Value& device);

// "AudioFile.json" in the user data root, made from the "DefaultData" copy
// when missing or without "Device". The whole "Device" object is held and
// written back, so members this build does not know survive.
class AudioLightStore {
public:
    static constexpr const char* kFileName = "AudioFile.json";

    // userRoot / defaultFolder end with '/'. An empty userRoot (no writable
    // home) works from the template and cannot save.
    void Load(const QString& userRoot, const QString& defaultFolder);
    // Writes the record to the user's file; false (nothing kept in memory
    // either) when the file cannot be written.
    bool Save(const AudioLightInfo& info);
    // The user's file replaced by the template; the record read again.
    bool ResetFromDefault();

    const AudioLightInfo& Info() const { return info_; }
    const Json::Value& Device() const { return device_; }
    QString FilePath() const { return filePath_; }

private:
    QString userRoot_;
    QString defaultFolder_;
    QString filePath_;
    Json::Value device_;
    AudioLightInfo info_;
};

}  // namespace audiolight
