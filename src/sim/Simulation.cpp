/*
 * Builds a bus from models or a model list, and plugs it into the HID backend registry and the
 * sound card, or unplugs it again. CreateBus sets the storage folder before it adds any model, so
 * each new device gets the folder. InstallBus and UninstallBus change the registry-wide switch for
 * real devices, so only one installed bus at a time can rely on that switch.
 */
#include "sim/Simulation.h"

#include "platform/Folders.h"
#include "sim/VirtualSoundCard.h"

namespace sim {

QString DefaultStorageFolder() {
    const QString root = platform::GetUserDataRoot();
    // With no user data root, the result is empty and CreateBus sets no storage folder.
    return root.isEmpty() ? QString() : root + QStringLiteral("VirtualDevices/");
}

std::shared_ptr<VirtualBus> CreateBus(const std::vector<Model>& models,
                                      const QString& storageFolder) {
    auto bus = VirtualBus::Create();
    // Must come before AddModel, because AddDevice gives the folder it reads here to each new
    // device.
    if (!storageFolder.isEmpty())
        bus->SetStorageFolder(storageFolder);
    for (Model m : models)
        bus->AddModel(m);
    AttachSoundCard(bus, storageFolder);
    return bus;
}

std::shared_ptr<VirtualBus> CreateBus(const QString& modelList, QString* error,
                                      const QString& storageFolder) {
    std::vector<Model> models;
    // A bad list returns null, with the message already written by ParseModelList.
    if (!ParseModelList(modelList, &models, error))
        return nullptr;
    return CreateBus(models, storageFolder);
}

void InstallBus(const std::shared_ptr<VirtualBus>& bus, bool keepRealDevices) {
    hid::BackendRegistry::Instance().Add(bus);
    hid::BackendRegistry::Instance().SetRealDevicesEnabled(keepRealDevices);
    InstallSoundCard(bus);
}

void UninstallBus(const std::shared_ptr<VirtualBus>& bus) {
    hid::BackendRegistry::Instance().Remove(bus);
    UninstallSoundCard(bus);
    // Real devices are switched back on whatever `keepRealDevices` was at install time.
    hid::BackendRegistry::Instance().SetRealDevicesEnabled(true);
}

}  // namespace sim
