/*
 * Carries events from an input-capture backend to window messages on this object's thread. Install
 * and InstallHook choose a mode and the sides (keys, buttons) to deliver. StartCapture tries
 * backends in order until one starts. The started backend's callback, on whatever thread it runs,
 * appends events to a shared Queue and schedules Drain through a queued invocation. A generation
 * number in the Queue ties events to one capture. Stopping or restarting raises it and clears the
 * queue, so late callbacks and pending drains of an older capture discard their events. Drain
 * delivers events in batches, and Deliver turns each one into a message for the keyboard or mouse
 * target.
 */
#include "macros/CDeviceHook.h"

#include "macros/HookRecords.h"
#include "platform/Debug.h"

#include <QMetaObject>
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace macros {
namespace {

// Events waiting for the UI thread; more are dropped (and counted) rather
// than letting a runaway device eat the memory.
constexpr std::size_t kQueueLimit = 65536;
// Events delivered per pass of the UI thread's event loop.
constexpr std::size_t kEventsPerDrain = 256;

}  // namespace

// Held through a shared pointer, which each backend callback copies by value.
struct CDeviceHook::Queue {
    std::mutex mutex;
    std::deque<InputEvent> events;
    std::uint64_t generation = 0;  // the capture whose events are taken
    bool drainScheduled = false;
    std::uint64_t dropped = 0;

    // Drain reads this between deliveries to notice that a handler ended or restarted the capture.
    std::uint64_t Generation() {
        std::lock_guard lock(mutex);
        return generation;
    }
    // Ends the current capture's delivery; returns the next capture's id.
    std::uint64_t NextGeneration() {
        std::lock_guard lock(mutex);
        // Clearing when the number rises keeps events of the ended capture from reaching Deliver.
        events.clear();
        return ++generation;
    }
};

CDeviceHook::CDeviceHook(platform::WindowHandle target, QObject* parent)
    : QObject(parent),
      target_(target),
      mouseTarget_(target),
      factory_(&CreateBackend),
      window_(std::make_shared<WindowInputHook>()),
      queue_(std::make_shared<Queue>()) {}

CDeviceHook::~CDeviceHook() {
    Uninstall();
}

void CDeviceHook::SetBackendFactory(BackendFactory factory) {
    // An empty factory falls back to CreateBackend, so factory_ is never empty.
    factory_ = factory ? std::move(factory) : BackendFactory(&CreateBackend);
}

QString CDeviceHook::BackendName() const {
    return backend_ ? backend_->Name() : QString();
}

QString CDeviceHook::TakeNotice() {
    // A notice is returned once, then cleared.
    return std::exchange(notice_, QString());
}

std::uint64_t CDeviceHook::DroppedCount() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->dropped;
}

bool CDeviceHook::Install(int mode, bool useKeyboardHook, bool useHookDll) {
    // Uninstalling first means a repeated Install never leaves an earlier backend running.
    // Resetting refusal_ drops a refusal from an earlier attempt.
    Uninstall();
    refusal_ = {};
    mode_ = mode;
    const bool keys = useKeyboardHook && KeyboardHookMessageName(mode) != nullptr;
    const bool buttons = useHookDll && MouseHookMessageName(mode) != nullptr;
    // Returns true without a backend, with both sides left false by Uninstall.
    if (!keys && !buttons)
        return true;  // this mode reports nothing: nothing to capture
    if (!StartCapture(mode))
        return false;
    // The sides are set only after a backend started. After a failure they stay false.
    keyboardSide_ = keys;
    mouseSide_ = buttons;
    mouseTarget_ = target_;
    return true;
}

int CDeviceHook::Uninstall() {
    const bool running = static_cast<bool>(backend_);
    StopCapture();
    keyboardSide_ = false;
    mouseSide_ = false;
    // Returns 1 when a capture was running, 0 otherwise.
    return running ? 1 : 0;
}

int CDeviceHook::InstallHook(platform::WindowHandle target, int mode) {
    if (MouseHookMessageName(mode) == nullptr)
        return 1;  // nothing is reported for buttons in this mode
    // A running capture of the same mode is reused. Otherwise capture restarts, and Uninstall also
    // clears the keyboard side.
    if (!backend_ || mode != mode_) {
        Uninstall();
        refusal_ = {};
        mode_ = mode;
        if (!StartCapture(mode))
            return 0;
    }
    mouseTarget_ = target;
    mouseSide_ = true;
    return 1;
}

int CDeviceHook::UnInstallHook(platform::WindowHandle) {
    mouseSide_ = false;
    // Capture keeps running while the keyboard side still uses it.
    if (!keyboardSide_)
        StopCapture();
    return 1;
}

