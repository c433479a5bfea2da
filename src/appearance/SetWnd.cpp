/*
 * Implements the settings window, which has a general page for language and autostart and an
 * update page driven by an update::UpdateSession. InitWindow fills the general page and then
 * starts the session. Each session report is queued onto this window's thread before any control
 * is touched. Closing goes through RequestClose, which the session can refuse while updating;
 * FinishClose sets closing_ and shuts the session down before Close. Only one window is open at a
 * time, tracked in g_current, and ShowSettingsWindow raises that window instead of opening a
 * second.
 */
#include "appearance/SetWnd.h"

#include "appearance/MsgWnd.h"
#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"
#include "ui/UIList.h"
#include "ui/UIResourceManager.h"
#include "update/UpdateStatus.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <future>

namespace appearance {

namespace {
// Holds the open window. The QPointer turns null when the window is destroyed, which Current and
// ShowSettingsWindow rely on.
QPointer<CSetWnd> g_current;

// Falls back to the id itself when no text is known, so a missing translation shows the id rather
// than an empty string.
QString ResolvedText(const QString& id) {
    const QString text = ui::CResourceManager::GetInstance()->GetText(id);
    return text.isEmpty() ? id : text;
}
}  // namespace

CSetWnd::CSetWnd(SetWndOptions options) : options_(std::move(options)) {
    // The message id is registered by name. HandleCustomMessage compares incoming messages against
    // it to route install results to the session.
    installResultMessage_ =
        platform::RegisterWindowMessage(QString::fromLatin1(kInstallResultMessage));
}

CSetWnd::~CSetWnd() {
    // closing_ is set before the shutdown so that queued handlers and the package wait loop see
    // the window as closing.
    closing_ = true;
    if (session_)
        session_->Shutdown();
    if (g_current == this)
        g_current = nullptr;
}

CSetWnd* CSetWnd::Current() {
    return g_current.data();
}

QString CSetWnd::GetAccessibleTitle() const {
    const ui::CControlUI* caption = m_pm.FindControl(QStringLiteral("setwnd_caption"));
    // Empty when the skin has no caption control.
    return caption ? caption->GetText() : QString();
}

void CSetWnd::InitWindow() {
    setWindowTitle(QStringLiteral("SetWnd"));
    FillLanguages();
    ShowAutostart();
    // The session starts last. Its first row and overall display needs the page controls that the
    // skin has already created.
    StartSession();
}

// --- General page ------------------------------------------------------------------

void CSetWnd::FillLanguages() {
    auto* combo = dynamic_cast<ui::CComboUI*>(FindControl(QStringLiteral("Language_combox_info")));
    if (!combo)
        return;
    // The combo is rebuilt from the options. The index is selected only when it falls within the
    // added items, so -1 or an index that is too large leaves nothing selected.
    combo->RemoveAll();
    for (const QString& textId : options_.languageTextIds) {
        auto* item = new ui::CListLabelElementUI();
        item->SetFixedHeight(32);
        item->SetTextId(textId);
        combo->Add(item);
    }
    if (options_.languageIndex >= 0 && options_.languageIndex < combo->GetCount())
        combo->SelectItem(options_.languageIndex, false, false);
}

void CSetWnd::ShowAutostart() {
    auto* check =
        dynamic_cast<ui::CCheckBoxUI*>(FindControl(QStringLiteral("setwnd_autostart_check")));
    if (!check)
        return;
    // Both callbacks are needed. With either one missing, the checkbox and its hint are hidden.
    const bool available = bool(options_.autostartEnabled) && bool(options_.setAutostart);
    check->SetVisible(available);
    if (ui::CControlUI* hint = FindControl(QStringLiteral("setwnd_autostart_hint")))
        hint->SetVisible(available);
    if (available)
        check->SetCheck(options_.autostartEnabled(), false);
}

void CSetWnd::OnAutostartChanged(bool on) {
    if (!options_.setAutostart)
        return;
    // On success the box stays as the user set it.
    if (options_.setAutostart(on))
        return;
    // The file could not be written or removed: the box shows what is true.
    auto* check =
        dynamic_cast<ui::CCheckBoxUI*>(FindControl(QStringLiteral("setwnd_autostart_check")));
    // On failure the box is reset to the state reported by autostartEnabled, if that callback
    // exists, and a failure message follows.
    if (check && options_.autostartEnabled)
        check->SetCheck(options_.autostartEnabled(), false);
    Message(QStringLiteral("setwnd_autostart_failed"), true, 0);
}

// --- Update page -------------------------------------------------------------------

void CSetWnd::StartSession() {
    // Copies the caller's session options, or the defaults when none are given. openPackage is
    // always replaced, so packages open through this window's thread.
    update::UpdateSession::Options sessionOptions =
        options_.session ? *options_.session : update::UpdateSession::DefaultOptions();
    sessionOptions.openPackage = [this](const QString& path) {
        return OpenPackageOnUiThread(path);
    };
    if (ui::CControlUI* note = FindControl(QStringLiteral("update_service_note")))
        note->SetVisible(sessionOptions.serviceUrl.isEmpty());
    // Logs the URL, or the problem text when there is no URL. Nothing is logged when both are
    // empty.
    if (!sessionOptions.serviceUrl.isEmpty() || !sessionOptions.serviceProblem.isEmpty())
        platform::DebugLine(
            sessionOptions.serviceUrl.isEmpty()
                ? QStringLiteral("update service: %1").arg(sessionOptions.serviceProblem)
                : QStringLiteral("update service: %1").arg(sessionOptions.serviceUrl));

    // Every report is handled on this window's thread; a report that
    // arrives after the window is gone is dropped with it.
    update::UpdateSession::Listener listener;
    listener.rowChanged = [this](int index) {
        QMetaObject::invokeMethod(
            this, [this, index] { ShowRow(index); }, Qt::QueuedConnection);
    };
    listener.overallChanged = [this](int overall) {
        QMetaObject::invokeMethod(
            this, [this, overall] { ShowOverall(overall); }, Qt::QueuedConnection);
    };
    listener.askInstall = [this](int index) {
        QMetaObject::invokeMethod(
            this, [this, index] { AskInstall(index); }, Qt::QueuedConnection);
    };
    listener.installFinished = [this](const update::InstallReport& report) {
        QMetaObject::invokeMethod(
            this, [this, report] { OnInstallFinished(report); }, Qt::QueuedConnection);
    };
    // The rows and the overall state are drawn once the session exists, after the optional check
    // has been started.
    session_ = std::make_unique<update::UpdateSession>(options_.candidates, std::move(listener),
                                                       std::move(sessionOptions));
    if (options_.startCheck)
        session_->StartCheck();
    RebuildRows();
    ShowOverall(session_->Overall());
}

void CSetWnd::RebuildRows() {
    auto* list = dynamic_cast<ui::CListUI*>(FindControl(QStringLiteral("device_update_list_info")));
    if (!list || !session_)
        return;
    // items_ mirrors the list's children by position. Each item's tag holds its row index, which
    // OnRowChecked reads back.
    list->RemoveAll();
    items_.clear();
    for (int i = 0; i < session_->RowCount(); ++i) {
        auto* item = new CUpdateInfoListItemUI();
        item->SetTag(std::uintptr_t(i));
        list->Add(item);
        items_.push_back(item);
        ShowRow(i);
    }
}

CUpdateInfoListItemUI* CSetWnd::RowItem(int index) const {
    // Returns null for any index outside items_.
    return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
}

void CSetWnd::ShowRow(int index) {
    if (!session_)
        return;
    // A report for a row beyond items_ means the session has more rows than the list. The whole
    // list is rebuilt, and the rebuild shows every row, this one included.
    if (index >= int(items_.size())) {
        RebuildRows();
        return;
    }
    if (CUpdateInfoListItemUI* item = RowItem(index)) {
        // The status and text id are captured before and compared after, so only real changes are
        // logged.
        const int before = item->Status();
        const QString textBefore = item->StatusTextId();
        item->ShowRow(session_->Row(index));
        if (item->Status() != before || item->StatusTextId() != textBefore)
            platform::DebugLine(
                QStringLiteral("update row %1 (%2): %3")
                    .arg(index)
                    .arg(session_->Row(index).candidate.row.shortName, item->StatusTextId()));
    }
    // The offer button depends on every row, so it is recomputed after each row update.
    UpdateOfferButton();
}

void CSetWnd::ShowOverall(int overall) {
    // overall_ is kept so that a language change can redraw the overall state even without a
    // session.
    overall_ = overall;
    const update::OverallLook look = update::LookOfOverall(overall);
    if (ui::CControlUI* ring = FindControl(QStringLiteral("update_status_ring")))
        ring->SetVisible(look.ringVisible);
    if (ui::CControlUI* image = FindControl(QStringLiteral("update_status_image")))
        image->SetVisible(look.imageVisible);
    if (ui::CControlUI* text = FindControl(QStringLiteral("Update_Status_text"))) {
        // This text is composed from the resolved text and the last check date, so it is marked
        // literal. A language change recomposes it through ShowOverall.
        if (look.appendDate) {
            text->SetResourceText(false);
            text->SetText(update::LatestText(ResolvedText(look.textId),
                                             session_ ? session_->LastCheckDate() : QString()));
        } else {
            text->SetTextId(look.textId);
        }
    }
    if (ui::CControlUI* tip = FindControl(QStringLiteral("update_tishi_layout")))
        tip->SetVisible(overall == update::kOverallHaveUpdates);
    if (look.clearUpdateMark && options_.mainWindow)
        platform::Post(options_.mainWindow, kSetWndClearUpdateMark, 0, 0);
    UpdateOfferButton();
}

QString CSetWnd::OverallText() const {
    const ui::CControlUI* text = m_pm.FindControl(QStringLiteral("Update_Status_text"));
    return text ? text->GetText() : QString();
}

void CSetWnd::UpdateOfferButton() {
    ui::CControlUI* button = FindControl(QStringLiteral("update_fw_and_ap"));
    if (!button || !session_)
        return;
    // Offered while a selected row can be downloaded (again).
    bool any = false;
    // The loop stops at the first selected row that is newer or failed.
    for (int i = 0; i < session_->RowCount() && !any; ++i) {
        const update::UpdateRow row = session_->Row(i);
        const int status = row.Status();
        any =
            row.selected && (status == update::kStatusNewer || status == update::kStatusNewerAlt ||
                             status == update::kStatusFailed);
    }
    button->SetEnabled(any);
    button->SetVisible(any);
}

void CSetWnd::OnRowChecked(ui::CControlUI* sender) {
    // Walks up from the clicked checkbox to the enclosing list item. The item's tag gives the
    // session row.
    for (ui::CControlUI* c = sender; c; c = c->GetParent()) {
        if (auto* item = static_cast<CUpdateInfoListItemUI*>(
                c->GetInterface(QStringLiteral("UpdateInfoListItem")))) {
            auto* check = item->Check();
            if (session_ && check)
                session_->SetSelected(int(item->GetTag()), check->GetCheck());
            ShowRow(int(item->GetTag()));
            return;
        }
    }
}

void CSetWnd::AskInstall(int index) {
    if (!session_ || closing_)
        return;
    const update::UpdateRow row = session_->Row(index);
    QString question = ResolvedText(QStringLiteral("setwnd_install_question"));
    question = question.arg(row.answer.name, row.answer.newVersionText.isEmpty()
                                                 ? row.answer.versionName
                                                 : row.answer.newVersionText);
    // asking_ is true only while the modal question is on show.
    asking_ = true;
    // Button set 1 offers confirm and cancel, and only confirm (code 1) counts as yes.
    const bool yes = Message(question, false, 1) == 1;
    asking_ = false;
    // Both session_ and closing_ are checked again, because the window can start closing while the
    // modal question runs.
    if (session_ && !closing_)
        session_->AnswerInstall(index, yes);
}

void CSetWnd::OnInstallFinished(const update::InstallReport& report) {
    // Nothing is shown once closing, or for a cancelled install.
    if (closing_ || report.cancelled)
        return;
    if (report.result == update::kInstallOk) {
        // A firmware install that reported success closes the window; a
        // package handed to the package installer stays on show.
        if (!report.handedToInstaller)
            QMetaObject::invokeMethod(
                this, [this] { RequestClose(); }, Qt::QueuedConnection);
        return;
    }
    // A failure stays on show so that it can be read.
    Message(report.toolMissing ? QStringLiteral("setwnd_tool_missing")
                               : QStringLiteral("setwnd_update_failed"),
            true, 0);
}

bool CSetWnd::OpenPackageOnUiThread(const QString& path) {
    // Called on the install worker. The UI thread opens the package; the
    // worker waits, but gives up once the window closes (the UI thread may
    // then be waiting for this worker to stop).
    auto done = std::make_shared<std::promise<bool>>();
    // The promise is shared with the queued call, so it stays valid even after this worker has
    // given up and returned.
    std::future<bool> result = done->get_future();
    // A copy of the handler is captured, so the queued call does not read options_.
    auto open = options_.openPackage;
    QMetaObject::invokeMethod(
        this,
        [done, open, path] {
            done->set_value(open ? open(path)
                                 : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
        },
        Qt::QueuedConnection);
    // Polls every 100 ms and checks closing_ each time. Once the window is closing, the worker
    // returns false without waiting further.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (closing_)
            return false;
    }
    return result.get();
}

// --- Notifications -----------------------------------------------------------------

void CSetWnd::SelectPage(const char* tabName, int page) {
    ui::CControlUI* c = FindControl(QString::fromLatin1(tabName));
    // Null when the control is missing or is not a tab layout, in which case nothing changes.
    if (auto* tab = c ? c->As<ui::CTabLayoutUI>("TabLayout") : nullptr)
        tab->SelectItem(page);
}

void CSetWnd::ShowUpdatePage() {
    if (auto* opt = dynamic_cast<ui::COptionUI*>(FindControl(QStringLiteral("setwnd_update_opt"))))
        opt->Selected(true, false);
    SelectPage("setwnd_tab", 1);
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
    // A notification without a sender goes straight to the base class.
    if (!msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const QString name = msg.pSender->GetName();
    if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_SELECTCHANGED)) {
        // Every row's checkbox has this same name, so the row is found from the sender itself.
        if (name == QLatin1String("check_name_select")) {
            OnRowChecked(msg.pSender);
            return;
        }
        if (name == QLatin1String("setwnd_autostart_check")) {
            if (auto* check = dynamic_cast<ui::CCheckBoxUI*>(msg.pSender))
                OnAutostartChanged(check->GetCheck());
            return;
        }
    }
    if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_ITEMSELECT) &&
        name == QLatin1String("Language_combox_info")) {
        auto* combo = dynamic_cast<ui::CComboUI*>(msg.pSender);
        const int index = combo ? combo->GetCurSel() : -1;
        // The chosen index goes to the main window as wParam. A negative index, meaning nothing is
        // selected, is not sent.
        if (index >= 0 && options_.mainWindow)
            platform::Post(options_.mainWindow, kSetWndLanguageMessage, ui::WPARAM(index), 0);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CSetWnd::OnClick(ui::TNotifyUI& msg) {
    const QString name = msg.pSender->GetName();
    // Both buttons go through RequestClose, so an update in progress can refuse the close.
    if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
        RequestClose();
    } else if (name == QLatin1String("set_in_update_wnd_btn")) {
        if (ui::CControlUI* tip = FindControl(QStringLiteral("update_tishi_layout")))
            tip->SetVisible(false);
        // Resizes to kWidth x kHeight scaled to the DPI before showing the update page.
        resize(m_pm.Scale(kWidth), m_pm.Scale(kHeight));
        ShowUpdatePage();
    } else if (name == QLatin1String("update_fw_and_ap")) {
        SelectPage("get_update_tab_layout", 1);
    } else if (name == QLatin1String("update_OK_btn")) {
        // Starts the downloads and disables the offer button so it cannot start them twice. The
        // inner tab then returns to page 0.
        if (session_)
            session_->StartDownloads();
        if (ui::CControlUI* b = FindControl(QStringLiteral("update_fw_and_ap")))
            b->SetEnabled(false);
        SelectPage("get_update_tab_layout", 0);
    } else if (name == QLatin1String("setwnd_general_opt")) {
        SelectPage("setwnd_tab", 0);
    } else if (name == QLatin1String("setwnd_update_opt")) {
        SelectPage("setwnd_tab", 1);
    } else if (name == QLatin1String("homepage_btn")) {
        // Nothing.
    } else {
        WindowImplBase::OnClick(msg);
    }
}

