/*
 * Starts the built zr7ctl tool as a child process against simulated devices and checks its stdout,
 * stderr and exit codes. The areas are: listing table rows, decoding the information block,
 * tracing reports, one-line errors, number parsing, device memory kept between runs, and dumps
 * that include the headset's sound card. The fixture's temporary folder is the tool's data home.
 * Runs inside one test therefore share virtual device memory, while separate tests do not.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "sim/VirtualSoundCard.h"

namespace {

// code stays -1 when the tool does not finish in time; out and err then stay empty.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// zr7ctl with a data folder of its own (the virtual devices' memory lives
// there) and without debug output, which would add lines to stderr.
class Zr7ctl : public ::testing::Test {
protected:
    // The tool is looked up in the test binary's own folder and given 20 s to finish.
    ToolRun Run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("NUVARO_DEBUG");
        env.insert("XDG_DATA_HOME", data.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/zr7ctl", args);
        ToolRun r;
        if (!p.waitForFinished(20000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    QTemporaryDir data;
};

}  // namespace

TEST_F(Zr7ctl, ListShowsEverySimulatedRow) {
    const ToolRun r = Run({"--simulate=all", "list"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // One line per table row, 11 in all. Row 6 is the receiver's command collection (0x221D,
    // col04), and row 10 is the headset.
    EXPECT_EQ(lines.size(), 11);
    EXPECT_TRUE(r.out.contains(QRegularExpression(
        R"(^ 6  mouse-receiver +command  sim:mouse/receiver\?vid_320f&pid_221d&mi_01&col04$)",
        QRegularExpression::MultilineOption)));
    EXPECT_TRUE(r.out.contains("10  headset"));
}

TEST_F(Zr7ctl, InfoDecodesTheInformationBlock) {
    const ToolRun r = Run({"--simulate", "info", "mouse"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("key count: 11\n"));
    EXPECT_TRUE(r.out.contains("sensor: 0x3325\n"));
    EXPECT_TRUE(r.out.contains("dpi range: 200..25000 (index 0..148)\n"));
}

TEST_F(Zr7ctl, TraceShowsEveryReportAndReadPrintsHex) {
    const ToolRun r =
        Run({"--simulate=keyboard", "--trace", "read", "keyboard", "settings", "0", "60"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // A trace line is "> " for a sent report or "< " for a received one, followed by all 64 bytes
    // as lowercase two-digit hex.
    const QRegularExpression report(R"(^[<>] [0-9a-f]{2}( [0-9a-f]{2}){63}$)");
    int sent = 0, received = 0;
    for (const QString& l : lines) {
        if (l.startsWith("> ") || l.startsWith("< ")) {
            EXPECT_TRUE(report.match(l).hasMatch()) << l.toStdString();
            (l[0] == '>' ? sent : received)++;
        }
    }
    EXPECT_EQ(sent, 2);  // 56 + 4 bytes on the wired channel
    EXPECT_EQ(received, 2);
    // Read data is printed as a hex dump with a four-digit offset in front.
    EXPECT_TRUE(r.out.contains("0000: 00 01 04 02 00 01 ff"));
}

// The first pattern needs an id 04 report with 0x40 in byte 3, discarded while command 03 was
// awaited. The second needs the key report 03 01 05, dropped because no reader has its collection
// open.
TEST_F(Zr7ctl, TraceShowsDiscardedAndDroppedReportsWithTheReason) {
    // Keys pressed while commands run: zr7ctl reads only the command
    // collection, so the key reports reach nobody, and the unrelated report
    // before each answer is not taken for it.
    const ToolRun r = Run({"--simulate=mouse", "--simulate-keys", "--trace", "info", "mouse"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("key count: 11\n"));
    EXPECT_TRUE(r.out.contains(QRegularExpression(
        R"(^! discarded, not the answer: 04 [0-9a-f]{2} [0-9a-f]{2} 40 .* \(waiting for command 03\)$)",
        QRegularExpression::MultilineOption)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QRegularExpression(R"(^! dropped, no reader for its collection: 03 01 05( \(.*\))?$)",
                           QRegularExpression::MultilineOption)))
        << r.out.toStdString();
}

TEST_F(Zr7ctl, ErrorsAreOneLineWithAnExitCode) {
    struct Case {
        QStringList args;
        int code;
        const char* text;
    };
    // Exit code 1 is for a missing device or a device that answers with status 0xFF, and 2 for bad
    // arguments; every message is a single stderr line. Address 700 is decimal, so it prints as
    // 0x02bc. 0xfff0 plus 32 reaches 0x10010, which is past 0xffff. Plain numbers are decimal, so
    // "1e" is not an address.
    const Case cases[] = {
        {{"--simulate=mouse", "info", "keyboard"}, 1, "no keyboard found"},
        {{"--simulate", "read", "mouse", "settings", "700", "10"},
         1,
         "status 0xFF), reading 10 bytes at address 0x02bc"},
        {{"--simulate=mouse-receiver", "raw", "mouse-receiver", "0x99"}, 1, "status 0xFF"},
        {{"--simulate", "info", "trackball"}, 2, "unknown model"},
        {{"--simulate=nothing", "list"}, 2, "unknown model 'nothing' (known: mouse,"},
        {{"--simulate=mouse,auto", "list"}, 2, "'auto' cannot be combined"},
        {{"dump", "mouse"}, 2, "only with --simulate"},
        {{"--simulate-keys", "list"}, 2, "--simulate-keys works only with --simulate"},
        {{"--simulate", "raw", "mouse", "1", "2", "0", "abc"}, 2, "bad hex data"},
        {{"--simulate", "raw", "mouse", "6", "1", "0", "0102"}, 2, "more than LENGTH 1"},
        {{"--simulate", "read", "mouse", "settings", "0xfff0", "32"},
         2,
         "32 bytes at address 0xfff0 run past"},
        {{"--simulate", "read", "mouse", "settings", "0", "0x"}, 2, "bad length '0x'"},
        {{"--simulate", "read", "mouse", "settings", "1e", "4"}, 2, "bad address '1e'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.text)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

TEST_F(Zr7ctl, NumbersAreDecimalOrHexNeverOctal) {
    // Command 010 is 10 (0x0a), 08 is 8; both reach the device as such.
    for (const auto& [text, id] : {std::pair{"010", "0a"}, {"08", "08"}, {"0x1A", "1a"}}) {
        // In a line "> 04 aa bb cc", mid(11, 2) is report byte 3, where the command number lands.
        const ToolRun r = Run({"--simulate=mouse", "--trace", "raw", "mouse", text, "1"});
        const QString sent = r.out.section('\n', 0, 0);
        EXPECT_TRUE(sent.startsWith(QStringLiteral("> 04 ")) && sent.mid(11, 2) == id)
            << text << ": " << sent.toStdString();
    }
}

TEST_F(Zr7ctl, WritesOfOneRunShowInTheDumpOfTheNext) {
    // Length 1 at address 20 with data 05: 20 is 0x14, so the byte shows up fifth in the dump's
    // 0010 line.
    const ToolRun write = Run({"--simulate=mouse", "raw", "mouse", "0x06", "1", "20", "05"});
    ASSERT_EQ(write.code, 0) << write.err.toStdString();
    const ToolRun dump = Run({"--simulate=mouse", "dump", "mouse"});
    ASSERT_EQ(dump.code, 0);
    const QString settings = dump.out.mid(dump.out.indexOf("[settings]"));
    EXPECT_TRUE(settings.contains("\n0010: 02 00 02 00 05 ")) << settings.left(200).toStdString();
    // --help names the folder.
    const ToolRun help = Run({"--help"});
    // The help text names the virtual devices folder under the data home set by the fixture.
    EXPECT_TRUE(help.out.contains(data.path() + "/NUVARO ZR7/VirtualDevices/"));
}

TEST_F(Zr7ctl, DumpPrintsTheVirtualMemory) {
    const ToolRun r = Run({"--simulate=mousepad", "dump", "mousepad"});
    ASSERT_EQ(r.code, 0);
    // A dump starts with the model and firmware line, then one "[name] N bytes" header per memory
    // block.
    EXPECT_TRUE(r.out.startsWith("# mousepad firmware 0100\n[info] 34 bytes\n"));
    EXPECT_TRUE(r.out.contains("[status] 64 bytes"));
}

TEST_F(Zr7ctl, HeadsetDumpShowsItsSoundCardAsTheProgramLeftIt) {
    // What the program set on the virtual headset's card, in the folder the
    // two share.
    {
        // The inner block ends the card's life before the tool runs, so the tool finds only what
        // the shared folder holds.
        sim::VirtualSoundCard card;
        ASSERT_TRUE(card.SetStorageFolder(data.path() + "/NUVARO ZR7/VirtualDevices"));
        ASSERT_TRUE(
            card.ChangeElsewhere("VolumeScalarControl", audio::PropertyValue::Float(0.37f)));
        ASSERT_TRUE(card.ChangeElsewhere("EQ_Slider3", audio::PropertyValue::Int(-6)));
    }
    const ToolRun r = Run({"--simulate=headset", "dump", "headset"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[leds] 84 bytes"));
    EXPECT_TRUE(r.out.contains("\nsound card: present"));
    EXPECT_TRUE(r.out.contains("\nVolumeScalarControl = 0.37\n"));
    EXPECT_TRUE(r.out.contains("\nEQ_Slider3 = -6\n"));
}
