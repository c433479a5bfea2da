/*
 * Implements the music light styles window, which edits a copy of an AudioLightInfo held in
 * m_info. Tabs pick the current style, edits hold the style names, and three sliders set the red,
 * green and blue levels of the current style. Each change is written into m_info and redrawn
 * through ShowStyle, which pushes the current style's levels to the sliders, number labels and
 * preview. Accept first commits the name edits and then hands the record to the apply handler; a
 * false result shows an error text and keeps the window open. While the window is open,
 * HandleMessage and HandleCustomMessage follow DPI and language changes.
 */
#include "appearance/MusicWnd.h"

#include "appearance/MsgWnd.h"
#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIProgress.h"
#include "ui/UIResourceManager.h"

#include <QPointer>

namespace appearance {
namespace {

// The tab and name arrays are indexed by style, and the slider and value arrays by component (0
// red, 1 green, 2 blue). IndexOf returns these positions, and Component expects them.
constexpr const char* kTabs[] = {"audio_select_tab1", "audio_select_tab2", "audio_select_tab3",
                                 "audio_select_tab4"};
constexpr const char* kNames[] = {"audio_edit_name1", "audio_edit_name2", "audio_edit_name3",
                                  "audio_edit_name4"};
constexpr const char* kSliders[] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr const char* kValues[] = {"audio_r_value", "audio_g_value", "audio_b_value"};

// Returns the position of `name` among the first `count` entries, or -1 when it is absent.
int IndexOf(const QString& name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return -1;
}

// Component 0 is red, 1 is green, and any other value is blue.
uint8_t& Component(audiolight::StyleColourLevels& c, int component) {
    return component == 0 ? c.red : component == 1 ? c.green : c.blue;
}

// A level 0..9 as 0..255.
uint32_t Channel(uint8_t level) {
    // Integer scaling that truncates. With a maximum level of 9, level 4 gives 4*255/9 = 1020/9 =
    // 113, and level 9 gives 255.
    return uint32_t(level) * 255 / audiolight::kMaxColourLevel;
}

}  // namespace

// An unaccepted DPI is replaced by 96, the debug line is written, and the result is stored and
// applied.
int CMusicWnd::SetDialogDpi(int dpi) {
    if (!IsAllowedDialogDpi(dpi)) {
        platform::DebugLine(QStringLiteral("SET_WND DPI SET ERROR"));
        dpi = 96;
    }
    m_dpi = dpi;
    SetDPI(dpi);
    return dpi;
}

void CMusicWnd::InitWindow() {
    setWindowTitle(QStringLiteral("  "));
    for (const char* name : kSliders) {
        // The sliders span 0 to the maximum level, so a slider's value is the level itself.
        if (auto* slider = dynamic_cast<ui::CProgressUI*>(FindControl(QString::fromLatin1(name)))) {
            slider->SetMinValue(0);
            slider->SetMaxValue(audiolight::kMaxColourLevel);
        }
    }
    // Draws whatever m_info holds at this point. SetInfo draws again once the real record arrives.
    ShowAll();
}

void CMusicWnd::SetInfo(const audiolight::AudioLightInfo& info) {
    m_info = info;
    ShowAll();
}

void CMusicWnd::ShowAll() {
    for (int i = 0; i < audiolight::kStyleCount; ++i) {
        if (ui::CControlUI* edit = FindControl(QString::fromLatin1(kNames[i])))
            edit->SetText(m_info.names[size_t(i)]);
        if (auto* tab = dynamic_cast<ui::COptionUI*>(FindControl(QString::fromLatin1(kTabs[i]))))
            tab->Selected(i == m_info.currentStyle, false);
    }
    ShowStyle();
}

void CMusicWnd::ShowStyle() {
    // A reference, so the current style index must lie within the colour array. SelectStyle only
    // stores indices in 0..kStyleCount-1.
    audiolight::StyleColourLevels& c = m_info.colours[m_info.currentStyle];
    for (int k = 0; k < 3; ++k) {
        if (auto* slider =
                dynamic_cast<ui::CProgressUI*>(FindControl(QString::fromLatin1(kSliders[k]))))
            slider->SetValue(Component(c, k));
        if (ui::CControlUI* value = FindControl(QString::fromLatin1(kValues[k])))
            value->SetText(QString::number(Component(c, k)));
    }
    // Builds an opaque ARGB value from the three scaled channels. With a maximum of 9, levels 9, 0
    // and 4 give 0xFFFF0071, since 113 is 0x71.
    if (ui::CControlUI* preview = FindControl(QStringLiteral("audio_colour_preview")))
        preview->SetBkColor(0xFF000000u | Channel(c.red) << 16 | Channel(c.green) << 8 |
                            Channel(c.blue));
}

void CMusicWnd::SelectStyle(int style) {
    // Indices out of range are ignored, and the current style is kept.
    if (style < 0 || style >= audiolight::kStyleCount)
        return;
    m_info.currentStyle = uint8_t(style);
    ShowStyle();
}

void CMusicWnd::SliderMoved(int component) {
    auto* slider =
        dynamic_cast<ui::CProgressUI*>(FindControl(QString::fromLatin1(kSliders[component])));
    if (!slider)
        return;
    // The value is clamped before the narrowing to uint8_t, so an out-of-range slider value cannot
    // wrap around.
    const int level = std::clamp(slider->GetValue(), 0, audiolight::kMaxColourLevel);
    Component(m_info.colours[m_info.currentStyle], component) = uint8_t(level);
    ShowStyle();
}

void CMusicWnd::NameLeft(int style) {
    ui::CControlUI* edit = FindControl(QString::fromLatin1(kNames[style]));
    if (!edit)
        return;
    // The checked name is always stored. The edit is rewritten only when the check changed the
    // typed text.
    const QString name = audiolight::CheckedStyleName(style, edit->GetText());
    if (name != edit->GetText())
        edit->SetText(name);
    m_info.names[size_t(style)] = name;
}

void CMusicWnd::Accept() {
    // A name still being typed counts too.
    for (int i = 0; i < audiolight::kStyleCount; ++i)
        NameLeft(i);
    // Without a handler the record is accepted at once. With a handler, a false result shows the
    // error text and leaves the edits in place.
    if (m_apply && !m_apply(m_info)) {
        m_errorTextId = QStringLiteral("music_save_failed");
        ShowError();
        return;
    }
    Close(kAccepted);
}

void CMusicWnd::ShowError() {
    if (ui::CControlUI* error = FindControl(QStringLiteral("music_error_text")))
        error->SetText(m_errorTextId.isEmpty()
                           ? QString()
                           : ui::CResourceManager::GetInstance()->GetText(m_errorTextId));
}

ui::LRESULT CMusicWnd::HandleMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_DPICHANGED) {
        // The main window's new DPI, held to the dialog DPIs; the window
        // keeps its centre.
        const QPoint centre = geometry().center();
        // The low word of wParam carries the new DPI. A value outside the dialog DPIs becomes 96.
        SetDialogDpi(int(wParam & 0xFFFF));
        QRect placed = geometry();
        placed.moveCenter(centre);
        move(placed.topLeft());
        m_pm.Invalidate();
        return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
}

