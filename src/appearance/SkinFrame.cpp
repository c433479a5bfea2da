/*
 * Runs the skin picker pop-up. Only one instance exists at a time, tracked in g_current, and its
 * clicks are dispatched by control name to the colour, picture, reset or custom-picture actions.
 * Each action builds a SkinChangedParam and broadcasts it through SkinObserver. A picture choice
 * and the reset are also written to the settings file, while a colour and a custom picture are
 * not. The custom picture is chosen only after the pop-up has closed, through hooks that can be
 * replaced.
 */
#include "appearance/SkinFrame.h"

#include "appearance/MsgWnd.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "ui/UIContainer.h"
#include "ui/UIControl.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTimer>

namespace appearance {

namespace {
// A QPointer, so it reads null once the frame has been deleted; the destructor also clears it.
QPointer<CSkinFrame> g_current;
}

SkinFrameHooks DefaultSkinFrameHooks(int dpi) {
    SkinFrameHooks hooks;
    hooks.chooseFile = [](QWidget* parent) -> std::optional<QString> {
        // The dialog opens in the user's pictures folder, offering PNG files first and any file
        // second. Cancelling returns an empty name, which is mapped to nullopt.
        const QString file = QFileDialog::getOpenFileName(
            parent, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("PNG (*.png);;* (*)"));
        if (file.isEmpty())
            return std::nullopt;
        return file;
    };
    hooks.showMessage = [dpi](QWidget* parent, const QString& textId) {
        ShowMessageBox(parent, QStringLiteral("msg_title"), textId, dpi, true, 0);
    };
    return hooks;
}

CSkinFrame::CSkinFrame(QString iniPath, SkinFrameHooks hooks, int dpi)
    : iniPath_(std::move(iniPath)), hooks_(std::move(hooks)), dpi_(dpi) {}

CSkinFrame::~CSkinFrame() {
    if (g_current == this)
        g_current = nullptr;
}

CSkinFrame* CSkinFrame::Current() {
    return g_current.data();
}

void CSkinFrame::InitWindow() {
    setWindowTitle(QStringLiteral("UISkinFrame"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void CSkinFrame::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        Close(0);
        return;
    }
    WindowImplBase::keyPressEvent(e);
}

void CSkinFrame::OnFinalMessage() {
    deleteLater();
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
    // Only clicks with a sender are handled here. Every other notification, and a click on an
    // unknown name, goes to the base class.
    if (msg.sType != QLatin1String(ui::DUI_MSGTYPE_CLICK) || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const QString name = msg.pSender->GetName();
    auto* tab = m_pm.FindControl(QStringLiteral("skin_tab"));
    auto* tabs = tab ? tab->As<ui::CTabLayoutUI>("TabLayout") : nullptr;
    if (name == QLatin1String("skin_color_btn")) {
        if (tabs)
            tabs->SelectItem(0);
    } else if (name == QLatin1String("skin_image_btn")) {
        if (tabs)
            tabs->SelectItem(1);
    } else if (name == QLatin1String("skin_color")) {
        // A colour swatch passes its own background colour, and a picture swatch passes its user
        // data as the picture name.
        ChooseColour(msg.pSender->GetBkColor());
    } else if (name == QLatin1String("skin_image")) {
        ChoosePicture(msg.pSender->GetUserData());
    } else if (name == QLatin1String("skin_reset")) {
        Reset();
    } else if (name == QLatin1String("skin_Custom")) {
        ChooseCustomFile();
    } else {
        WindowImplBase::Notify(msg);
    }
}

void CSkinFrame::ChooseColour(std::uint32_t colour) {
    SkinChangedParam p;
    p.isColour = true;
    p.colour = colour;
    SkinObserver::Instance().Broadcast(p);
}

void CSkinFrame::ChoosePicture(const QString& picture) {
    if (picture.isEmpty())
        return;
    SkinChangedParam p;
    p.picture = picture;
    SkinObserver::Instance().Broadcast(p);
    if (!WriteSkinChoice(iniPath_, true, picture))
        platform::DebugLine(QStringLiteral("main.ini not written: %1").arg(iniPath_));
}

void CSkinFrame::Reset() {
    SkinChangedParam p;
    p.picture = QString::fromLatin1(kDefaultBackground);
    SkinObserver::Instance().Broadcast(p);
    // The reset stores the default background with the flag cleared, so the next start falls back
    // to the default either way.
    if (!WriteSkinChoice(iniPath_, false, p.picture))
        platform::DebugLine(QStringLiteral("main.ini not written: %1").arg(iniPath_));
}

void CSkinFrame::ChooseCustomFile() {
    // The pop-up would close under the dialog: it goes first, and the
    // dialog opens over the main window once this click has been handled.
    QWidget* parent = m_owner ? m_owner->window() : nullptr;
    // The hooks are copied before Close, because the frame is deleted later through OnFinalMessage
    // and the deferred call must not touch it. With the owner's window as the context, the call is
    // dropped if that window is destroyed first.
    SkinFrameHooks hooks = hooks_;
    Close(0);
    QTimer::singleShot(0, parent ? static_cast<QObject*>(parent) : qApp,
                       [parent, hooks] { ApplyCustomPicture(parent, hooks); });
}

void ApplyCustomPicture(QWidget* parent, const SkinFrameHooks& hooks) {
    if (!hooks.chooseFile)
        return;
    const std::optional<QString> file = hooks.chooseFile(parent);
    if (!file || file->isEmpty())
        return;
    if (!IsUsablePicture(*file, platform::SkinFolder())) {
        if (hooks.showMessage)
            hooks.showMessage(parent, QStringLiteral("skin_custom_refused"));
        return;
    }
    // A custom picture shows for this run only: "main.ini" is left alone.
    SkinChangedParam p;
    p.picture = *file;
    SkinObserver::Instance().Broadcast(p);
}

CSkinFrame* CSkinFrame::ShowSkinWindow(QWidget* owner, ui::CControlUI* anchor, int dpi,
                                       SkinFrameHooks hooks) {
    if (g_current) {
        g_current->raise();
        return g_current.data();
    }
    if (!hooks.chooseFile || !hooks.showMessage) {
        SkinFrameHooks defaults = DefaultSkinFrameHooks(dpi);
        if (!hooks.chooseFile)
            hooks.chooseFile = defaults.chooseFile;
        if (!hooks.showMessage)
            hooks.showMessage = defaults.showMessage;
    }
    auto* frame = new CSkinFrame(SkinSettingsPath(), std::move(hooks), dpi);
    g_current = frame;
    frame->Create(owner, QStringLiteral("UISkinFrame"), ui::UI_WNDSTYLE_DIALOG,
                  ui::UI_WNDSTYLE_EX_POPUP | ui::UI_WNDSTYLE_EX_TOPMOST);
    // Only a DPI accepted by IsAllowedDialogDpi is used; any other falls back to 96.
    frame->SetDPI(IsAllowedDialogDpi(dpi) ? dpi : 96);
    if (owner && anchor) {
        const QRect r = anchor->GetPos();
        // QRect's right and bottom are inclusive, hence the +1. An anchor spanning x 500..529 and
        // y 10..39 gives the point (530, 40), mapped to global coordinates, and the frame's left
        // edge is set to 530 minus its width so the right edges meet.
        const QPoint bottomRight = owner->mapToGlobal(QPoint(r.right() + 1, r.bottom() + 1));
        frame->move(bottomRight.x() - frame->width(), bottomRight.y());
    }
    frame->ShowWindow(true, true);
    return frame;
}

}  // namespace appearance
