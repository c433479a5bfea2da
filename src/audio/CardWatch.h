// Watches the sound device folder (/dev/snd) for cards coming and going and
// reports each burst of changes once, shortly after it settles. When the
// folder does not exist yet (no card since boot) its parent is watched until
// it appears.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QFileSystemWatcher;

namespace audio {

class CardWatch : public QObject {
    Q_OBJECT
public:
    explicit CardWatch(QString devSnd);
    ~CardWatch() override;

    // False when nothing could be watched (no inotify); the owner then has
    // only its own rescans.
    bool Start();
    void Stop();

signals:
    void CardsChanged();

private:
    void Rewatch();

    QString devSnd_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    QTimer settle_;
};

}  // namespace audio
