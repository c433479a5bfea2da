// Macro editor figures: showing, clearing and recording into a macro of
// 4000 steps, each with the window laid out and painted once. Prints the
// median of N runs:
//   macro load 4000 steps: N ms
//   macro clear 4000 steps: N ms
//   macro record step at 3999: N ms
//
//   nuvaro-bench-macro [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "controls/CustomControls.h"
#include "macros/HookRecords.h"
#include "panels/MacroControlUI.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "ui/UIlib.h"

namespace {

using panels::CMacroControlUI;

// Only the MacroControl tag, in any letter case, builds a control here; every other tag gets null.
struct MacroCallback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (tag.compare(QLatin1String("MacroControl"), Qt::CaseInsensitive) == 0)
            return new CMacroControlUI();
        return nullptr;
    }
};

// The editor in its own window over a fresh device folder with one macro.
struct Editor {
    // A fixed size, DPI and font set keep the layout the same in every run. If the root is not a
    // CMacroControlUI, panel stays null and main reports that the editor could not be set up. The
    // prompt callbacks answer at once with true and with an empty string.
    Editor() {
        widget.resize(900, 560);
        pm.Init(&widget);
        pm.SetDPI(96);
        pm.SetDefaultFont(QStringLiteral("Noto Sans"), 14);
        pm.AddFont(7, QStringLiteral("Noto Sans"), 14);
        pm.AddFont(8, QStringLiteral("Noto Sans"), 12);
        ui::CDialogBuilder builder;
        root = builder.Create(QString::fromLatin1(CMacroControlUI::kSkinFile), QString(), &callback,
                              &pm);
        panel = dynamic_cast<CMacroControlUI*>(root);
        if (!panel)
            return;
        pm.AttachDialog(root);
        widget.show();
        panel->SetPrompts({[](const QString&, bool) { return true; },
                           [](bool, const QString&, const QString&) { return QString(); }});
        panel->SetDeviceFolder(folder.path() + QLatin1Char('/'));
        panel->LoadMacroList();
        panel->NewMacro();
        Settle();
    }
    // The body deletes root first; pm and widget, which are members, are destroyed after it.
    ~Editor() { delete root; }

    // Layout and one paint, as the window does after a change.
    void Settle() {
        pm.UpdateLayout();
        widget.repaint();
        QCoreApplication::processEvents();
    }

    // Writes `steps` key steps into the selected macro's file.
    bool WriteSteps(int steps) const {
        // Steps alternate down and up, and each pair shares one button: i = 0 and 1 give button 4,
        // and i = 52 wraps back to 4. Delays are strings from "10" to "99". Returns true only when
        // WriteJsonFile returns 0.
        Json::Value file(Json::objectValue);
        file["Events"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < steps; ++i) {
            Json::Value event(Json::objectValue);
            event["Action"] = i % 2 ? "up" : "down";
            event["Button"] = 4 + (i / 2) % 26;
            event["Type"] = 10;
            event["Delay"] = std::to_string(10 + i % 90);
            file["Events"].append(event);
        }
        return profiles::WriteJsonFile(panel->Files().MacroFilePath(panel->GetSelectedMacro()),
                                       file) == 0;
    }

    QWidget widget;
    ui::CPaintManagerUI pm;
    MacroCallback callback;
    QTemporaryDir folder;
    ui::CControlUI* root = nullptr;
    CMacroControlUI* panel = nullptr;
};

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// v is taken by value, so sorting leaves the caller's vector alone. An even count takes the upper
// middle (four values give index 2), and an empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is forced here, overriding any value the caller set.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    int runs = 5;
    // A --runs with no value after it is ignored; a non-numeric value gives toInt 0, which is
    // raised to 1.
    for (int i = 1; i < argc; ++i)
        if (QString::fromLatin1(argv[i]) == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLatin1(argv[++i]).toInt());

    controls::RegisterCustomControls();
    panels::RegisterMacroControl();
    // The skin and the English strings must be loaded before any Editor builds the panel from
    // kSkinFile.
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    if (!rm->LoadResource(QStringLiteral("res.xml")) ||
        !rm->LoadLanguageByName(QStringLiteral("en"))) {
        std::fprintf(stderr, "the skin could not be loaded from %s\n",
                     qPrintable(platform::SkinFolder()));
        return 1;
    }

    std::vector<double> load, clear, record;
    for (int run = 0; run < runs; ++run) {
        // A fresh Editor in each run gives a new temporary folder and a new empty macro, so runs
        // do not see each other's files.
        Editor editor;
        if (!editor.panel || editor.panel->GetSelectedMacro() < 0 || !editor.WriteSteps(4000)) {
            std::fprintf(stderr, "the editor could not be set up\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        editor.panel->ShowSelectedMacro();
        editor.Settle();
        load.push_back(Ms(t));
        if (editor.panel->StepCount() != 4000) {
            std::fprintf(stderr, "loaded %d steps, not 4000\n", editor.panel->StepCount());
            return 1;
        }

        t.restart();
        editor.panel->DeleteAllSteps();
        editor.Settle();
        clear.push_back(Ms(t));

        // Writing 3999 steps and showing them happens outside the timing. The single recorded key
        // then makes the 4000th step, which the check below confirms.
        editor.WriteSteps(3999);
        editor.panel->ShowSelectedMacro();
        editor.Settle();
        // Recording must be started before RecordKeyStep is called, and it is stopped only after
        // the timing ends.
        editor.panel->StartRecording(CMacroControlUI::kRecordTime, macros::kHookMacroAppend);
        macros::KeyboardHookRecord key;
        key.scanCode = 0x1E;  // A
        key.time = 5000;
        t.restart();
        editor.panel->RecordKeyStep(macros::kHookMacroAppend, macros::kMsgKeyDown, key);
        editor.Settle();
        record.push_back(Ms(t));
        editor.panel->StopRecording();
        if (editor.panel->StepCount() != 4000) {
            std::fprintf(stderr, "recorded into %d steps, not 4000\n", editor.panel->StepCount());
            return 1;
        }
    }
    std::printf("macro load 4000 steps: %.1f ms\n", Median(load));
    std::printf("macro clear 4000 steps: %.1f ms\n", Median(clear));
    std::printf("macro record step at 3999: %.1f ms\n", Median(record));
    return 0;
}