bool CDeviceHook::StartCapture(int mode) {
    QString unknown;
    // When the order comes back empty, `unknown` holds the name that matched no backend.
    const QStringList order = BackendOrder(mode, config_, DetectSession(), &unknown);
    if (order.isEmpty()) {
        refusal_ = HookStartResult::Refused(
            QString::fromLatin1(kTextUnknownBackend),
            QStringLiteral("there is no input backend \"%1\" (x11, evdev, window or fake)")
                .arg(unknown));
        platform::DebugLine(QStringLiteral("input hook refused: ") + refusal_.reason);
        return false;
    }
    HookStartResult first;
    for (int i = 0; i < order.size(); ++i) {
        const QString& name = order[i];
        // A factory that returns null for a name just skips it.
        std::shared_ptr<InputHook> backend =
            name == QLatin1String("window") ? window_ : factory_(name, config_);
        if (!backend)
            continue;
        // A new generation before each Start discards what earlier attempts queued and tags this
        // backend's events.
        const std::uint64_t generation = queue_->NextGeneration();
        std::shared_ptr<Queue> queue = queue_;
        CDeviceHook* self = this;
        const HookStartResult result =
            backend->Start([queue, generation, self](const InputEvent& event) {
                bool schedule = false;
                {
                    std::lock_guard lock(queue->mutex);
                    // Events of an older capture are ignored.
                    if (queue->generation != generation)
                        return;
                    // Beyond 65536 waiting events, each further event is only counted.
                    if (queue->events.size() >= kQueueLimit) {
                        ++queue->dropped;
                        return;
                    }
                    queue->events.push_back(event);
                    // Only the first event after a drain began schedules one; later events join
                    // the same pass.
                    schedule = !std::exchange(queue->drainScheduled, true);
                }
                if (schedule)
                    QMetaObject::invokeMethod(
                        self, [self] { self->Drain(); }, Qt::QueuedConnection);
            });
        if (result.ok()) {
            backend_ = std::move(backend);
            // The window-only notice is given at most once per object, and only when "window" was
            // not first in the order.
            if (name == QLatin1String("window") && i > 0 && !windowNoticeGiven_) {
                windowNoticeGiven_ = true;
                notice_ = QString::fromLatin1(kTextWindowOnly);
            }
            platform::DebugLine(
                QStringLiteral("input hook: %1 capture, mode %2").arg(name).arg(mode));
            return true;
        }
        platform::DebugLine(QStringLiteral("input hook: %1 refused: %2").arg(name, result.reason));
        // Keeps the first refusal. If none was recorded, a generic refusal is used below.
        if (first.ok())
            first = result;
    }
    // Discards anything queued by backends that failed to start.
    queue_->NextGeneration();
    refusal_ = first.ok() ? HookStartResult::Refused(QString::fromLatin1(kTextStartFailed),
                                                     QStringLiteral("no input backend started"))
                          : first;
    return false;
}

void CDeviceHook::StopCapture() {
    // The number rises before Stop, so events arriving while the backend stops are dropped. It
    // rises even when no backend runs.
    queue_->NextGeneration();
    if (!backend_)
        return;
    backend_->Stop();
    backend_.reset();
    platform::DebugLine(QStringLiteral("input hook: capture ended"));
}

void CDeviceHook::Drain() {
    std::vector<InputEvent> batch;
    std::uint64_t generation = 0;
    bool more = false;
    {
        std::lock_guard lock(queue_->mutex);
        // The flag is cleared, then set again when events remain. In that case this pass schedules
        // the next one itself, and callbacks add no extra drain.
        queue_->drainScheduled = false;
        generation = queue_->generation;
        // For example, 600 waiting events go out in passes of 256, 256 and 88.
        const std::size_t n = std::min(queue_->events.size(), kEventsPerDrain);
        batch.assign(queue_->events.begin(), queue_->events.begin() + static_cast<long>(n));
        queue_->events.erase(queue_->events.begin(), queue_->events.begin() + static_cast<long>(n));
        more = !queue_->events.empty();
        queue_->drainScheduled = more;
    }
    // The rest waits for the next pass, so input and timers keep flowing.
    if (more)
        QMetaObject::invokeMethod(
            this, [this] { Drain(); }, Qt::QueuedConnection);
    for (const InputEvent& event : batch) {
        // A handler may have ended or restarted the capture.
        if (queue_->Generation() != generation)
            return;
        Deliver(event);
    }
}

void CDeviceHook::Deliver(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Key) {
        const char* name = KeyboardHookMessageName(mode_);
        if (!keyboardSide_ || !name)
            return;
        // Key capture takes every key of the key table, recordings only the
        // keys a macro can hold.
        std::optional<KeyboardHookEvent> key =
            MakeKeyboardHookEvent(event, mode_ == kHookSingleKey);
        if (!key)
            return;
        ++delivered_;
        platform::Send(target_, platform::RegisterWindowMessage(QString::fromLatin1(name)),
                       key->message, reinterpret_cast<platform::LParam>(&key->record));
        return;
    }
    const char* name = MouseHookMessageName(mode_);
    if (!mouseSide_ || !name)
        return;
    std::optional<MouseHookEvent> button = MakeMouseHookEvent(event);
    if (!button)
        return;
    ++delivered_;
    // Button messages go to mouseTarget_, which InstallHook can set apart from target_.
    platform::Send(mouseTarget_, platform::RegisterWindowMessage(QString::fromLatin1(name)),
                   button->message, reinterpret_cast<platform::LParam>(&button->record));
}

}  // namespace macros
