/*
 * Implements a colour picker: a hue/saturation field image is built at device resolution, drawn
 * darkened by the current brightness, with a rounded brightness bar anchored below it. A press
 * decides which part is being dragged (m_dragPart), and PickAt turns each pointer position into
 * hue, saturation or value, recomputes the exact colour and sends "colorchanged" only when that
 * colour really changed. SetSelectColor keeps the colour it is given and derives hue, saturation
 * and value only to place the markers. Two free helpers read and normalise component numbers typed
 * into edits.
 */
#include "ui/UIColorPalette.h"

#include <QPainter>
#include <algorithm>

#include "ui/UIManager.h"

namespace ui {

// Only ASCII digits count, so the loop stops at the first other character: "  300abc" reads 256
// and returns 255, "-7" and "" return 0.
int ColorComponentFromText(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    int value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        value = std::min(value * 10 + (t[i].unicode() - '0'), 256);  // no overflow
    if (negative)
        return 0;
    return std::min(value, 255);
}

int TakeColorComponent(CControlUI* edit) {
    if (!edit)
        return 0;
    const QString text = edit->GetText();
    const int value = ColorComponentFromText(text);
    const QString shown = QString::number(value);
    // Only text that differs from the number used is rewritten: " 12" becomes "12", while "12" is
    // left alone.
    if (text != shown)
        edit->SetText(shown);
    return value;
}

CColorPaletteUI::CColorPaletteUI() {
    setFocusPolicy(Qt::ClickFocus);
}

QString CColorPaletteUI::GetClass() const {
    return QStringLiteral("ColorPaletteUI");
}
void* CColorPaletteUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ColorPalette"))
        return this;
    return CControlUI::GetInterface(name);
}

DWORD CColorPaletteUI::GetSelectColor() const {
    return m_color;
}

void CColorPaletteUI::SetSelectColor(DWORD color) {
    // The colour is kept as given: hue, saturation and value only place the
    // markers and would not give it back exactly.
    m_color = color | 0xFF000000u;
    const QColor c = ToQColor(m_color);
    int h = 0, s = 0, v = 0;
    c.getHsv(&h, &s, &v);
    // QColor::getHsv reports a hue of -1 for achromatic colours, which is why the hue is only
    // taken when it is non-negative.
    if (h >= 0)
        m_hue = h;  // grey keeps the last hue
    m_sat = s;
    m_val = v;
    Invalidate();
}

void CColorPaletteUI::SetPalletHeight(int h) {
    // Negative heights become 0, the automatic mode.
    m_nPalletHeight = std::max(0, h);
    RebuildField();
    Invalidate();
}

void CColorPaletteUI::SetBarHeight(int h) {
    m_nBarHeight = std::max(4, h);
    RebuildField();
    Invalidate();
}

QRect CColorPaletteUI::BarRect() const {
    const int bh = Scale(m_nBarHeight);
    // QRect::bottom() is inclusive, hence the + 1: with a top of 0, a height of 100 and bh 12, the
    // bar spans rows 88..99.
    return QRect(m_rcItem.left(), m_rcItem.bottom() + 1 - bh, m_rcItem.width(), bh);
}

QRect CColorPaletteUI::FieldRect() const {
    const int gap = Scale(8);
    // Automatic height is what the bar and an 8-unit gap leave: 150 - 12 - 8 = 130 at scale 1. The
    // result is never below 1.
    int fh = m_nPalletHeight > 0 ? Scale(m_nPalletHeight)
                                 : m_rcItem.height() - Scale(m_nBarHeight) - gap;
    return QRect(m_rcItem.left(), m_rcItem.top(), m_rcItem.width(), std::max(1, fh));
}

void CColorPaletteUI::RebuildField() {
    const QRect f = FieldRect();
    // A zero-width control clears the image, and PaintBkImage then draws no field.
    if (f.width() <= 0 || f.height() <= 0) {
        m_field = QImage();
        return;
    }
    // One field pixel per device pixel: sharp on a 200 % desktop too.
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(f.size()) * ratio).toSize();
    m_field = QImage(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
        // Saturation runs from 255 on the top row to 0 on the bottom row; with 256 rows, y = 255
        // gives 0. The max(1, …) avoids dividing by zero for a one-row image.
        const int s = 255 - y * 255 / std::max(1, size.height() - 1);
        for (int x = 0; x < size.width(); ++x) {
            // Hue runs 0..359 across the width; with 360 columns, x = 359 gives 359.
            const int h = x * 359 / std::max(1, size.width() - 1);
            // Value is fixed at 255 here; brightness is applied at paint time by a black overlay.
            line[x] = QColor::fromHsv(h, s, 255).rgb();
        }
    }
    // Tagging the ratio makes drawImage place the device-sized image at the field's logical size.
    m_field.setDevicePixelRatio(ratio);
}

