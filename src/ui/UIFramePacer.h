// CFramePacer: the repaints of animated controls (lights of a device page)
// of one window, collected and done together as one frame, at most
// kMaxFramesPerSecond frames a second. Nothing is painted while the window
// is hidden or minimised, nor for a control that cannot be seen (a page
// that is not the shown one); such controls paint their latest state when
// they appear, as every shown widget does.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <cstdint>

class QWidget;

namespace ui {

class CControlUI;

class CFramePacer : public QObject {
public:
    static constexpr int kMaxFramesPerSecond = 30;

    CFramePacer();
    ~CFramePacer() override;

    // The window whose visibility gates the frames.
    void SetHost(QWidget* host);
    // `control` has a new look: repaint it with the next frame.
    void Request(CControlUI* control);
    // `control` goes away: drop its request.
    void Forget(CControlUI* control);
    // Paints the pending controls now (if the window can be seen).
    void Flush();

    int Pending() const { return int(m_pending.size()); }
    // Frames that repainted at least one control, and the repaints issued.
    std::uint64_t Frames() const { return m_frames; }
    std::uint64_t Repaints() const { return m_repaints; }

protected:
    void timerEvent(QTimerEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HostCanBeSeen() const;
    void Schedule();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_watchedWindow;
    QVector<CControlUI*> m_pending;
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastFrameNs = -1;
    std::uint64_t m_frames = 0;
    std::uint64_t m_repaints = 0;
};

}  // namespace ui
