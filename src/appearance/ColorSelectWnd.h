// CColorSelectWnd: the palette dialog ("PalletDialog.xml", window class
// "ColorSelectWnd"). The user picks a colour on the palette, from 20 preset
// swatches, from 20 favourite swatches or by typing red, green and blue,
// and, where allowed, the colourful (multicolour) mode. Presets, favourites
// and the last selections live in "color_option_info.config" in the user
// data folder, made from the "DefaultData" template when missing.
//
// A favourite slot fills itself: while a favourite swatch is selected,
// every colour chosen (palette, preset, edits) goes into it.
#pragma once

#include <QString>
#include <cstdint>

#include <json/json.h>

#include "ui/UIWindow.h"

class QWidget;

namespace appearance {

class CColorSelectWnd : public ui::WindowImplBase {
public:
    static constexpr int kSwatchCount = 20;
    static constexpr char kConfigFile[] = "color_option_info.config";
    // Close codes of the dialog.
    enum Result : int { kClosed = 0, kChosen = 1, kNoPalette = 2 };

    CColorSelectWnd() = default;

    QString GetSkinFile() const override { return QStringLiteral("PalletDialog.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("ColorSelectWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                    bool& handled) override;

    // Before the dialog runs: the colour it starts with, whether the
    // colourful mode is on and whether it is offered at all.
    void SetStartColour(uint32_t argb);
    void SetColourful(bool on);
    void SetColourfulAllowed(bool allowed);
    // An allowed dialog DPI (48 ... 192) or 96.
    int SetDialogDpi(int dpi);

    // The colour shown now (the preview's), and the one OK gave.
    uint32_t GetCurrentColour() const { return m_current; }
    uint32_t GetResultColour() const { return m_result; }
    bool IsColourful() const { return m_colourful; }
    int GetSelectedPreset() const { return m_preset; }
    int GetSelectedFavourite() const { return m_favourite; }

    // The user's palette file: user data root + "color_option_info.config".
    static QString ConfigPath();

    // What a run of the dialog gave.
    struct Choice {
        int result = kClosed;
        uint32_t colour = 0;
        bool colourful = false;
    };
    // Shows the dialog modally over `owner` (its transient parent) and
    // returns the result; the colour and the colourful flag count only with
    // kChosen.
    static Choice ShowColorSelect(QWidget* owner, uint32_t startColour, bool colourful,
                                  bool colourfulAllowed, int dpi = 96);

private:
    void LoadSwatches();
    void SelectPreset(int n);
    void SelectFavourite(int n);
    void PaletteChanged();
    void EditLeft();
    // Puts the current colour into the selected favourite slot (when one
    // is selected), then shows it on the preview and clears the colourful
    // mode.
    void FillFavourite();
    // The current colour on the palette, the preview and the edits.
    void ShowCurrent(bool palette, bool edits);
    void ShowColourful();
    void WriteConfig();
    ui::CControlUI* Swatch(const char* prefix, int n) const;

    uint32_t m_current = 0xFFFFFFFFu;
    uint32_t m_result = 0;
    bool m_colourful = false;
    bool m_colourfulAllowed = true;
    int m_preset = -1;
    int m_favourite = -1;
    int m_dpi = 96;
    Json::Value m_config;
};

// A colour of the palette file: the signed (or unsigned) 32-bit ARGB
// number in decimal, made opaque. False for text that is no such number.
bool ParsePaletteColour(const QString& text, uint32_t* argb);
// The file's form of a colour: the signed 32-bit decimal number.
QString PaletteColourText(uint32_t argb);

}  // namespace appearance
