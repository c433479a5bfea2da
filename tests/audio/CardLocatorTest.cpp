/*
 * Checks FindCard on fixture /proc/asound trees. It must pick the card whose usbid file holds the
 * wanted id, accepting upper or lower case and an optional trailing newline. When several cards
 * match, the lowest card index wins. From the pcmN folders it reports playback and capture device
 * numbers, and it rejects near misses, empty or oversized files, and a missing root.
 */
#include "AudioTestSupport.h"
#include "audio/CardLocator.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using audio::FindCard;
using audiotest::MakeCard;

// Card 3 has pcm0p, pcm0c and pcm1p, giving playback {0, 1} and capture {0}. Card 12 also matches
// but loses on index. The link and the oss folder are not cardN folders.
TEST(CardLocator, FindsTheHeadsetAmongOtherCards) {
    QTemporaryDir dir;
    const QString root = dir.path();
    MakeCard(root, 0, QByteArray(), {"pcm0p", "pcm0c"});  // on-board, no usbid
    MakeCard(root, 1, "046d:0a44\n", {"pcm0p"});          // another USB headset
    MakeCard(root, 3, "0C76:1630\n", {"pcm0p", "pcm0c", "pcm1p"});
    MakeCard(root, 12, "0c76:1630", {"pcm0p"});  // a second one: the lower index wins
    // The id links of /proc/asound name the same cards and are skipped.
    QFile::link(root + "/card1", root + "/Headset");
    QDir().mkpath(root + "/oss");

    const auto card = FindCard(root);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->index, 3);
    EXPECT_EQ(card->playback, (std::vector<int>{0, 1}));
    EXPECT_EQ(card->capture, (std::vector<int>{0}));
}

// Card 2 is the only card, so any match would have to come from these contents. "xx0c76:1630"
// shows that the id must be the whole file, not a substring.
TEST(CardLocator, NoMatchMeansNoCard) {
    struct Case {
        const char* what;
        QByteArray usbId;
    };
    const Case cases[] = {
        {"other device", "0c76:1631\n"},
        {"empty file", ""},
        {"garbage", QByteArray(5000, 'x')},
        {"id inside a longer text", "xx0c76:1630"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        MakeCard(dir.path(), 2, c.usbId, {"pcm0p"});
        EXPECT_FALSE(FindCard(dir.path()).has_value()) << c.what;
    }
    // A root that does not exist gives no card rather than an error.
    EXPECT_FALSE(FindCard("/nonexistent/asound").has_value());
}

// Folder names that do not fit pcm<number><p or c> are ignored, so the card is found but has no
// streams.
TEST(CardLocator, CardWithoutStreamsHasNoEndpoints) {
    QTemporaryDir dir;
    MakeCard(dir.path(), 4, "0c76:1630\n", {"pcmXp", "pcm0x"});
    const auto card = FindCard(dir.path());
    ASSERT_TRUE(card.has_value());
    EXPECT_TRUE(card->playback.empty());
    EXPECT_TRUE(card->capture.empty());
}