void CColorPaletteUI::SetPos(const QRect& rc, bool needInvalidate) {
    const QSize before = m_rcItem.size();
    CControlUI::SetPos(rc, needInvalidate);
    // Moving without resizing keeps the existing image.
    if (before != rc.size() || m_field.isNull())
        RebuildField();
}

void CColorPaletteUI::PickAt(const QPoint& pt, bool notify) {
    const DWORD before = GetSelectColor();
    // The mapping mirrors RebuildField: in a field 360 wide, a pointer 180 px in gives hue 180.
    // Clamping pins drags that leave the control to the nearest edge.
    if (m_dragPart == 1) {
        const QRect f = FieldRect();
        const int x = std::clamp(pt.x() - f.left(), 0, f.width() - 1);
        const int y = std::clamp(pt.y() - f.top(), 0, f.height() - 1);
        m_hue = x * 359 / std::max(1, f.width() - 1);
        m_sat = 255 - y * 255 / std::max(1, f.height() - 1);
    } else if (m_dragPart == 2) {
        const QRect b = BarRect();
        const int x = std::clamp(pt.x() - b.left(), 0, b.width() - 1);
        m_val = x * 255 / std::max(1, b.width() - 1);
    }
    // A press outside both parts (m_dragPart 0) leaves the colour untouched, so no notification
    // follows.
    if (m_dragPart == 1 || m_dragPart == 2)
        m_color = QColor::fromHsv(m_hue, m_sat, m_val).rgba() | 0xFF000000u;
    Invalidate();
    // Comparing with the previous colour keeps moves that land on the same colour silent.
    if (notify && before != GetSelectColor() && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_COLORCHANGED));
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // A double click is treated like a press, so a quick second click still picks.
        case UIEVENT_DBLCLICK:
            if (!IsEnabled())
                return;
            if (FieldRect().contains(event.ptMouse))
                m_dragPart = 1;
            else if (BarRect().contains(event.ptMouse))
                m_dragPart = 2;
            else
                m_dragPart = 0;
            PickAt(event.ptMouse, true);
            return;
        case UIEVENT_MOUSEMOVE:
            // Moves pick only while a press has captured a part.
            if (m_dragPart)
                PickAt(event.ptMouse, true);
            return;
        case UIEVENT_BUTTONUP:
            // Button events end here without reaching the base class.
            m_dragPart = 0;
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CColorPaletteUI::SetAttribute(const QString& name, const QString& value) {
    // Attribute names are case-insensitive, and a colour that fails to parse is ignored.
    const QString n = name.toLower();
    DWORD c = 0;
    if (n == QLatin1String("palletheight"))
        SetPalletHeight(value.toInt());
    else if (n == QLatin1String("barheight"))
        SetBarHeight(value.toInt());
    else if (n == QLatin1String("selectcolor") || n == QLatin1String("color")) {
        if (ParseColor(value, &c))
            SetSelectColor(c);
    } else
        CControlUI::SetAttribute(name, value);
}

void CColorPaletteUI::PaintBkImage(QPainter& p) {
    CControlUI::PaintBkImage(p);
    const QRect f = FieldRect();
    // The size check also catches a changed device pixel ratio, for example after the window moves
    // to a screen with a different scale.
    if (m_field.size() != (QSizeF(f.size()) * devicePixelRatioF()).toSize())
        RebuildField();
    if (!m_field.isNull())
        p.drawImage(f.topLeft(), m_field);
    // Darken the field by the brightness.
    if (m_val < 255)
        p.fillRect(f, QColor(0, 0, 0, 255 - m_val));
    // Brightness bar: black to the current hue/saturation.
    const QRect b = BarRect();
    QLinearGradient g(b.topLeft(), b.topRight());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor::fromHsv(m_hue, m_sat, 255));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(b), b.height() / 2.0, b.height() / 2.0);
    // Markers: a ring on the field, a knob on the bar.
    const int r = Scale(6);
    // This inverts PickAt's mapping, so the ring sits where the pointer picked.
    const QPoint fp(f.left() + m_hue * (f.width() - 1) / 359,
                    f.top() + (255 - m_sat) * (f.height() - 1) / 255);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, std::max(1, Scale(2))));
    p.drawEllipse(fp, r, r);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawEllipse(fp, r + Scale(1), r + Scale(1));
    const QPoint bp(b.left() + m_val * (b.width() - 1) / 255, b.center().y());
    p.setPen(QPen(Qt::white, std::max(1, Scale(2))));
    // The knob is filled with the exact stored colour rather than a colour rebuilt from hue,
    // saturation and value.
    p.setBrush(ToQColor(GetSelectColor()));
    p.drawEllipse(bp, b.height() / 2 + Scale(2), b.height() / 2 + Scale(2));
    p.restore();
}

}  // namespace ui
