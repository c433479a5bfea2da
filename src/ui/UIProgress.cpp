/*
 * Implements a bar filled in proportion to an integer value in [min, max], and a slider that adds
 * a draggable thumb on a track. The setters keep min <= max and the value clamped between them,
 * and only a real change of value repaints and raises an accessibility notice. FilledRect and the
 * slider geometry map value to pixels the same way, with vertical bars growing upward from the
 * bottom, and ValueAt maps a point back to a value. The slider's DoEvent turns mouse, wheel and
 * key input into SetValue calls and sends notifications through the paint manager; the track is
 * painted in PaintBkColor and the thumb in PaintStatusImage.
 */
#include "ui/UIProgress.h"

#include "ui/UIAccessible.h"

#include <QPainter>

#include "ui/UIManager.h"

namespace ui {

CProgressUI::CProgressUI() {
    m_uTextStyle = Qt::AlignCenter | Qt::TextSingleLine;
    m_dwForeColor = 0xFF19C6E6;
}

QString CProgressUI::GetClass() const {
    return QStringLiteral("ProgressUI");
}
void* CProgressUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Progress"))
        return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
    m_bHorizontal = horizontal;
    Invalidate();
}

// Raising min above max drags max up with it, then SetValue re-clamps the current value; e.g.
// range 0..100 with value 40, SetMinValue(150) gives range 150..150 and value 150.
void CProgressUI::SetMinValue(int min) {
    m_nMin = min;
    if (m_nMax < m_nMin)
        m_nMax = m_nMin;
    SetValue(m_nValue);
    Invalidate();
}

// Mirror of SetMinValue: e.g. range 0..100 with value 80, SetMaxValue(50) leaves value 50; a max
// below min pulls min down to it.
void CProgressUI::SetMaxValue(int max) {
    m_nMax = max;
    if (m_nMin > m_nMax)
        m_nMin = m_nMax;
    SetValue(m_nValue);
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // std::clamp needs m_nMin <= m_nMax, which the min and max setters always restore before
    // calling here.
    value = std::clamp(value, m_nMin, m_nMax);
    // No change means no repaint and no accessibility notice, so re-clamping from the range
    // setters is cheap when the value already fits.
    if (value == m_nValue)
        return;
    m_nValue = value;
    Invalidate();
    NotifyAccessibleValue(this, value);
}

