// Renders the reference skin (every control in its looks, plus a message
// box) offscreen to a PNG:
//   nuvaro-ui-gallery --dpi N --out FILE.png [--language en_US|zh_CN] [--about FILE.png]
#include <QApplication>
#include <QPainter>
#include <cstdio>

#include "GalleryOptions.h"
#include "appearance/AboutWnd.h"
#include "appearance/MsgWnd.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

namespace {

class GalleryWnd : public ui::WindowImplBase {
public:
    QString GetSkinFile() const override { return QStringLiteral("XML_GALLERY"); }
    QString GetWindowClassName() const override { return QStringLiteral("GalleryWnd"); }
};

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gallery::Options options;
    const int parsed = gallery::ParseOptions(
        app, QStringLiteral("nuvaro-ui-gallery"),
        QStringLiteral("Renders the UI library's reference skin (every standard control in each "
                       "of its looks) and a message box into one PNG, optionally the about "
                       "window too, offscreen, for people to look at."),
        true, &options);
    if (parsed >= 0)
        return parsed;
    const int dpi = options.dpi;
    const QString out = options.out;
    const QString lang = options.language;

    ui::CPaintManagerUI::SetInstance(platform::InstanceFolder());
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    if (!rm->LoadResource(QStringLiteral("res.xml")) || !gallery::LoadLanguage(lang)) {
        std::fprintf(stderr, "nuvaro-ui-gallery: cannot load the skin from %s\n",
                     qPrintable(platform::SkinFolder()));
        return 1;
    }

    GalleryWnd window;
    window.Create(nullptr, QStringLiteral("gallery"), ui::UI_WNDSTYLE_FRAME);
    if (!window.SkinLoaded()) {
        std::fprintf(stderr, "nuvaro-ui-gallery: the gallery skin did not load\n");
        return 1;
    }
    window.SetDPI(dpi);
    window.show();
    Settle();
    window.GetPaintManager().UpdateLayout();

    appearance::CMsgWnd box;
    box.Create(nullptr, QStringLiteral("msgwnd"), ui::UI_WNDSTYLE_DIALOG,
               ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    box.SetText(QStringLiteral("g_msg_text"), true);
    box.SetMsgDpi(dpi);
    box.SetButtons(1);
    box.show();
    Settle();
    box.GetPaintManager().UpdateLayout();

    QImage image = window.grab().toImage();
    if (ui::CControlUI* slot = window.FindControl(QStringLiteral("msgbox_slot"))) {
        QPainter p(&image);
        const QPixmap boxPixmap = box.grab();
        p.drawPixmap(slot->GetPos().topLeft(), boxPixmap);
    }
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "nuvaro-ui-gallery: cannot write %s\n", qPrintable(out));
        return 1;
    }
    if (!options.about.isEmpty()) {
        appearance::CAboutWnd about;
        about.Create(nullptr, QStringLiteral("  "), ui::UI_WNDSTYLE_DIALOG,
                     ui::UI_WNDSTYLE_EX_TOOLWINDOW);
        about.SetDPI(dpi);
        about.show();
        Settle();
        about.GetPaintManager().UpdateLayout();
        if (!about.grab().save(options.about, "PNG")) {
            std::fprintf(stderr, "nuvaro-ui-gallery: cannot write %s\n", qPrintable(options.about));
            return 1;
        }
    }
    std::printf("nuvaro-ui-gallery: %dx%d at %d DPI (%s) -> %s\n", image.width(), image.height(),
                dpi, qPrintable(lang), qPrintable(out));
    return 0;
}
