// MusicWnd: the music light styles window ("XML/music.xml", window class
// "MusicWnd", 369 x 276, modal, at most one). The user picks one of four
// styles, names it and sets its colour as three levels 0..9. OK hands the
// edited record to the owner, which stores it; when that fails the window
// says so and stays open with the edits. The close button drops them.
// While open it follows the main window's language (message 3089) and DPI
// (WM_DPICHANGED, held to the dialog DPIs).
#pragma once

#include "audio_light/AudioLightInfo.h"
#include "ui/UIWindow.h"

#include <functional>

class QWidget;

namespace appearance {

class CMusicWnd : public ui::WindowImplBase {
public:
    enum Result : int { kCancelled = 0, kAccepted = 1 };
    // Takes the edited record on OK; false keeps the window open.
    using ApplyHandler = std::function<bool(const audiolight::AudioLightInfo&)>;

    CMusicWnd() = default;

    QString GetSkinFile() const override { return QStringLiteral("XML/music.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("MusicWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                    bool& handled) override;

    void SetInfo(const audiolight::AudioLightInfo& info);
    const audiolight::AudioLightInfo& Info() const { return m_info; }
    void SetApplyHandler(ApplyHandler handler) { m_apply = std::move(handler); }
    // An allowed dialog DPI, else 96 with "SET_WND DPI SET ERROR".
    int SetDialogDpi(int dpi);

    // Creates, shows modally over `owner` and returns the result; `created`
    // sees the window before it runs (tests, screenshots).
    static int ShowMusicWnd(QWidget* owner, const audiolight::AudioLightInfo& info, int dpi,
                            ApplyHandler apply,
                            const std::function<void(CMusicWnd*)>& created = {});

private:
    void ShowAll();
    void ShowStyle();
    void SelectStyle(int style);
    void SliderMoved(int component);
    void NameLeft(int style);
    void Accept();
    void ShowError();

    audiolight::AudioLightInfo m_info;
    ApplyHandler m_apply;
    int m_dpi = 96;
    QString m_errorTextId;  // the text id shown under the styles, or empty
};

}  // namespace appearance
