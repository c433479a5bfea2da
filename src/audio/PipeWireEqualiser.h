// The equaliser on PipeWire: a filter-chain sink (pre-gain and ten peaking
// filters) loaded into the program's own PipeWire context, playing into the
// headset's output node (the node whose "api.alsa.card" is the headset's
// card). Band changes set the running filters' controls. While it runs it
// takes over as default output if the headset was the default, and gives
// the default back when it is switched off, the headset goes or the program
// quits.
//
// Used from the UI thread; PipeWire events arrive on the context's own
// thread and are handed to the UI thread.
#pragma once

#include "audio/EqualiserGraph.h"

#include <QObject>
#include <QString>
#include <memory>

namespace audio {

class PipeWireEqualiser : public QObject {
    Q_OBJECT
public:
    PipeWireEqualiser();
    ~PipeWireEqualiser() override;

    // Connects to the PipeWire server. False with a reason when none runs;
    // the settings are then only kept.
    bool Start(QString* error);
    // Unloads the filter, gives the default output back, disconnects.
    void Stop();
    bool Connected() const;

    // The headset card's index; -1 when the card is gone.
    void SetCard(int index);
    void SetEnabled(bool on);
    void SetGains(const EqGains& gains);
    bool Enabled() const { return enabled_; }
    const EqGains& Gains() const { return gains_; }

    // True while PipeWire has an output node for the card.
    bool HasHeadsetSink() const;
    // True while the filter is loaded.
    bool Filtering() const;
    // The node name of the headset's output, empty when none.
    QString HeadsetSinkName() const;

signals:
    // The headset's node came or went, the filter was loaded or unloaded,
    // or the server went away.
    void StateChanged();

private:
    struct Impl;
    void Update();

    std::unique_ptr<Impl> impl_;
    int card_ = -1;
    bool enabled_ = false;
    EqGains gains_{};
};

}  // namespace audio
