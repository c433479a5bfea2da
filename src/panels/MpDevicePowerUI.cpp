/*
 * Shows one polled power record on a device-list entry. SetPowerState copies the bytes into a
 * zero-filled record and resolves the five controls it needs. It then sets the ring, the level
 * text and colours, the wireless logo, the charging picture and, on a mousepad, the phone picture.
 * The type from SetDeviceType decides whether the logo or the phone part is touched at all, so it
 * should be set before records arrive.
 */
#include "panels/MpDevicePowerUI.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "controls/CircleProgressUI.h"
#include "ui/UIControlFactory.h"
#include "ui/UIManager.h"

namespace panels {

namespace {
// These constants match the header's type codes. Headset (7) has no constant here, so a headset
// updates neither the wireless logo nor the phone picture.
constexpr int kTypeKeyboard = 1;
constexpr int kTypeMouse = 2;
constexpr int kTypeMousepad = 3;
}  // namespace

CMpDevicePowerUI::~CMpDevicePowerUI() = default;

QString CMpDevicePowerUI::GetClass() const {
    return QStringLiteral("MpDevicePower");
}

void* CMpDevicePowerUI::GetInterface(const QString& name) {
    if (name == QLatin1String("MpDevicePower"))
        return this;
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

bool CMpDevicePowerUI::Activate() {
    if (!ui::CHorizontalLayoutUI::Activate())
        return false;
    // The notification is sent only after the base class accepts activation. With no manager, the
    // call still returns true without notifying.
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED));
    return true;
}

void CMpDevicePowerUI::DoEvent(ui::TEventUI& event) {
    ui::CHorizontalLayoutUI::DoEvent(event);
}

void CMpDevicePowerUI::SetDeviceType(int type, int value) {
    m_deviceType = type;
    m_deviceValue = value;
}

ui::CControlUI* CMpDevicePowerUI::Find(const char* name) {
    return m_pManager ? m_pManager->FindSubControlByName(this, QString::fromLatin1(name)) : nullptr;
}

void CMpDevicePowerUI::ShowPowerLayout(bool show) {
    // The layout is cached once found; while it is missing, show requests are ignored.
    if (!m_layout)
        m_layout = Find("device_power_Layout");
    if (m_layout)
        m_layout->SetVisible(show);
}

bool CMpDevicePowerUI::FindControls() {
    // Looked up on first use and kept; a missing one is looked for again
    // next time, in case the panel's content was added later.
    if (!m_value) {
        m_value = Find("device_power_value");
        if (m_value)
            m_levelColour = m_value->GetTextColor();
    }
    if (!m_wirelessLogo)
        m_wirelessLogo = Find("device_wuxian_logo");
    if (!m_progress) {
        // This is null when the control lacks the "CircleProgress" interface. FindControls then
        // stays false, and no record is ever shown.
        ui::CControlUI* c = Find("device_Power_progress");
        m_progress = c ? static_cast<controls::CCircleProgressUI*>(
                             c->GetInterface(QStringLiteral("CircleProgress")))
                       : nullptr;
        if (m_progress)
            m_ringColour = m_progress->GetBkColor();
    }
    if (!m_status)
        m_status = Find("device_power_status");
    if (!m_phone)
        m_phone = Find("device_phone_type");
    // Only these five controls are required; the layout found by ShowPowerLayout is not.
    return m_value && m_wirelessLogo && m_progress && m_status && m_phone;
}

void CMpDevicePowerUI::SetPowerState(const std::uint8_t* bytes, std::size_t length) {
    // Short or null input reads as zeros. For example, the two bytes {80, 1} give level 80,
    // charging state 1 and wired, because byte 3 is 0.
    std::array<std::uint8_t, kRecordSize> record{};
    if (bytes)
        std::memcpy(record.data(), bytes, std::min<std::size_t>(length, kRecordSize));
    // The record is built even when controls are missing, but nothing is shown until all of them
    // are found.
    if (!FindControls())
        return;

    // A level above 100 is a faulty answer: shown as full, never as more.
    const int level = std::min<int>(record[0], 100);
    const int charging = record[1];
    const bool wireless = record[3] != 0;

    // The ring's value is the complement of the level. For example, level 80 sets 20, and level
    // 100 sets 0.
    m_progress->SetValue(100 - level);
    // The "%" is passed as an argument, so the text reads "80%".
    m_value->SetText(QString::asprintf("%d%s", level, "%"));
    // The ring's background is the charge left: red when little is left.
    const bool low = level <= kLowBatteryLevel;
    m_progress->SetBkColor(low ? kDangerColour : m_ringColour);
    m_value->SetTextColor(low ? kDangerColour : m_levelColour);

    // On other device types, the logo keeps whatever visibility the skin gave it.
    if (m_deviceType == kTypeKeyboard || m_deviceType == kTypeMouse)
        m_wirelessLogo->SetVisible(wireless);

    // An unknown charging state leaves the ring's visibility and the status picture as the
    // previous record set them.
    switch (charging) {
        case 0:
            m_progress->SetVisible(true);
            m_status->SetBkImage(QStringLiteral("file='power/powered.png'"));
            m_status->SetAccessibleNameId(QStringLiteral("power_acc_battery"));
            break;
        case 1:
            // While charging wirelessly the ring is hidden; charging over a cable keeps it shown.
            m_progress->SetVisible(!wireless);
            m_status->SetBkImage(QStringLiteral("file='power/powering.png'"));
            m_status->SetAccessibleNameId(QStringLiteral("power_acc_charging"));
            break;
        case 2:
            m_progress->SetVisible(true);
            m_status->SetBkImage(QStringLiteral("file='power/power.png'"));
            m_status->SetAccessibleNameId(QStringLiteral("power_acc_full"));
            break;
        default:
            break;
    }

    if (m_deviceType == kTypeMousepad) {
        const char* phone = nullptr;
        // A phone byte of 0, or of anything above 3, shows "no device".
        switch (record[5]) {
            case 1:
                phone = "Phone_type_iphone";
                break;
            case 2:
                phone = "Phone_type_samsung";
                break;
            case 3:
                phone = "Phone_type_other";
                break;
            default:
                phone = "Phone_type_no_device";
                break;
        }
        const QString id = QString::fromLatin1(phone);
        m_phone->SetToolTipId(id);
        // The picture file is named after the text id, for example power/Phone_type_iphone.png.
        m_phone->SetBkImage(QStringLiteral("file='power/%1.png'").arg(id));
    }
}

void RegisterMpDevicePower() {
    // The factory name differs from GetClass, which answers "MpDevicePower".
    ui::CControlFactory::GetInstance()->RegistControl<CMpDevicePowerUI>(
        QStringLiteral("CMpDevicePowerUI"));
}

}  // namespace panels