// --- Messages and closing ----------------------------------------------------------

ui::LRESULT CSetWnd::HandleMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Routes WM_CLOSE and the system menu's close to RequestClose. The low four bits of wParam are
    // masked off, as the SC_ codes require. Returning 1 keeps the default close from running.
    if (msg == ui::WM_CLOSE || (msg == ui::WM_SYSCOMMAND && (wParam & 0xFFF0) == ui::SC_CLOSE)) {
        RequestClose();
        return 1;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
}

ui::LRESULT CSetWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                         bool& handled) {
    handled = false;
    if (msg == installResultMessage_) {
        handled = true;
        // wParam carries the row and lParam the result, widened to long long for the session.
        if (session_)
            session_->OnInstallResult(int(wParam), static_cast<long long>(lParam));
        return 0;
    }
    if (msg == kSetWndLanguageMessage) {
        handled = true;
        // The overall text is recomposed in the new language, since it may hold text the window
        // built itself.
        ShowOverall(session_ ? session_->Overall() : overall_);
        m_pm.UpdateLayout();
        m_pm.Invalidate();
        return 0;
    }
    return 0;
}

bool CSetWnd::RequestClose() {
    // A window that is already closing counts as closed.
    if (closing_)
        return true;
    // Refused while the session cannot close, and the window stays open.
    if (session_ && !session_->CanClose()) {
        platform::DebugLine(QStringLiteral("settings window: closing refused while updating"));
        return false;
    }
    FinishClose();
    return true;
}

