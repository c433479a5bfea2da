// The skin choice and who hears of it: the value the skin picker
// broadcasts, the receivers (the main window), and "main.ini", which keeps
// the chosen picture for the next start.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace appearance {

// The picture the main window has when nothing else was chosen.
inline constexpr char kDefaultBackground[] = "common/background.png";

struct SkinChangedParam {
    bool isColour = false;
    std::uint32_t colour = 0;  // ARGB, when isColour
    QString picture;           // relative to the skin folder or a full path
};

class SkinReceiver {
public:
    virtual ~SkinReceiver() = default;
    virtual void ReceiveSkin(const SkinChangedParam& param) = 0;
};

// The list of receivers; the process has one (Instance()).
class SkinObserver {
public:
    static SkinObserver& Instance();

    void AddReceiver(SkinReceiver* receiver);
    // Removes the first occurrence.
    void RemoveReceiver(SkinReceiver* receiver);
    // Calls every receiver with a copy of `param`, in registration order. A
    // receiver removed during the broadcast is not called any more.
    void Broadcast(const SkinChangedParam& param);
    int ReceiverCount() const { return int(receivers_.size()); }

private:
    struct Registration {
        std::uint64_t id;
        SkinReceiver* receiver;
    };
    std::vector<Registration> receivers_;
    std::uint64_t nextId_ = 1;
};

// "main.ini" in the user data folder, section "SKINIMAGE".
QString SkinSettingsPath();
// Writes "FLAGS" ("1" or "0") and "IMAGE"; false when the file cannot be written.
bool WriteSkinChoice(const QString& iniPath, bool chosen, const QString& image);

// Whether `file` (a full path, or relative to `skinFolder`) decodes as a
// picture within the image reader's allocation limit.
bool IsUsablePicture(const QString& file, const QString& skinFolder);

// The picture the main window starts with: the kept one when "FLAGS" is
// "1" and it is usable, else kDefaultBackground.
QString StartBackgroundPicture(const QString& iniPath, const QString& skinFolder);

}  // namespace appearance
