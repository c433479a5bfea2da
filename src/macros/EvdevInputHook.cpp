#include "macros/EvdevInputHook.h"

#include "macros/CaptureThread.h"
#include "platform/Debug.h"
#include "profiles/KeyCodeTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace macros {
namespace {

constexpr int kKeyBytes = (KEY_CNT + 7) / 8;
// Events read from one node before the stop request is looked at again.
constexpr int kEventsPerPass = 1024;

bool TestBit(const std::vector<unsigned char>& bits, int code) {
    const std::size_t byte = static_cast<std::size_t>(code) / 8;
    return byte < bits.size() && (bits[byte] & (1u << (code % 8))) != 0;
}

void SetBit(std::vector<unsigned char>& bits, int code, bool on) {
    const std::size_t byte = static_cast<std::size_t>(code) / 8;
    if (byte >= bits.size())
        return;
    if (on)
        bits[byte] |= static_cast<unsigned char>(1u << (code % 8));
    else
        bits[byte] &= static_cast<unsigned char>(~(1u << (code % 8)));
}

bool IsButtonCode(int code) {
    return code >= kButtonLeft && code <= kButtonBack;
}

// A key of the key table or a mouse button a macro can hold.
bool IsWatchedCode(int code) {
    if (IsButtonCode(code))
        return true;
    const int row = profiles::FindKeyRowByLinuxCode(code);
    return row >= 0 && row < profiles::kRecordableKeyRowCount;
}

bool KernelKeyState(int fd, std::vector<unsigned char>& bits) {
    bits.assign(kKeyBytes, 0);
    return ioctl(fd, EVIOCGKEY(kKeyBytes), bits.data()) >= 0;
}

// True when an input device reports at least one watched code.
bool HasWatchedKeys(int fd) {
    std::vector<unsigned char> bits(kKeyBytes, 0);
    if (ioctl(fd, EVIOCGBIT(EV_KEY, kKeyBytes), bits.data()) < 0)
        return false;
    for (int code = 1; code < KEY_CNT; ++code)
        if (TestBit(bits, code) && IsWatchedCode(code))
            return true;
    return false;
}

struct Node {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<unsigned char> down = std::vector<unsigned char>(kKeyBytes, 0);
    std::vector<input_event> packet;
    bool dropping = false;  // after SYN_DROPPED, until the next SYN_REPORT
    std::size_t carry = 0;  // bytes of a partial event (streams only)
    unsigned char partial[sizeof(input_event)] = {};

    ~Node() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::uint32_t EventTimeMs(const input_event& ev) {
    const std::uint64_t ms = static_cast<std::uint64_t>(ev.input_event_sec) * 1000u +
                             static_cast<std::uint64_t>(ev.input_event_usec) / 1000u;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

struct EvdevInputHook::Capture {
    Options options;
    InputSink sink;
    mutable std::mutex mutex;  // guards `nodes` against OpenNodeCount
    std::vector<std::unique_ptr<Node>> nodes;
    std::set<std::pair<dev_t, ino_t>> seen;  // opened or rejected: not opened again
    std::atomic<bool> running{false};
    CaptureThread thread;  // last: stopped before the rest goes

    bool QueryKeys(int fd, std::vector<unsigned char>& bits) const {
        bits.assign(kKeyBytes, 0);
        const bool ok = options.keyState ? options.keyState(fd, bits) : KernelKeyState(fd, bits);
        bits.resize(kKeyBytes, 0);
        return ok;
    }

    // Opens every node not seen yet; counts the nodes found and refused.
    void OpenNodes(int* denied) {
        const QByteArray dirPath = options.inputDir.toLocal8Bit();
        DIR* dir = ::opendir(dirPath.constData());
        if (!dir)
            return;
        while (dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "event", 5) != 0)
                continue;
            const QByteArray path = dirPath + '/' + entry->d_name;
            struct stat st {};
            if (::stat(path.constData(), &st) != 0)
                continue;
            const bool stream = S_ISFIFO(st.st_mode);
            if (!S_ISCHR(st.st_mode) && !stream)
                continue;
            const auto id = std::make_pair(st.st_dev, st.st_ino);
            if (seen.count(id))
                continue;
            const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                if ((errno == EACCES || errno == EPERM) && denied)
                    ++*denied;
                continue;
            }
            seen.insert(id);
            if (!stream && !HasWatchedKeys(fd)) {
                ::close(fd);
                continue;
            }
            int clock = CLOCK_MONOTONIC;
            if (!stream)
                ioctl(fd, EVIOCSCLOCKID, &clock);
            auto node = std::make_unique<Node>();
            node->fd = fd;
            node->device = st.st_dev;
            node->inode = st.st_ino;
            QueryKeys(fd, node->down);
            std::lock_guard lock(mutex);
            nodes.push_back(std::move(node));
        }
        ::closedir(dir);
    }

    void Deliver(int code, bool down, std::uint32_t timeMs) {
        if (!IsWatchedCode(code))
            return;
        InputEvent e;
        e.kind = IsButtonCode(code) ? InputEvent::Kind::Button : InputEvent::Kind::Key;
        e.code = static_cast<std::uint16_t>(code);
        e.down = down;
        e.timeMs = timeMs;
        sink(e);
    }

