/*
 * Checks the device identity layer in five parts: reading vendor, product, interface and
 * collection numbers out of a device path; the fixed table of supported devices and its partner
 * links; the udev rule file against that table; identity comparison; and how an IdentityList
 * claims and frees table rows. The table tests read the shared table through
 * SupportedDeviceTable(). Each IdentityList test builds its own list, so rows claimed in one test
 * do not carry into another.
 */
#include "hid/DeviceIdentity.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <set>

using namespace hid;

TEST(PathParsing, ReadsHexAfterKeysCaseInsensitively) {
    struct Case {
        const char* path;
        uint16_t vid, pid, mi, col;
    };
    // The cases cover a Linux-style path, an uppercase Windows-style path, and a path without a
    // col key (its collection reads 0). They also cover malformed values, where a key with no hex
    // digits after it reads as 0.
    const Case cases[] = {
        {"/dev/hidraw3?vid_320f&pid_50ef&mi_01&col04", 0x320F, 0x50EF, 1, 4},
        {"\\\\?\\HID#VID_320F&PID_221D&MI_01&COL03#7&1a2b&0&0002", 0x320F, 0x221D, 1, 3},
        {"sim:headset/cable?vid_0c76&pid_1630&mi_03", 0x0C76, 0x1630, 3, 0},
        {"no keys at all", 0, 0, 0, 0},
        {"vid_&pid_zz&mi_&col", 0, 0, 0, 0},
        {"vid_12345&pid_0x1f", 0x2345, 0x1F, 0, 0},  // low 16 bits; "%x" takes 0x
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the path of the case, so a failing row can be
        // told apart.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParseVendorId(c.path), c.vid);
        EXPECT_EQ(ParseProductId(c.path), c.pid);
        EXPECT_EQ(ParseInterfaceNumber(c.path), c.mi);
        EXPECT_EQ(ParseCollectionNumber(c.path), c.col);
    }
}

TEST(SupportedDeviceTable, HasElevenRowsWithPartners) {
    const auto& t = SupportedDeviceTable();
    ASSERT_EQ(t.size(), 11u);
    // Every row starts detached with an empty path. Partner links must be symmetric: if row i
    // names p, then p names i back and carries the same interface role. Rows 0/2 pair 0x50C2 with
    // 0x50C3, and rows 4/6 pair 0x50EF with 0x221D.
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        EXPECT_EQ(t[i].Attached, 0);
        EXPECT_TRUE(t[i].DevicePath.isEmpty());
        if (t[i].HasPartner) {
            const auto& p = t[t[i].PartnerIndex];
            EXPECT_EQ(p.PartnerIndex, i);
            EXPECT_EQ(p.InterfaceRole, t[i].InterfaceRole);
        }
    }
    EXPECT_EQ(t[10].ProductId, 0x1630);
    EXPECT_EQ(t[10].CollectionNumber, 0);
    // The lookup needs all four keys to match. Product 0x221D with the receiver type and input
    // role resolves to row 7. Asking for the wired type on that product finds no row and returns
    // -1.
    EXPECT_EQ(FindIdentityIndex(0x320F, 0x221D, kMouseReceiver, kRoleInput), 7);
    EXPECT_EQ(FindIdentityIndex(0x320F, 0x221D, kMouseWired, kRoleCommand), -1);
}

// Columns follow the comment's order, and each field is widened to uint16_t so that a single array
// can hold a whole row. A failure names the row and the field index.
TEST(SupportedDeviceTable, RowsAreTheDocumentedNumbers) {
    // vendor, product, interface, collection, type, role, page, usage, partner, index
    const uint16_t rows[kSupportedDeviceCount][10] = {
        {0x320F, 0x50C2, 1, 4, 1, 0, 0xFF1C, 0x92, 1, 2},
        {0x320F, 0x50C2, 1, 3, 1, 0xFF, 0x000C, 0x01, 1, 3},
        {0x320F, 0x50C3, 1, 4, 9, 0, 0xFF1C, 0x92, 1, 0},
        {0x320F, 0x50C3, 1, 3, 9, 0xFF, 0x000C, 0x01, 1, 1},
        {0x320F, 0x50EF, 1, 4, 2, 0, 0xFF1C, 0x92, 1, 6},
        {0x320F, 0x50EF, 1, 3, 2, 0xFF, 0x000C, 0x01, 1, 7},
        {0x320F, 0x221D, 1, 4, 6, 0, 0xFF1C, 0x92, 1, 4},
        {0x320F, 0x221D, 1, 3, 6, 0xFF, 0x000C, 0x01, 1, 5},
        {0x320F, 0x1004, 1, 4, 3, 0, 0xFF1C, 0x92, 0, 0},
        {0x320F, 0x1004, 1, 3, 3, 0xFF, 0x000C, 0x01, 0, 0},
        {0x0C76, 0x1630, 3, 0, 7, 0, 0x000C, 0x01, 0, 0},
    };
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        const DeviceIdentity& r = SupportedDeviceTable()[i];
        const uint16_t actual[10] = {
            r.VendorId,      r.ProductId, r.InterfaceNumber, r.CollectionNumber, r.DeviceType,
            r.InterfaceRole, r.UsagePage, r.Usage,           r.HasPartner,       r.PartnerIndex};
        for (int f = 0; f < 10; ++f)
            EXPECT_EQ(actual[f], rows[i][f]) << "row " << i << " field " << f;
    }
}

