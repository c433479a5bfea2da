// The skin picker on the real skin: what each swatch broadcasts, what
// "main.ini" keeps, and the picture the main window starts with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"
#include "appearance/SkinFrame.h"
#include "appearance/SkinObserver.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

using namespace appearance;

namespace {

// Records every broadcast payload in arrival order, then runs the optional hook, so a test can
// check payloads and also act on the observer while a broadcast is running.
struct Recorder : SkinReceiver {
    std::vector<SkinChangedParam> got;
    std::function<void()> onReceive;
    void ReceiveSkin(const SkinChangedParam& p) override {
        got.push_back(p);
        // The hook runs after push_back, so when it acts on the observer the payload it just
        // received is already recorded.
        if (onReceive)
            onReceive();
    }
};

// b is added once and a twice; b's hook removes one entry for a. The expected order b then a means
// only the first entry for a was removed, the second entry was still called once, and duplicates
// are kept as separate entries.
TEST(SkinObserverTest, BroadcastsInOrderAndRemovesTheFirstOccurrence) {
    SkinObserver observer;
    Recorder a, b;
    std::vector<char> order;
    a.onReceive = [&] { order.push_back('a'); };
    b.onReceive = [&] {
        order.push_back('b');
        observer.RemoveReceiver(&a);  // removed during a broadcast: not called again
    };
    observer.AddReceiver(&b);
    observer.AddReceiver(&a);
    observer.AddReceiver(&a);
    // Aggregate order is isColour, then colour, then a third member left default-constructed.
    observer.Broadcast({true, 0xFF102030, {}});
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
    // Two entries remain: b, and the second entry for a.
    EXPECT_EQ(observer.ReceiverCount(), 2);
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_TRUE(b.got[0].isColour);
    EXPECT_EQ(b.got[0].colour, 0xFF102030u);
}

// Each test gets the real skin resources in English, a main.ini path inside a fresh temporary
// directory that has not been created yet, and a shown owner widget to host the pop-up.
class SkinFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource path must be set before LoadResource, which reads res.xml relative to it.
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")));
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguageByName(QStringLiteral("en")));
        ASSERT_TRUE(dir_.isValid());
        // Only the path is built; the file does not exist until the frame or WriteSkinChoice
        // writes it, which is what the "not kept" checks rely on.
        ini_ = dir_.filePath(QStringLiteral("main.ini"));
        // The observer is a process-wide instance that outlives the fixture, so TearDown must
        // unregister receiver_ before it is destroyed.
        SkinObserver::Instance().AddReceiver(&receiver_);
        owner_.resize(1000, 640);
        owner_.show();
    }
    void TearDown() override {
        SkinObserver::Instance().RemoveReceiver(&receiver_);
        // frame_ is a QPointer and becomes null once the frame has deleted itself, so only a frame
        // that is still open is deleted here.
        if (frame_)
            delete frame_.data();
    }
    // The chooseFile hook reads chosenFile_ when it is called, not when Open runs, so a test may
    // set the answer before or after opening; showMessage only records the message id instead of
    // showing a box.
    CSkinFrame* Open() {
        SkinFrameHooks hooks;
        hooks.chooseFile = [this](QWidget*) { return chosenFile_; };
        hooks.showMessage = [this](QWidget*, const QString& id) { messages_ << id; };
        frame_ = new CSkinFrame(ini_, hooks, 96);
        frame_->Create(&owner_, QStringLiteral("UISkinFrame"), ui::UI_WNDSTYLE_DIALOG,
                       ui::UI_WNDSTYLE_EX_POPUP);
        frame_->ShowWindow(true, true);
        return frame_.data();
    }
    // Several swatches share one name, so this collects every ButtonUI under the root whose name
    // matches, in the order FindSubControlsByClass returns them.
    std::vector<ui::CControlUI*> All(const char* name) {
        std::vector<ui::CControlUI*> found;
        auto& pm = frame_->GetPaintManager();
        for (ui::CControlUI* c :
             pm.FindSubControlsByClass(pm.GetRoot(), QStringLiteral("ButtonUI")))
            if (c->GetName() == QLatin1String(name))
                found.push_back(c);
        return found;
    }
    // Layout is updated first so that visibility and geometry are current; the click lands at the
    // centre of the control in its own coordinates.
    void Click(ui::CControlUI* c) {
        ASSERT_TRUE(c);
        frame_->GetPaintManager().UpdateLayout();
        ASSERT_TRUE(c->isVisible()) << c->GetName().toStdString();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    }
    // An unknown name yields null, which the ASSERT in the other overload reports.
    void Click(const char* name) { Click(frame_->FindControl(QString::fromLatin1(name))); }
    // Reads SKINIMAGE/<key>; a missing file or key gives an empty string.
    QString IniValue(const char* key) {
        QSettings s(ini_, QSettings::IniFormat);
        return s.value(QStringLiteral("SKINIMAGE/") + QLatin1String(key)).toString();
    }

    QTemporaryDir dir_;
    QString ini_;
    QWidget owner_;
    QPointer<CSkinFrame> frame_;
    Recorder receiver_;
    // nullopt makes the chooseFile hook behave like a cancelled file dialog.
    std::optional<QString> chosenFile_;
    QStringList messages_;
};

