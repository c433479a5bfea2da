/*
 * Implements the device key button. Skin attributes set the light image and the two mark images.
 * SetKeyLight stores the light state and asks for a paced repaint only when a drawn light changes.
 * PaintStatusImage draws the base button, then the tinted light, then the unset mark and the set
 * mark on top. A double click is handled here and not passed to the base button.
 */
#include "controls/DeviceKeyButtonUI.h"

#include "ui/UIManager.h"

namespace controls {

QString CDeviceKeyButtonUI::GetClass() const {
    return QStringLiteral("DeviceKeyButton");
}

void* CDeviceKeyButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("DeviceKeyButton"))
        return this;
    return ui::CButtonUI::GetInterface(name);
}

void CDeviceKeyButtonUI::SetAttribute(const QString& name, const QString& value) {
    // Names are matched case-insensitively, but unknown ones reach the base class with their
    // original spelling.
    const QString n = name.toLower();
    if (n == QLatin1String("lightimage")) {
        SetLightImage(value);
    } else if (n == QLatin1String("keysetimage")) {
        SetKeySetImage(value);
    } else if (n == QLatin1String("keyunsetimage")) {
        SetKeyUnsetImage(value);
    } else if (n == QLatin1String("gmnametextcolor")) {
        // Accepted for older skins; the button has no game-mode name to colour.
    } else {
        ui::CButtonUI::SetAttribute(name, value);
    }
}

void CDeviceKeyButtonUI::SetLightImage(const QString& image) {
    m_lightImage = image;
    m_lightDrawInfo = ui::ParseImageString(image);
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeySetImage(const QString& image) {
    m_keySetImage = image;
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetImage(const QString& image) {
    m_keyUnsetImage = image;
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeyLight(std::uint32_t colour, int level, bool show) {
    // Turning the light on or off always counts as a change; while it is on, a new colour or level
    // counts too. While it is off, a new colour is stored without a repaint. A light without an
    // image is never drawn, so it never triggers one.
    const bool visibleBefore = m_lightOn && !m_lightImage.isEmpty();
    const bool changed =
        show != m_lightOn || (show && (colour != m_lightColour || level != m_lightLevel));
    m_lightColour = colour;
    m_lightLevel = level;
    m_lightOn = show;
    // The light timer pushes every tick; the window paints the changes as
    // paced frames (none while the page cannot be seen).
    if (changed && (visibleBefore || (m_lightOn && !m_lightImage.isEmpty())))
        InvalidatePaced();
}

void CDeviceKeyButtonUI::SetKeySetImageHidden(bool hidden) {
    if (m_keySetHidden == hidden)
        return;
    m_keySetHidden = hidden;
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetImageHidden(bool hidden) {
    if (m_keyUnsetHidden == hidden)
        return;
    m_keyUnsetHidden = hidden;
    Invalidate();
}

void CDeviceKeyButtonUI::SetAssigned(bool mark) {
    if (m_assigned == mark)
        return;
    m_assigned = mark;
    Invalidate();
}

std::uint32_t CDeviceKeyButtonUI::LightColourToArgb(std::uint32_t colour) {
    // The word keeps red in bits 0-7, blue in 8-15 and green in 16-23. For example, 0x00FF0000
    // gives red 0, blue 0 and green 255, which becomes 0xFF00FF00. The default 255 becomes
    // 0xFFFF0000.
    const std::uint32_t red = colour & 0xFF;
    const std::uint32_t blue = (colour >> 8) & 0xFF;
    const std::uint32_t green = (colour >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void CDeviceKeyButtonUI::DoEvent(ui::TEventUI& event) {
    // On an enabled button, a double click inside its rectangle sets the pushed and captured
    // state, notifies the manager and repaints. The base button never sees this event.
    if (event.Type == ui::UIEVENT_DBLCLICK && IsEnabled() && m_rcItem.contains(event.ptMouse)) {
        m_uButtonState |= ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED;
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(ui::DUI_MSGTYPE_DBCLICK));
        Invalidate();
        return;
    }
    ui::CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::PaintStatusImage(QPainter& p) {
    ui::CButtonUI::PaintStatusImage(p);
    // The same test as visibleBefore in SetKeyLight, so a light is painted exactly when
    // SetKeyLight treats it as visible.
    if (m_lightOn && !m_lightImage.isEmpty()) {
        // The light picture's shape filled with the light colour, with the
        // level as opacity: a soft-edged picture reads as a glowing key cap.
        ui::TImageTint tint;
        tint.color = LightColourToArgb(m_lightColour);
        tint.level = m_lightLevel;
        tint.enabled = true;
        ui::CRenderEngine::DrawImage(p, m_pManager, m_rcItem, m_lightDrawInfo, &tint);
    }
    // The marks come after the light so the tint never covers them; the set mark is drawn last and
    // lies on top.
    if (!m_keyUnsetHidden && !m_keyUnsetImage.isEmpty())
        DrawImage(p, m_keyUnsetImage);
    if (!m_keySetHidden && !m_keySetImage.isEmpty())
        DrawImage(p, m_keySetImage);
}

}  // namespace controls