// Every non-blank, non-comment line of the rules file must match the pattern exactly, with
// lowercase four-digit hex ids. Both sides are sets of (vendor, product) pairs, so the two rows of
// each product collapse into one: the 11 rows give 6 pairs.
TEST(UdevRule, GrantsAccessToExactlyTheTableDevices) {
    QFile file(QStringLiteral(NUVARO_SOURCE_DIR "/resources/udev/70-nuvaro-zr7.rules"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpression rule(
        R"re(^KERNEL=="hidraw\*", ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)re");
    std::set<std::pair<uint16_t, uint16_t>> granted;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // The '#' test looks at the untrimmed line, so a comment line must start in column one; an
        // indented '#' line reaches the pattern and fails it.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QRegularExpressionMatch m = rule.match(line);
        ASSERT_TRUE(m.hasMatch()) << "unexpected rule line: " << line.toStdString();
        granted.insert({uint16_t(m.captured(1).toUInt(nullptr, 16)),
                        uint16_t(m.captured(2).toUInt(nullptr, 16))});
    }
    std::set<std::pair<uint16_t, uint16_t>> table;
    for (const DeviceIdentity& r : SupportedDeviceTable())
        table.insert({r.VendorId, r.ProductId});
    EXPECT_EQ(granted, table);
}

// Changing the four bookkeeping fields (Attached, HasPartner, PartnerIndex, DevicePath) keeps two
// identities equal, while a different Usage makes them unequal.
TEST(IdentitiesEqual, ComparesEightFieldsOnly) {
    DeviceIdentity a = SupportedDeviceTable()[4];
    DeviceIdentity b = a;
    b.Attached = 1;
    b.HasPartner = 0;
    b.PartnerIndex = 9;
    b.DevicePath = "x";
    EXPECT_TRUE(IdentitiesEqual(a, b));
    b.Usage = 0x93;
    EXPECT_FALSE(IdentitiesEqual(a, b));
}

TEST(IdentityList, ClaimsFreeRowsAndIgnoresASecondIdenticalDevice) {
    IdentityList list;
    // CandidateFromPath fills in only what the path holds; the usage page and usage are set by
    // hand so that they fit row 4's command slot, 0xFF1C/0x92.
    DeviceIdentity c = CandidateFromPath("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04");
    EXPECT_TRUE(list.IsWantedCandidate(c));
    c.UsagePage = 0xFF1C;
    c.Usage = 0x92;
    int index = -1;
    // A successful claim writes the row's type and role back into the candidate, stores the
    // candidate's path in the row and marks the row attached.
    ASSERT_TRUE(list.ClaimRow(c, &index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(c.DeviceType, kMouseWired);
    EXPECT_EQ(c.InterfaceRole, kRoleCommand);
    EXPECT_EQ(list.Row(4).DevicePath, c.DevicePath);
    EXPECT_EQ(list.Row(4).Attached, 1);

    // Same ids on another path: row 4 is already bound, so the second device is neither wanted nor
    // claimable, and the first device keeps the row.
    DeviceIdentity second = CandidateFromPath("sim:mouse-2/cable?vid_320f&pid_50ef&mi_01&col04");
    EXPECT_FALSE(list.IsWantedCandidate(second));
    second.UsagePage = 0xFF1C;
    second.Usage = 0x92;
    EXPECT_FALSE(list.ClaimRow(second, &index));

    // Wrong usage for the slot: no row.
    DeviceIdentity odd = CandidateFromPath("x?vid_320f&pid_50ef&mi_01&col03");
    // Collection 3 is the consumer slot, which expects page 0x000C and usage 0x01, so the command
    // usage matches no row. Interface 0 has no row at all, since every mouse row uses interface 1.
    odd.UsagePage = 0xFF1C;
    odd.Usage = 0x92;
    EXPECT_FALSE(list.ClaimRow(odd, &index));
    EXPECT_FALSE(list.IsWantedCandidate(CandidateFromPath("x?vid_320f&pid_50ef&mi_00")));

    EXPECT_FALSE(list.AllRowsTaken());
    // A release succeeds only on a bound row, so the second call returns false. Afterwards the
    // freed row makes the first candidate wanted again.
    EXPECT_TRUE(list.ReleaseRow(4));
    EXPECT_FALSE(list.ReleaseRow(4));
    EXPECT_TRUE(list.IsWantedCandidate(c));
}

TEST(IdentityList, AllRowsTakenWhenEveryRowIsBound) {
    IdentityList list;
    for (const DeviceIdentity& row : SupportedDeviceTable()) {
        DeviceIdentity c = row;
        // The two rows of one product get the same path here, e.g. "p20687" for both 0x50EF rows,
        // and both claims still succeed.
        c.DevicePath = QStringLiteral("p%1").arg(row.ProductId);
        int index = -1;
        ASSERT_TRUE(list.ClaimRow(c, &index));
    }
    EXPECT_TRUE(list.AllRowsTaken());
}
