// The main window's music styles window (MusicWnd), opened by
// "music_setting_btn": one at a time, modal, at the window's DPI.
#include "app/MainWnd.h"
#include "app/MusicLight.h"
#include "appearance/MusicWnd.h"

namespace app {

void CMainWnd::OpenMusicWindow() {
    auto& slot = secondary_[std::size_t(SecondaryWindow::Music)];
    if (slot || !music_)
        return;
    appearance::CMusicWnd::ShowMusicWnd(
        this, music_->Styles(), dpi_,
        [this](const audiolight::AudioLightInfo& info) { return music_->ApplyStyles(info); },
        [&slot](appearance::CMusicWnd* w) { slot = w; });
    slot = nullptr;
}

}  // namespace app