// Attributes apply in the order given against the current range, so value="150" before max="200"
// is clamped to the default max and stays 100; toInt yields 0 for text that is not a number.
void CProgressUI::SetAttribute(const QString& name, const QString& value) {
    const QString n = name.toLower();
    if (n == QLatin1String("hor")) {
        SetHorizontal(ParseBool(value));
    } else if (n == QLatin1String("min")) {
        SetMinValue(value.toInt());
    } else if (n == QLatin1String("max")) {
        SetMaxValue(value.toInt());
    } else if (n == QLatin1String("value")) {
        SetValue(value.toInt());
    } else if (n == QLatin1String("isstretchfore")) {
        m_bStretchForeImage = ParseBool(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

QRect CProgressUI::FilledRect() const {
    // The range is kept at least 1 so an empty range (min == max) divides safely, and long long
    // keeps size * part from overflowing int.
    const long long range = std::max(1, m_nMax - m_nMin);
    const long long part = m_nValue - m_nMin;
    QRect r = m_rcItem;
    // Horizontal bars grow rightward from the left edge: width 200, range 0..100, value 25 gives a
    // filled width of 50.
    if (m_bHorizontal)
        r.setWidth(static_cast<int>(m_rcItem.width() * part / range));
    else
        r.setTop(m_rcItem.bottom() + 1 - static_cast<int>(m_rcItem.height() * part / range));
    return r;
}

void CProgressUI::PaintForeColor(QPainter& p) {
    // A fore image takes precedence over the colour; PaintForeImage draws it instead. A colour of
    // 0 disables the fill.
    if (m_dwForeColor == 0 || !m_sForeImage.isEmpty())
        return;
    // The corner rounding is in 96-DPI units and is scaled only when a manager can supply the DPI
    // object.
    const QSize round =
        m_pManager ? m_pManager->GetDPIObj()->Scale(m_cxyBorderRound) : m_cxyBorderRound;
    CRenderEngine::DrawColor(p, FilledRect(), m_dwForeColor, round);
}

void CProgressUI::PaintForeImage(QPainter& p) {
    if (m_sForeImage.isEmpty())
        return;
    // The picture is drawn into the filled part only.
    p.save();
    // save/restore around the clip keeps the clip from narrowing whatever is painted after this.
    p.setClipRect(FilledRect(), Qt::IntersectClip);
    DrawImage(p, m_sForeImage);
    p.restore();
}

// ---- Slider ----

CSliderUI::CSliderUI() {
    m_uTextStyle = Qt::AlignCenter | Qt::TextSingleLine;
    m_dwTrackColor = 0xFF323742;
    m_dwThumbColor = 0xFFE8EAF0;
    // Click focus lets the slider receive the arrow keys handled in DoEvent once the user has
    // clicked it.
    setFocusPolicy(Qt::ClickFocus);
}

QString CSliderUI::GetClass() const {
    return QStringLiteral("SliderUI");
}
void* CSliderUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Slider"))
        return this;
    return CProgressUI::GetInterface(name);
}
UINT CSliderUI::GetControlFlags() const {
    return UIFLAG_INTERACTIVE;
}

void CSliderUI::SetThumbSize(QSize size) {
    m_szThumb = size;
    Invalidate();
}

QRect CSliderUI::TrackRect() const {
    // The thumb centre travels from half a thumb in to half a thumb before the end.
    const int tw = Scale(m_szThumb.width()), th = Scale(m_szThumb.height());
    if (m_bHorizontal)
        return QRect(m_rcItem.left() + tw / 2, m_rcItem.top(), std::max(0, m_rcItem.width() - tw),
                     m_rcItem.height());
    return QRect(m_rcItem.left(), m_rcItem.top() + th / 2, m_rcItem.width(),
                 std::max(0, m_rcItem.height() - th));
}

QRect CSliderUI::GetThumbRect() const {
    const int tw = Scale(m_szThumb.width()), th = Scale(m_szThumb.height());
    const QRect track = TrackRect();
    // Same proportion as FilledRect, but along the inset track, so the thumb centre sits on the
    // track end at min and max.
    const long long range = std::max(1, m_nMax - m_nMin);
    const long long part = m_nValue - m_nMin;
    if (m_bHorizontal) {
        // Example: track left 7 and width 186, value 50 of 100, gives a centre 93 past the track
        // start and a thumb left edge at centre minus 7.
        const int cx = track.left() + static_cast<int>(track.width() * part / range);
        return QRect(cx - tw / 2, m_rcItem.center().y() - th / 2, tw, th);
    }
    // Vertical sliders put min at the bottom, matching the vertical progress fill.
    const int cy = track.bottom() + 1 - static_cast<int>(track.height() * part / range);
    return QRect(m_rcItem.center().x() - tw / 2, cy - th / 2, tw, th);
}

// Inverse of GetThumbRect: the point's fraction along the track, clamped to 0..1, rounded to the
// nearest value, then snapped to a multiple of the step counted from min.
int CSliderUI::ValueAt(const QPoint& pt) const {
    const QRect track = TrackRect();
    const long long range = m_nMax - m_nMin;
    double f;
    if (m_bHorizontal)
        f = track.width() > 0 ? double(pt.x() - track.left()) / track.width() : 0.0;
    else
        f = track.height() > 0 ? double(track.bottom() + 1 - pt.y()) / track.height() : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    int v = m_nMin + static_cast<int>(f * range + 0.5);
    if (m_nStep > 1)
        v = m_nMin + ((v - m_nMin + m_nStep / 2) / m_nStep) * m_nStep;
    return std::clamp(v, m_nMin, m_nMax);
}

void CSliderUI::SetEnabled(bool enable) {
    CProgressUI::SetEnabled(enable);
    if (!enable)
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
}

void CSliderUI::DoEvent(TEventUI& event) {
    // A disabled slider hands all mouse events to the base class; keys and other events still fall
    // through to the cases below.
    if (!IsEnabled() && event.Type >= UIEVENT__MOUSEBEGIN && event.Type <= UIEVENT__MOUSEEND) {
        CProgressUI::DoEvent(event);
        return;
    }
    const QString valuechanged = QString::fromLatin1(DUI_MSGTYPE_VALUECHANGED);
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A press anywhere in the control captures the mouse and jumps the value to the
            // pressed point; the event is consumed even when the press lies outside.
            if (m_rcItem.contains(event.ptMouse)) {
                m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
                m_nPressValue = m_nValue;
                const int v = ValueAt(event.ptMouse);
                if (v != m_nValue) {
                    SetValue(v);
                    // During a press or drag only the "move" notification goes out, and only when
                    // the value really changed and sending moves is on.
                    if (m_bSendMove && m_pManager)
                        m_pManager->SendNotify(this,
                                               QString::fromLatin1(DUI_MSGTYPE_MOVEVALUECHANGED));
                }
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_uButtonState & UISTATE_CAPTURED) {
                const int v = ValueAt(event.ptMouse);
                if (v != m_nValue) {
                    SetValue(v);
                    if (m_bSendMove && m_pManager)
                        m_pManager->SendNotify(this,
                                               QString::fromLatin1(DUI_MSGTYPE_MOVEVALUECHANGED));
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                // Release always sends valuechanged, even when the final value equals the one
                // before the press.
                m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
                SetValue(ValueAt(event.ptMouse));
                Invalidate();
                if (m_pManager)
                    m_pManager->SendNotify(this, valuechanged);
            }
            return;
        case UIEVENT_SCROLLWHEEL: {
            const int before = m_nValue;
            // A wParam of 0 raises the value by one step, any other value lowers it; nothing is
            // sent when clamping leaves it unchanged.
            SetValue(m_nValue + (event.wParam == 0 ? m_nStep : -m_nStep));
            if (before != m_nValue && m_pManager)
                m_pManager->SendNotify(this, valuechanged);
            return;
        }
        case UIEVENT_KEYDOWN: {
            const int before = m_nValue;
            if (event.key == Qt::Key_Left || event.key == Qt::Key_Down)
                SetValue(m_nValue - m_nStep);
            else if (event.key == Qt::Key_Right || event.key == Qt::Key_Up)
                SetValue(m_nValue + m_nStep);
            else
                break;
            if (before != m_nValue && m_pManager)
                m_pManager->SendNotify(this, valuechanged);
            return;
        }
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const QString& name, const QString& value) {
    const QString n = name.toLower();
    QSize sz;
    DWORD c = 0;
    if (n == QLatin1String("thumbimage")) {
        SetThumbImage(value);
    } else if (n == QLatin1String("thumbhotimage")) {
        SetThumbHotImage(value);
    } else if (n == QLatin1String("thumbpushedimage")) {
        SetThumbPushedImage(value);
    } else if (n == QLatin1String("thumbsize")) {
        // ParseSize lets a single number give a square thumb, e.g. "14" becomes 14x14; unparsable
        // text leaves the size alone.
        if (ParseSize(value, &sz))
            SetThumbSize(sz);
    } else if (n == QLatin1String("step")) {
        // SetChangeStep raises anything below 1 to 1, so a zero or non-numeric step becomes 1.
        SetChangeStep(value.toInt());
    } else if (n == QLatin1String("sendmove")) {
        SetCanSendMove(ParseBool(value));
    } else if (n == QLatin1String("trackcolor")) {
        // The colours change only when the text parses, and these branches do not repaint by
        // themselves.
        if (ParseColor(value, &c))
            m_dwTrackColor = c;
    } else if (n == QLatin1String("thumbcolor")) {
        if (ParseColor(value, &c))
            m_dwThumbColor = c;
    } else if (n == QLatin1String("tracksize")) {
        // Values below 1, including non-numeric text, become 1.
        m_nTrackSize = std::max(1, value.toInt());
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

void CSliderUI::PaintBkColor(QPainter& p) {
    CControlUI::PaintBkColor(p);
    // A background image or a track colour of 0 suppresses the drawn track.
    if (!m_sBkImage.isEmpty() || m_dwTrackColor == 0)
        return;
    // A thin track with the filled part in the fore colour up to the thumb.
    const int ts = std::max(1, Scale(m_nTrackSize));
    const QRect track = TrackRect();
    const QRect thumb = GetThumbRect();
    QRect bar, fill;
    if (m_bHorizontal) {
        bar = QRect(track.left(), m_rcItem.center().y() - ts / 2, track.width(), ts);
        // The filled part runs from the track start to the thumb centre, so it lines up with the
        // thumb instead of using FilledRect over the whole control.
        fill = QRect(bar.left(), bar.top(), thumb.center().x() - bar.left(), ts);
    } else {
        bar = QRect(m_rcItem.center().x() - ts / 2, track.top(), ts, track.height());
        // Vertically the fill runs from the thumb centre down to the bar's bottom, since min is at
        // the bottom.
        fill = QRect(bar.left(), thumb.center().y(), ts, bar.bottom() - thumb.center().y());
    }
    // Rounding by the track thickness in both directions gives the bar and the fill rounded ends.
    CRenderEngine::DrawColor(p, bar, m_dwTrackColor, QSize(ts, ts));
    if (m_sForeImage.isEmpty()) {
        const DWORD c = IsEnabled() ? m_dwForeColor : 0xFF5A606C;
        CRenderEngine::DrawColor(p, fill, c, QSize(ts, ts));
    }
}

void CSliderUI::PaintStatusImage(QPainter& p) {
    CProgressUI::PaintStatusImage(p);
    const QRect thumb = GetThumbRect();
    auto drawThumb = [&](const QString& img) {
        // Returns false for an empty string or a failed draw, so the next thumb look in the chain
        // is tried.
        return !img.isEmpty() && CRenderEngine::DrawImageString(p, m_pManager, thumb, img);
    };
    // Without a manager no thumb is drawn at all, not even the colour fallback.
    if (!m_pManager)
        return;
    // Precedence: pushed image while captured, hot image while hot, the normal image, then a plain
    // colour thumb.
    if ((m_uButtonState & UISTATE_CAPTURED) && drawThumb(m_sThumbPushedImage))
        return;
    if ((m_uButtonState & UISTATE_HOT) && drawThumb(m_sThumbHotImage))
        return;
    if (drawThumb(m_sThumbImage))
        return;
    if (m_dwThumbColor) {
        // A disabled slider uses a fixed colour, a hot or dragged one a fixed highlight, otherwise
        // the thumb colour.
        const DWORD c = !IsEnabled()                                          ? 0xFF5A606C
                        : (m_uButtonState & (UISTATE_HOT | UISTATE_CAPTURED)) ? 0xFFFFFFFF
                                                                              : m_dwThumbColor;
        CRenderEngine::DrawColor(p, thumb, c, thumb.size());
        if (IsEnabled())
            CRenderEngine::DrawBorder(p, thumb, std::max(1, Scale(2)), m_dwForeColor, thumb.size());
    }
}

}  // namespace ui