// A colour is broadcast with the swatch's own background colour and is not saved. A picture is
// broadcast with the path stored in the swatch's user data and saved with FLAGS 1. Reset
// broadcasts the default picture and saves it with FLAGS 0.
TEST_F(SkinFrameTest, ColourPictureAndResetBroadcastAndKeepOnlyPictures) {
    Open();
    auto colours = All("skin_color");
    // At least four colour swatches are required, although only the one at position 1 is clicked.
    ASSERT_GE(colours.size(), 4u);
    Click(colours[1]);
    ASSERT_EQ(receiver_.got.size(), 1u);
    EXPECT_TRUE(receiver_.got[0].isColour);
    EXPECT_EQ(receiver_.got[0].colour, colours[1]->GetBkColor());
    EXPECT_FALSE(QFile::exists(ini_));  // a colour is not kept

    // The picture swatches sit on a page that this button shows; Click asserts visibility, so the
    // page must be opened first.
    Click("skin_image_btn");
    auto pictures = All("skin_image");
    ASSERT_GE(pictures.size(), 2u);
    Click(pictures[1]);
    ASSERT_EQ(receiver_.got.size(), 2u);
    EXPECT_FALSE(receiver_.got[1].isColour);
    EXPECT_EQ(receiver_.got[1].picture, pictures[1]->GetUserData());
    // A built-in picture is given relative to the skin folder and must pass the same usability
    // check used for custom files.
    EXPECT_TRUE(IsUsablePicture(receiver_.got[1].picture, platform::SkinFolder()));
    EXPECT_EQ(IniValue("FLAGS"), "1");
    EXPECT_EQ(IniValue("IMAGE"), pictures[1]->GetUserData());

    Click("skin_reset");
    ASSERT_EQ(receiver_.got.size(), 3u);
    EXPECT_EQ(receiver_.got[2].picture, "common/background.png");
    EXPECT_EQ(IniValue("FLAGS"), "0");
    EXPECT_EQ(IniValue("IMAGE"), "common/background.png");
}

// The ini is seeded with a kept picture. A cancelled dialog produces nothing. A text file with a
// .png name is refused with a message. A real 40 by 30 PNG is broadcast once with its absolute
// path. In no case is the kept entry replaced.
TEST_F(SkinFrameTest, CustomFileCancelledRefusedOrShownButNeverKept) {
    ASSERT_TRUE(WriteSkinChoice(ini_, true, QStringLiteral("skin/bg_grid.png")));
    const QString notAPicture = dir_.filePath(QStringLiteral("notes.png"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is text");
    }
    const QString picture = dir_.filePath(QStringLiteral("mine.png"));
    // The pixel contents are uninitialised but the file is a valid PNG, because save picks the
    // format from the suffix.
    QImage(40, 30, QImage::Format_RGB32).save(picture);

    struct Case {
        std::optional<QString> file;
        int broadcasts;
        QStringList messages;
    } cases[] = {
        {std::nullopt, 0, {}},
        {notAPicture, 0, {QStringLiteral("skin_custom_refused")}},
        {picture, 1, {}},
    };
    for (const Case& c : cases) {
        receiver_.got.clear();
        messages_.clear();
        chosenFile_ = c.file;
        Open();
        Click("skin_Custom");
        // The picker goes first; the dialog follows once the click is handled.
        ASSERT_TRUE(testsupport::SpinUntil([&] { return frame_.isNull(); }));
        // The short event-processing wait lets the refusal message, which follows the closing,
        // reach the hook before messages_ is checked.
        QTest::qWait(20);
        EXPECT_EQ(int(receiver_.got.size()), c.broadcasts)
            << c.file.value_or("cancel").toStdString();
        EXPECT_EQ(messages_, c.messages);
        if (c.broadcasts) {
            EXPECT_EQ(receiver_.got[0].picture, picture);
        }
        EXPECT_EQ(IniValue("IMAGE"), "skin/bg_grid.png");  // never kept
    }
}

// Both Escape and close() must end with the frame deleting itself, shown by frame_ becoming null.
TEST_F(SkinFrameTest, EscapeAndAClickElsewhereClose) {
    Open();
    QTest::keyClick(frame_.data(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return frame_.isNull(); }));
    Open();
    frame_->close();  // what Qt does with a pop-up on a click outside it
    EXPECT_TRUE(testsupport::SpinUntil([&] { return frame_.isNull(); }));
}