ui::LRESULT CMusicWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                           bool& handled) {
    if (msg == kLanguageChangedMessage) {
        // The skin's texts were reloaded with the language; what the window
        // composed itself follows, and widths that fit the text are redone.
        if (ui::CControlUI* root = m_pm.GetRoot())
            root->ReloadText();
        // The error text is composed by the window, so ShowError looks it up again in the new
        // language.
        ShowError();
        m_pm.NeedUpdate();
        m_pm.UpdateLayout();
        m_pm.Invalidate();
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
}

void CMusicWnd::Notify(ui::TNotifyUI& msg) {
    // A notification without a sender gets an empty name, matches no control here and goes to the
    // base class.
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    const QString& type = msg.sType;
    if (type == QLatin1String(ui::DUI_MSGTYPE_CLICK)) {
        if (name == QLatin1String("okbtn")) {
            Accept();
            return;
        }
        if (name == QLatin1String("closebtn")) {
            Close(kCancelled);
            return;
        }
    } else if (type == QLatin1String(ui::DUI_MSGTYPE_SELECTCHANGED)) {
        const int style = IndexOf(name, kTabs, audiolight::kStyleCount);
        auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // Only a tab becoming selected switches the style. The deselection notice of the previous
        // tab falls through to the base class.
        if (style >= 0 && option && option->IsSelected()) {
            SelectStyle(style);
            return;
        }
    } else if (type == QLatin1String(ui::DUI_MSGTYPE_VALUECHANGED) ||
               type == QLatin1String(ui::DUI_MSGTYPE_MOVEVALUECHANGED)) {
        // Both the final value change and the changes during a drag update the level, so the
        // preview follows the slider live.
        if (const int k = IndexOf(name, kSliders, 3); k >= 0) {
            SliderMoved(k);
            return;
        }
    } else if (type == QLatin1String(ui::DUI_MSGTYPE_KILLFOCUS)) {
        // Leaving a name edit checks the name and stores it in m_info.
        if (const int style = IndexOf(name, kNames, audiolight::kStyleCount); style >= 0) {
            NameLeft(style);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

int CMusicWnd::ShowMusicWnd(QWidget* owner, const audiolight::AudioLightInfo& info, int dpi,
                            ApplyHandler apply, const std::function<void(CMusicWnd*)>& created) {
    // The QPointer reads null if the window is destroyed during the `created` callback or the
    // modal loop. In that case the result is always kCancelled and nothing is deleted twice.
    QPointer<CMusicWnd> wnd = new CMusicWnd();
    wnd->Create(owner, QStringLiteral("MusicWnd"), ui::UI_WNDSTYLE_DIALOG,
                ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    wnd->SetDialogDpi(dpi);
    wnd->SetInfo(info);
    wnd->SetApplyHandler(std::move(apply));
    wnd->GetPaintManager().UpdateLayout();
    wnd->CenterWindow();
    if (created)
        created(wnd.data());
    int result = wnd ? int(wnd->ShowModal()) : kCancelled;
    if (wnd)
        delete wnd.data();
    else
        result = kCancelled;
    return result;
}

}  // namespace appearance
