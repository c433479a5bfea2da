// The keyboard's key layers and macros.
#include "devices/KeyMacros.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "platform/Debug.h"

namespace devices {

using namespace devices::keyboard;

QString CVelmoraKeyboardDevice::MacroConfigPath() const {
    // With no user folder this returns an empty path rather than a bare file name.
    const QString user = GetUserFolder();
    return user.isEmpty() ? QString() : user + MacroConfigFileName();
}

std::vector<int> CVelmoraKeyboardDevice::CollectMacros() {
    // The macro count is the number of GUIDs in the macro config, which is read from disk again on
    // each call.
    return DistinctMacros(assignments_, maps_->keyPosition, kNoPosition,
                          int(ReadMacroGuids(MacroConfigPath()).size()));
}

// Reloads the presets for their macro names and passes the names to the key panel, then resets any
// assignment whose macro no longer exists. The profile is saved and the marks and list are redrawn
// only when something was reset.
void CVelmoraKeyboardDevice::CheckMacroAssignments() {
    LoadLightPresets();  // the macro names
    if (keyPanel_)
        keyPanel_->SetMacroNames(presets_.macroNames);
    if (!ResetMissingMacros(assignments_, int(presets_.macroNames.size())))
        return;
    profile_.SetKeyAssignments(assignments_);
    SaveProfile();
    MarkKeys();
    RebuildKeyInfoList();
}

int CVelmoraKeyboardDevice::DoDownloadKeyAssignments(int profile, const KeyTable& keys) {
    // The new layer is written over a copy of keyTable_ so that bytes the assignments do not cover
    // are kept. It is therefore refused until that table has been read on this connection.
    if (!IsKeyTableCurrent()) {
        platform::DebugLine(QStringLiteral("keyboard keys: key table not read on this connection"));
        return kNothingDone;
    }
    KeyboardInformation info;
    int r = ReadInformation(Channel(), &info);
    if (r != kDone)
        return r;
    // The device's layer length must still equal both the cached table and the channel block
    // length; otherwise nothing is written.
    if (info.LayerLength() != keyTable_.size() || info.LayerLength() != Channel().BlockLength()) {
        platform::DebugLine(QStringLiteral("keyboard keys: key count changed"));
        return kBadDeviceValue;
    }
    // The local copy of the shared maps keeps one consistent map for the whole write, even if
    // maps_ is replaced meanwhile.
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    const int macroCount = int(ReadMacroGuids(MacroConfigPath()).size());
    const std::vector<int> macros =
        DistinctMacros(keys, maps->keyPosition, kNoPosition, macroCount);
    std::vector<uint8_t> image = keyTable_;
    PutKeyActions(image, keys, maps->keyPosition, kNoPosition, macroCount, macros);
    r = WriteKeyLayer(Channel(), KeyLayer::First, profile, image);
    // The cache is replaced only after a successful write, so after a failure it still matches the
    // device.
    if (r == kDone)
        keyTable_ = std::move(image);
    return r;
}

bool CVelmoraKeyboardDevice::StoreSelectedKeyAction(const profiles::KeyAction& action) {
    // Only the first-layer selection is handled. The action is saved to the profile but not
    // written to the device.
    const int key = GetSelectedKey();
    if (key < 0 || key >= int(assignments_.size()))
        return false;
    assignments_[std::size_t(key)].current = action;
    profile_.SetKeyAssignments(assignments_);
    SaveProfile();
    MarkKeys();
    RebuildKeyInfoList();
    return true;
}

bool CVelmoraKeyboardDevice::KeysMatchDevice() const {
    // Rebuilds the image a download would write from keyTable_ and reports whether it is
    // unchanged. Before the key table is read, this returns false.
    if (!IsKeyTableCurrent())
        return false;
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    const int macroCount = int(ReadMacroGuids(MacroConfigPath()).size());
    std::vector<uint8_t> image = keyTable_;
    PutKeyActions(image, assignments_, maps->keyPosition, kNoPosition, macroCount,
                  DistinctMacros(assignments_, maps->keyPosition, kNoPosition, macroCount));
    return image == keyTable_;
}

int CVelmoraKeyboardDevice::DownloadCurrentKeys(int profile) {
    return DownloadKeyAssignments(profile, assignments_);
}

int CVelmoraKeyboardDevice::DownloadFnKeyAssignments(int profile, const KeyTable& keys) {
    if (!CanExchange())
        return kNothingDone;
    if (!IsKeyTableCurrent()) {
        platform::DebugLine(
            QStringLiteral("keyboard second layer: key table not read on this connection"));
        return kNothingDone;
    }
    KeyboardInformation info;
    int r = ReadInformation(Channel(), &info);
    if (r != kDone)
        return r;
    // The layer has the length of the key table in use.
    if (info.LayerLength() != Channel().BlockLength() || info.LayerLength() != keyTable_.size()) {
        platform::DebugLine(QStringLiteral("keyboard second layer: key count changed"));
        return kBadDeviceValue;
    }
    const std::shared_ptr<const KeyboardMaps> maps = maps_;
    KeyTable layer = keys;
    // Unlike the first layer, this image starts zeroed, so device positions without a mapped key
    // receive zeros.
    std::vector<uint8_t> image(info.LayerLength(), 0);
    // Layer-locked keys (other than the selected one) that keep their default
    // take the layer's bytes instead of giving theirs.
    std::vector<std::size_t> taking;
    for (int key : layerLocked_)
        if (key >= 0 && std::size_t(key) < layer.size() && key != GetSelectedFnKey() &&
            layer[std::size_t(key)].current == layer[std::size_t(key)].defaultAction &&
            maps->OnDevice(key))
            taking.push_back(std::size_t(key));
    for (std::size_t k = 0; k < layer.size(); ++k) {
        if (!maps->OnDevice(int(k)) || std::find(taking.begin(), taking.end(), k) != taking.end())
            continue;
        // Each device position takes three bytes: group, code1 and code2. Position 10 fills bytes
        // 30–32, and a position whose last byte lies past the layer length is skipped.
        const std::size_t at = std::size_t(maps->keyPosition[k]) * 3;
        if (at + 2 >= image.size())
            continue;
        image[at] = layer[k].current.group;
        image[at + 1] = layer[k].current.code1;
        image[at + 2] = layer[k].current.code2;
    }
    // The skipped keys take back whatever the image holds at their position: zeros, or the bytes
    // of another key mapped to the same position.
    for (std::size_t k : taking) {
        const std::size_t at = std::size_t(maps->keyPosition[k]) * 3;
        if (at + 2 < image.size())
            layer[k].current = {image[at], image[at + 1], image[at + 2]};
    }
    r = WriteKeyLayer(Channel(), KeyLayer::Second, profile, image);
    // fnAssignments_, including the read-back actions of the skipped keys, is replaced only on
    // success.
    if (r == kDone)
        fnAssignments_ = std::move(layer);
    return r;
}

int CVelmoraKeyboardDevice::DownloadCurrentFnKeys(int profile) {
    return DownloadFnKeyAssignments(profile, fnAssignments_);
}

int CVelmoraKeyboardDevice::DoDownloadMacros(const std::vector<int>& macroIndexes) {
    KeyboardInformation info;
    // A failed information read reports kTransferFailed rather than the read's own code. The
    // records are read from the user folder by the config's GUIDs, and the device's macro memory
    // size is passed along.
    if (ReadInformation(Channel(), &info) != kDone)
        return kTransferFailed;
    return DownloadMacroRecords(
        Channel(),
        ReadMacroRecords(GetUserFolder(), ReadMacroGuids(MacroConfigPath()), macroIndexes),
        info.MacroMemoryBytes());
}

}  // namespace devices
