#include "ui/UIFramePacer.h"

#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

#include "ui/UIControl.h"

namespace ui {

namespace {
constexpr qint64 kFrameNs = 1'000'000'000 / CFramePacer::kMaxFramesPerSecond;
}

CFramePacer::CFramePacer() {
    m_pending.reserve(256);
    m_clock.start();
}

CFramePacer::~CFramePacer() {
    for (CControlUI* c : std::as_const(m_pending))
        c->m_bFramePending = false;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void CFramePacer::SetHost(QWidget* host) {
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_host = host;
    m_watchedWindow = host ? host->window() : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

void CFramePacer::Request(CControlUI* control) {
    if (!control || control->m_bFramePending)
        return;
    control->m_bFramePending = true;
    m_pending.push_back(control);
    Schedule();
}

void CFramePacer::Forget(CControlUI* control) {
    if (!control || !control->m_bFramePending)
        return;
    control->m_bFramePending = false;
    m_pending.removeOne(control);
}

bool CFramePacer::HostCanBeSeen() const {
    if (!m_host)
        return true;  // no window to ask: paint as asked
    const QWidget* w = m_host->window();
    return w->isVisible() && !w->isMinimized();
}

void CFramePacer::Schedule() {
    if (m_pending.isEmpty() || m_timer.isActive() || !HostCanBeSeen())
        return;  // a hidden window is resumed by its show / restore event
    const qint64 now = m_clock.nsecsElapsed();
    qint64 wait = m_lastFrameNs < 0 ? 0 : m_lastFrameNs + kFrameNs - now;
    // Whole milliseconds, rounded up: never more often than the frame rate.
    const int ms = wait <= 0 ? 0 : int((wait + 999'999) / 1'000'000);
    m_timer.start(ms, Qt::PreciseTimer, this);
}

void CFramePacer::Flush() {
    m_timer.stop();
    if (m_pending.isEmpty() || !HostCanBeSeen())
        return;
    m_lastFrameNs = m_clock.nsecsElapsed();
    // Controls that cannot be seen paint their state when they appear.
    int repainted = 0;
    for (CControlUI*& c : m_pending) {
        c->m_bFramePending = false;
        if (!c->isVisible())
            c = nullptr;
    }
    // Lights of one page are many small controls side by side: when they
    // fill most of their bounding box, one repaint of the box (a single
    // rectangle, Qt's fastest path) replaces a region of many rectangles.
    for (int i = 0; i < m_pending.size(); ++i) {
        CControlUI* first = m_pending[i];
        if (!first)
            continue;
        QWidget* parent = first->parentWidget();
        QRect box;
        qint64 area = 0;
        int count = 0;
        for (int j = i; j < m_pending.size(); ++j) {
            CControlUI* c = m_pending[j];
            if (c && c->parentWidget() == parent) {
                const QRect g = c->geometry();
                box |= g;
                area += qint64(g.width()) * g.height();
                ++count;
            }
        }
        const bool asBox = parent && count > 1 && area * 2 >= qint64(box.width()) * box.height();
        if (asBox)
            parent->update(box);
        for (int j = i; j < m_pending.size(); ++j) {
            CControlUI* c = m_pending[j];
            if (c && c->parentWidget() == parent) {
                if (!asBox)
                    c->Invalidate();
                m_pending[j] = nullptr;
                ++repainted;
            }
        }
    }
    m_pending.clear();  // keeps its capacity
    if (repainted > 0) {
        ++m_frames;
        m_repaints += std::uint64_t(repainted);
    }
}

void CFramePacer::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_timer.timerId())
        return QObject::timerEvent(e);
    Flush();
}

bool CFramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange))
        Schedule();
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
