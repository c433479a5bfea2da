// The skin picker (skin "XML/skin.xml"): a pop-up under the main window's
// skin button with colour swatches, picture swatches, a reset and a custom
// picture. Each choice is broadcast to the skin receivers; a picture of
// the picker (and the reset) is kept in "main.ini". A click elsewhere or
// Escape closes it.
#pragma once

#include "appearance/SkinObserver.h"
#include "ui/UIWindow.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace appearance {

// What the picker needs from outside; tests replace these.
struct SkinFrameHooks {
    // The custom picture's file dialog; nullopt when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> chooseFile;
    // Tells the user a text id (a refused custom picture).
    std::function<void(QWidget* parent, const QString& textId)> showMessage;
};

class CSkinFrame : public ui::WindowImplBase {
public:
    CSkinFrame(QString iniPath, SkinFrameHooks hooks, int dpi);
    ~CSkinFrame() override;

    QString GetSkinFile() const override { return QStringLiteral("XML/skin.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("skinframe"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    void OnFinalMessage() override;

    // Creates the pop-up under `anchor` of `owner` (right edges aligned,
    // top at the anchor's bottom) and shows it; one at a time.
    static CSkinFrame* ShowSkinWindow(QWidget* owner, ui::CControlUI* anchor, int dpi,
                                      SkinFrameHooks hooks = {});
    static CSkinFrame* Current();

    // The actions of the swatches and buttons.
    void ChooseColour(std::uint32_t colour);
    void ChoosePicture(const QString& picture);
    void Reset();
    void ChooseCustomFile();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString iniPath_;
    SkinFrameHooks hooks_;
    int dpi_ = 96;
};

// The custom picture: the file dialog, then the picture broadcast (not
// kept), or a message when the file is no usable picture.
void ApplyCustomPicture(QWidget* parent, const SkinFrameHooks& hooks);

// The default hooks: a file dialog for pictures and the skinned message box.
SkinFrameHooks DefaultSkinFrameHooks(int dpi);

}  // namespace appearance