    // After lost events: report what changed while nothing was read.
    void Resync(Node& node) {
        std::vector<unsigned char> now;
        if (!QueryKeys(node.fd, now))
            return;
        const std::uint32_t time = MonotonicMs();
        for (int code = 1; code < KEY_CNT; ++code) {
            const bool isDown = TestBit(now, code);
            if (isDown == TestBit(node.down, code))
                continue;
            SetBit(node.down, code, isDown);
            Deliver(code, isDown, time);
        }
    }

    void Flush(Node& node) {
        for (const input_event& ev : node.packet) {
            const bool down = ev.value == 1;
            const bool wasDown = TestBit(node.down, ev.code);
            SetBit(node.down, ev.code, down);
            if (down && wasDown)
                continue;
            Deliver(ev.code, down, EventTimeMs(ev));
        }
        node.packet.clear();
    }

    void Process(Node& node, const input_event& ev) {
        if (ev.type == EV_SYN) {
            if (ev.code == SYN_DROPPED) {
                node.packet.clear();
                node.dropping = true;
            } else if (ev.code == SYN_REPORT) {
                if (node.dropping) {
                    node.dropping = false;
                    node.packet.clear();
                    Resync(node);
                } else {
                    Flush(node);
                }
            }
            return;
        }
        // Auto-repeat (value 2) is not a press.
        if (ev.type != EV_KEY || node.dropping || (ev.value != 0 && ev.value != 1) ||
            ev.code >= KEY_CNT)
            return;
        node.packet.push_back(ev);
    }

    // Reads what the node has; false when the node has gone.
    bool ReadNode(Node& node, short revents) {
        unsigned char buffer[64 * sizeof(input_event)];
        int events = 0;
        while (events < kEventsPerPass) {
            std::memcpy(buffer, node.partial, node.carry);
            const ssize_t n = ::read(node.fd, buffer + node.carry, sizeof buffer - node.carry);
            if (n == 0)
                return false;  // end of a stream: its writer went away
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return (revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
                return false;  // ENODEV: unplugged
            }
            const std::size_t total = node.carry + static_cast<std::size_t>(n);
            const std::size_t whole = total / sizeof(input_event);
            for (std::size_t i = 0; i < whole; ++i) {
                input_event ev;
                std::memcpy(&ev, buffer + i * sizeof(input_event), sizeof ev);
                Process(node, ev);
            }
            node.carry = total - whole * sizeof(input_event);
            std::memcpy(node.partial, buffer + whole * sizeof(input_event), node.carry);
            events += static_cast<int>(whole);
        }
        return true;
    }

    void Run() {
        auto lastScan = std::chrono::steady_clock::now();
        const auto rescan = std::chrono::milliseconds(options.rescanMs);
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, pollfd{thread.StopFd(), POLLIN, 0});
            for (const auto& node : nodes)
                fds.push_back(pollfd{node->fd, POLLIN, 0});
            const int r = ::poll(fds.data(), fds.size(), options.rescanMs);
            if (r < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            for (std::size_t i = nodes.size(); i-- > 0;) {
                const short revents = fds[i + 1].revents;
                if (!revents)
                    continue;
                if (!ReadNode(*nodes[i], revents)) {
                    platform::DebugLine(QStringLiteral("input hook: an input node went away"));
                    std::lock_guard lock(mutex);
                    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            const auto now = std::chrono::steady_clock::now();
            if (now - lastScan >= rescan) {
                lastScan = now;
                OpenNodes(nullptr);
            }
        }
        running = false;
    }
};

EvdevInputHook::EvdevInputHook() : EvdevInputHook(Options{}) {}

EvdevInputHook::EvdevInputHook(Options options) : options_(std::move(options)) {
    if (options_.rescanMs <= 0)
        options_.rescanMs = 1000;
}

EvdevInputHook::~EvdevInputHook() {
    Stop();
}

HookStartResult EvdevInputHook::Start(InputSink sink) {
    Stop();
    auto capture = std::make_unique<Capture>();
    capture->options = options_;
    capture->sink = std::move(sink);
    int denied = 0;
    capture->OpenNodes(&denied);
    if (capture->nodes.empty()) {
        const QString reason =
            denied > 0 ? QStringLiteral(
                             "%1 input node(s) under %2 cannot be read: add yourself to the "
                             "\"input\" group and sign in again")
                             .arg(denied)
                             .arg(options_.inputDir)
                       : QStringLiteral("no keyboard or mouse can be read under %1")
                             .arg(options_.inputDir);
        return HookStartResult::Refused(QString::fromLatin1(kTextNoInputAccess), reason);
    }
    capture->running = true;
    Capture* c = capture.get();
    if (!capture->thread.Start([c] { c->Run(); }))
        return HookStartResult::Refused(QString::fromLatin1(kTextStartFailed),
                                        QStringLiteral("cannot create the stop pipe"));
    capture_ = std::move(capture);
    return HookStartResult::Ok();
}

void EvdevInputHook::Stop() {
    if (!capture_)
        return;
    capture_->thread.Stop();
    capture_.reset();
}

bool EvdevInputHook::IsRunning() const {
    return capture_ && capture_->running;
}

int EvdevInputHook::OpenNodeCount() const {
    if (!capture_)
        return 0;
    std::lock_guard lock(capture_->mutex);
    return static_cast<int>(capture_->nodes.size());
}

}  // namespace macros