// The CanClose check is skipped, so the window closes even during an update.
void CSetWnd::CloseForExit() {
    FinishClose();
}

void CSetWnd::FinishClose() {
    // A second call does nothing, so Shutdown and Close each run at most once.
    if (closing_)
        return;
    closing_ = true;
    if (session_)
        session_->Shutdown();
    Close(0);
}

void CSetWnd::closeEvent(QCloseEvent* e) {
    // Qt's own close is always ignored. RequestClose decides, and closes through Close(0) when
    // allowed.
    e->ignore();
    RequestClose();
}

void CSetWnd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        RequestClose();
        return;
    }
    WindowImplBase::keyPressEvent(e);
}

int CSetWnd::Message(const QString& text, bool isId, int buttons) {
    if (options_.messageBox)
        return options_.messageBox(text, isId, buttons);
    // "UpdateTiShi" is a text id that SetTitle resolves. The box uses this window's current DPI.
    return ShowMessageBox(this, QStringLiteral("UpdateTiShi"), text, m_pm.GetDPI(), isId, buttons);
}

int CSetWnd::ShowSettingsWindow(QWidget* owner, int dpi, bool centred, SetWndOptions options,
                                const std::function<void(CSetWnd*)>& opened) {
    // While a window is open, a second call raises that window and returns 0 without showing
    // anything new.
    if (g_current) {
        g_current->raise();
        g_current->activateWindow();
        return 0;
    }
    QPointer<CSetWnd> wnd = new CSetWnd(std::move(options));
    // g_current is set before Create, so Current() already returns this window during InitWindow.
    g_current = wnd.data();
    wnd->Create(owner, QStringLiteral("SetWnd"), ui::UI_WNDSTYLE_DIALOG,
                ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    wnd->SetDPI(IsAllowedDialogDpi(dpi) ? dpi : 96);
    QWidget* top = owner ? owner->window() : nullptr;
    // The window is centred when asked to, when there is no owner, or when the owner is hidden.
    // Otherwise it is placed at the owner's top right, 30 px in from the right edge and 60 px
    // down, both scaled by DPI/96; at DPI 144 these offsets become 45 and 90.
    if (centred || !top || !top->isVisible()) {
        wnd->CenterWindow();
    } else {
        const QRect g = top->frameGeometry();
        const int scale = wnd->GetPaintManager().GetDPI();
        wnd->move(g.right() + 1 - wnd->width() - 30 * scale / 96, g.top() + 60 * scale / 96);
    }
    if (opened)
        opened(wnd.data());
    const int code = static_cast<int>(wnd->ShowModal());
    // If the window was destroyed during the modal run, data() is null and the delete does
    // nothing.
    delete wnd.data();
    return code;
}

}  // namespace appearance
