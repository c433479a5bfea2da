// The settings window CSetWnd ("XML/setwnd.xml", 630 x 500, modal, one at a
// time): the interface language, starting with the desktop, and the update
// page, which shows an update session (update/UpdateSession.h): the rows,
// the overall status, the download and install flow. The session's workers
// never touch a control; their reports are posted to this window's thread.
#pragma once

#include "appearance/SetWndListItem.h"
#include "platform/Messages.h"
#include "ui/UIWindow.h"
#include "update/UpdateSession.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace appearance {

// Messages the window sends to the main window.
inline constexpr ui::UINT kSetWndLanguageMessage = 3089;  // wParam: language index
inline constexpr ui::UINT kSetWndClearUpdateMark = 3094;
// The registered message an update tool reports its results with.
inline constexpr char kInstallResultMessage[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";

struct SetWndOptions {
    std::vector<update::UpdateCandidate> candidates;
    QStringList languageTextIds;        // one text id per entry of the language list
    int languageIndex = 0;              // the current language
    platform::WindowHandle mainWindow;  // hears 3089 and 3094
    // The update session's options; nullopt: UpdateSession::DefaultOptions().
    std::optional<update::UpdateSession::Options> session;
    // Opens a program package with the desktop's handler (called on the UI
    // thread); empty: QDesktopServices.
    std::function<bool(const QString& path)> openPackage;
    // A message box: `text` is a text id or (isId false) plain text;
    // buttons 0 OK, 1 Yes/No; returns 1 when confirmed. Empty: the skinned box.
    std::function<int(const QString& text, bool isId, int buttons)> messageBox;
    // Starting with the desktop; without `autostartEnabled` the check box hides.
    std::function<bool()> autostartEnabled;
    std::function<bool(bool on)> setAutostart;  // false when it failed
    bool startCheck = true;                     // ask the service as the window opens
};

class CSetWnd : public ui::WindowImplBase {
public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    explicit CSetWnd(SetWndOptions options);
    ~CSetWnd() override;

    QString GetSkinFile() const override { return QStringLiteral("XML/setwnd.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    void OnClick(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                    bool& handled) override;
    QString GetAccessibleTitle() const override;

    // A user's close request: refused (false) while a row is queued,
    // downloading, waiting for the answer or installing.
    bool RequestClose();
    // The program ends: transfers are cancelled and the window closes,
    // whatever the rows are doing.
    void CloseForExit();
    // True once the window has begun to close (its workers are stopped).
    bool IsClosing() const { return closing_; }

    update::UpdateSession* Session() const { return session_.get(); }
    int RowItemCount() const { return int(items_.size()); }
    CUpdateInfoListItemUI* RowItem(int index) const;
    int ShownOverall() const { return overall_; }
    QString OverallText() const;

    // The open settings window, if any.
    static CSetWnd* Current();
    // Opens it modally over `owner` at `dpi`: centred, or at the owner's
    // right edge minus its width minus 30 and 60 below the owner's top
    // (scaled). `opened` hears of the window once it exists. Returns the
    // close code; 0 at once when one is open already.
    static int ShowSettingsWindow(QWidget* owner, int dpi, bool centred, SetWndOptions options,
                                  const std::function<void(CSetWnd*)>& opened = {});

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillLanguages();
    void ShowAutostart();
    void StartSession();
    void RebuildRows();
    void ShowRow(int index);
    void ShowOverall(int overall);
    void UpdateOfferButton();
    void AskInstall(int index);
    void OnInstallFinished(const update::InstallReport& report);
    void OnRowChecked(ui::CControlUI* sender);
    void OnAutostartChanged(bool on);
    void ShowUpdatePage();
    void SelectPage(const char* tabName, int page);
    int Message(const QString& text, bool isId, int buttons);
    bool OpenPackageOnUiThread(const QString& path);
    void FinishClose();

    SetWndOptions options_;
    std::unique_ptr<update::UpdateSession> session_;
    std::vector<CUpdateInfoListItemUI*> items_;
    int overall_ = -1;
    bool asking_ = false;
    std::atomic<bool> closing_{false};
    std::uint32_t installResultMessage_ = 0;
};

}  // namespace appearance
