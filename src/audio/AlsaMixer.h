// One open ALSA simple mixer of the headset's card: the microphone and
// monitoring elements, their levels on the mapped-volume curve, their mute
// switches and decibel values, and change events from the mixer's poll
// descriptors (handled on the thread the object lives on, the UI thread).
#pragma once

#include "audio/MixerElements.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace audio {

class AlsaMixer : public QObject {
    Q_OBJECT
public:
    enum class Path { Microphone, Monitoring };

    AlsaMixer();
    ~AlsaMixer() override;

    // Opens an ALSA control device ("hw:1", or a named one such as "pulse")
    // and chooses the elements. False with a reason when it cannot be opened.
    bool Open(const QString& device, QString* error);
    void Close();
    bool IsOpen() const { return mixer_ != nullptr; }

    std::vector<MixerElementInfo> Elements() const;
    bool HasLevel(Path path) const;
    bool HasSwitch(Path path) const;

    // Each returns an AudioResult.
    int ReadLevel(Path path, double* scalar) const;
    int WriteLevel(Path path, double scalar);
    int ReadMuted(Path path, bool* muted) const;
    int WriteMuted(Path path, bool muted);
    int ReadDb(Path path, double* dB) const;
    int ReadDbRange(Path path, double* minDb, double* maxDb) const;
    // Decibels per raw step.
    int ReadDbStep(Path path, double* step) const;

signals:
    // Events were handled: values may differ from what was last read.
    void Changed();
    // The control device failed (the card was removed); the mixer is closed.
    void Lost();

private:
    snd_mixer_elem_t* Element(Path path) const;
    void WatchDescriptors();
    void DropNotifiers(bool later);
    void HandleEvents();

    snd_mixer_t* mixer_ = nullptr;
    QString microphone_;  // element names and indexes chosen at open
    unsigned microphoneIndex_ = 0;
    QString monitoring_;
    unsigned monitoringIndex_ = 0;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace audio
