#include "audio/CardWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace audio {

namespace {
// udev creates a card's nodes one by one and sets their access afterwards.
constexpr int kSettleMs = 150;
}  // namespace

CardWatch::CardWatch(QString devSnd) : devSnd_(std::move(devSnd)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &CardWatch::CardsChanged);
}

CardWatch::~CardWatch() = default;

bool CardWatch::Start() {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        Rewatch();
        settle_.start();
    });
    Rewatch();
    return !watcher_->directories().isEmpty();
}

void CardWatch::Stop() {
    settle_.stop();
    watcher_.reset();
}

void CardWatch::Rewatch() {
    if (!watcher_)
        return;
    const QString parent = QFileInfo(devSnd_).absolutePath();
    const bool present = QFileInfo(devSnd_).isDir();
    const QStringList watched = watcher_->directories();
    if (present && !watched.contains(devSnd_))
        watcher_->addPath(devSnd_);
    // The parent tells when the folder comes back after the last card left.
    if (!watched.contains(parent) && QFileInfo(parent).isDir())
        watcher_->addPath(parent);
}

}  // namespace audio
