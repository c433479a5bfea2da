// Capture from the kernel's input nodes (/dev/input/event*), for sessions
// where the display server does not share other programs' input (Wayland).
// Nodes are opened read-only and never grabbed, so every program keeps
// getting its keys. Needs read access to the nodes (the "input" group).
#pragma once

#include "macros/InputHook.h"

#include <functional>
#include <memory>
#include <vector>

namespace macros {

class EvdevInputHook : public InputHook {
public:
    // Reads the pressed keys and buttons of a node into `bits` (one bit per
    // code, KEY_CNT bits); false when the node cannot tell.
    using KeyStateQuery = std::function<bool(int fd, std::vector<unsigned char>& bits)>;

    struct Options {
        QString inputDir = QStringLiteral("/dev/input");
        // Replaces the kernel query (EVIOCGKEY), for tests.
        KeyStateQuery keyState;
        // How often nodes that appeared since the start are looked for.
        int rescanMs = 1000;
    };

    EvdevInputHook();
    explicit EvdevInputHook(Options options);
    ~EvdevInputHook() override;

    QString Name() const override { return QStringLiteral("evdev"); }
    // Refuses (kTextNoInputAccess) when no node with keys or mouse buttons
    // can be read. FIFOs named event* are read as nodes too (test streams).
    HookStartResult Start(InputSink sink) override;
    void Stop() override;
    bool IsRunning() const override;
    // Nodes being read; for tests and diagnostics.
    int OpenNodeCount() const;

    struct Capture;

private:
    Options options_;
    std::unique_ptr<Capture> capture_;
};

}  // namespace macros
