// The mouse's key side against the virtual mouse: storing the selected
// key's function, the left-click rule (keys the mouse does not have do
// not count), whether the keys match the mouse, and the full shoot image.
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace devices;
using namespace devices::mouse;
using profiles::KeyAction;

namespace {

constexpr KeyAction kLeft{0x10, 0x01, 0x00};

class MouseKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.device);
        d = rig.device;
        ASSERT_TRUE(rig.Connect());
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
    }
    std::vector<uint8_t> Keys() { return rig.mouse->RegionBytes("keys"); }
    void Assign(int key, KeyAction action) {
        KeyTable keys = d->GetKeyAssignments();
        keys[std::size_t(key)].current = action;
        d->Profile().SetKeyAssignments(keys);
        ASSERT_EQ(d->SaveProfile(), 1);
        ASSERT_EQ(d->LoadProfile(), 1);
    }

    devtest::MouseRig rig;
    CVelmoraMouseDevice* d = nullptr;
};

}  // namespace

TEST_F(MouseKeys, TheSelectedKeysFunctionIsStoredInTheProfile) {
    EXPECT_FALSE(d->StoreSelectedKeyAction({0x14, 10, 1}));  // nothing selected
    d->SelectKey(4);
    ASSERT_EQ(d->GetSelectedKey(), 4);
    ASSERT_TRUE(d->StoreSelectedKeyAction({0x20, 0x01, 0x06}));
    EXPECT_EQ(d->GetKeyAssignments()[4].current, (KeyAction{0x20, 0x01, 0x06}));
    EXPECT_EQ(rig.ProfileSection()["KeyList"][4]["Assignment"].asInt(), 0x200106);
    EXPECT_EQ(rig.ProfileSection()["KeyList"][4]["DefaultAssignment"].asInt(), 0x100800);
    // The mouse holds what it held until the keys are downloaded.
    EXPECT_FALSE(d->KeysMatchDevice());
    ASSERT_EQ(d->DownloadCurrentKeys(0), kDone);
    EXPECT_TRUE(d->KeysMatchDevice());
    const std::vector<uint8_t> table = Keys();
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 12, table.begin() + 15),
              (std::vector<uint8_t>{0x20, 0x01, 0x06}));
    // A key past the key list is never selected.
    d->SelectKey(11);
    EXPECT_EQ(d->GetSelectedKey(), 4);
}

TEST_F(MouseKeys, OnlyKeysOfTheMouseKeepTheLeftClick) {
    EXPECT_TRUE(d->IsOnlyLeftClick(0));
    EXPECT_FALSE(d->IsOnlyLeftClick(1));
    Assign(3, kLeft);
    EXPECT_FALSE(d->IsOnlyLeftClick(0));
    EXPECT_FALSE(d->IsOnlyLeftClick(3));
    // A key the mouse does not have (no position) does not count.
    d->CloseConnection();
    ASSERT_TRUE(rig.mouse->SetRegionBytes("keys", 9, {0x00, 0x00, 0x00}));  // key 3's default gone
    QFile::remove(rig.folder.Path() + kKeyMapFileName);
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    ASSERT_EQ(d->GetKeyPositions()[3], kNoKeyPosition);
    EXPECT_TRUE(d->IsOnlyLeftClick(0));
}

TEST_F(MouseKeys, AKeyTableWithoutLeftClickIsNeverWritten) {
    const std::vector<uint8_t> before = Keys();
    Assign(0, {0x10, 0x02, 0x00});
    EXPECT_FALSE(d->KeysKeepLeftClick());
    EXPECT_EQ(d->DownloadCurrentKeys(0), kNoLeftClick);
    EXPECT_EQ(Keys(), before);
    // Left click on another key: written.
    Assign(2, kLeft);
    EXPECT_EQ(d->DownloadCurrentKeys(0), kDone);
    const std::vector<uint8_t> table = Keys();
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3),
              (std::vector<uint8_t>{0x10, 0x02, 0x00}));
}

TEST_F(MouseKeys, ShootImageOfFullGunsFillsTheShootMemory) {
    // Every gun holds more than its 30 bullets; only those are sent.
    QByteArray events = R"({"Events": [)";
    for (int i = 0; i < 200; ++i)
        events +=
            QByteArray(i ? "," : "") + R"({"Action": "DOWN", "Button": 3, "Type": 4, "Delay": 9})";
    for (int gun = 0; gun < 4; ++gun) {
        QFile f(rig.folder.Path() + QStringLiteral("ShootData_%1.Shoot").arg(gun));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(events + "]}");
    }
    ASSERT_EQ(d->DownloadShootData(), kDone);
    const auto shoot = rig.mouse->RegionBytes("shoot");
    ASSERT_EQ(shoot.size(), 2920u);
    EXPECT_EQ(shoot[0], 0xAA);
    EXPECT_EQ(shoot[1], 0x55);
    EXPECT_EQ(shoot[2] | shoot[3] << 8, 2920);
    EXPECT_EQ(shoot[4], 4);
    EXPECT_EQ(shoot[24] | shoot[25] << 8, 180);  // gun 0's event count
    // "DOWN" is a press: type 4 with bit 7.
    EXPECT_EQ(std::vector<uint8_t>(shoot.begin() + 28, shoot.begin() + 32),
              (std::vector<uint8_t>{9, 0, 0x84, 3}));
    // An answer that never comes: the failure is reported.
    rig.mouse->DropAnswers(1);
    EXPECT_NE(d->DownloadShootData(), kDone);
}