// A PNG whose header announces 40000 x 40000 RGBA pixels: more than the
// image reader may allocate.
QByteArray HugePngHeader() {
    // Computes the bitwise reflected CRC-32 that PNG chunks carry. (0u - (crc & 1u)) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is XORed in only for a 1 bit,
    // without a branch.
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : data) {
            crc ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores lengths, sizes and checksums big-endian.
    auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // A chunk is the length of its data alone, then type plus data, then the CRC of type plus
    // data.
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body + be32(crc32(body));
    };
    // 40000 × 40000 = 1.6e9 pixels; at 4 bytes per RGBA pixel that is 6.4e9 bytes.
    const QByteArray ihdr = be32(40000) + be32(40000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // IDAT is empty, so a refusal can only come from the header's dimensions, not from decoding
    // pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", {}) +
           chunk("IEND", {});
}

TEST_F(SkinFrameTest, AHugePictureIsRefusedAndNothingChanges) {
    const QString huge = dir_.filePath(QStringLiteral("huge.png"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(HugePngHeader());
    }
    // The size limit already applies in the plain check, before the picker is involved.
    EXPECT_FALSE(IsUsablePicture(huge, platform::SkinFolder()));
    chosenFile_ = huge;
    Open();
    Click("skin_Custom");
    ASSERT_TRUE(testsupport::SpinUntil([&] { return frame_.isNull(); }));
    QTest::qWait(20);
    EXPECT_TRUE(receiver_.got.empty());
    EXPECT_EQ(messages_, QStringList{QStringLiteral("skin_custom_refused")});
}

// The start picture is the kept one only if its flag is true and the picture is usable. A missing
// file, a reset flag, a missing picture or an unreadable one all give the default.
TEST_F(SkinFrameTest, StartPictureFallsBackUnlessAUsablePictureIsKept) {
    const QString skin = platform::SkinFolder();
    const QString broken = dir_.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The correct signature followed by garbage gets past a signature check but cannot be read
        // as an image.
        f.write("\x89PNG\r\n\x1a\n garbage");
    }
    struct Case {
        const char* what;
        std::optional<std::pair<bool, QString>> written;
        QString expected;
    } cases[] = {
        {"no file", std::nullopt, "common/background.png"},
        {"reset", std::pair{false, QStringLiteral("skin/bg_grid.png")}, "common/background.png"},
        {"kept", std::pair{true, QStringLiteral("skin/bg_grid.png")}, "skin/bg_grid.png"},
        {"missing", std::pair{true, QStringLiteral("skin/none.png")}, "common/background.png"},
        {"unreadable", std::pair{true, broken}, "common/background.png"},
    };
    for (const Case& c : cases) {
        // Removing the ini before each case keeps one case's write from leaking into the next, and
        // gives the "no file" case its empty start.
        QFile::remove(ini_);
        if (c.written) {
            // The arguments are the flag, then the picture path, which may be relative to the skin
            // folder or absolute.
            ASSERT_TRUE(WriteSkinChoice(ini_, c.written->first, c.written->second));
        }
        EXPECT_EQ(StartBackgroundPicture(ini_, skin), c.expected) << c.what;
    }
}

}  // namespace
