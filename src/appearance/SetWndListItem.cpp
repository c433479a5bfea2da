/*
 * Builds and fills one row of the settings window's update list. DoInit loads the row content from
 * kContentFile and caches its named child controls. ShowRow copies an update row's name, versions,
 * selection and progress into those controls, and SetStatus applies the look from
 * update::LookOfStatus. Any cached pointer may be null, and each setter then skips that control.
 */
#include "appearance/SetWndListItem.h"

#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UIDlgBuilder.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"
#include "update/UpdateStatus.h"

namespace appearance {

CUpdateInfoListItemUI::CUpdateInfoListItemUI() {
    SetFixedHeight(kHeight);
}

QString CUpdateInfoListItemUI::GetClass() const {
    return QStringLiteral("UpdateInfoListItemUI");
}

void* CUpdateInfoListItemUI::GetInterface(const QString& name) {
    if (name == QLatin1String("UpdateInfoListItem"))
        return this;
    return ui::CListContainerElementUI::GetInterface(name);
}

// Searches only this row's own sub-controls through the manager; before the row is attached to a
// manager there is nothing to search, and it returns null.
ui::CControlUI* CUpdateInfoListItemUI::Find(const char* name) const {
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CUpdateInfoListItemUI*>(this),
                                                         QString::fromLatin1(name))
                      : nullptr;
}

void CUpdateInfoListItemUI::DoInit() {
    // Without a manager the builder has nothing to create into. A row whose check box was already
    // found counts as built and is left alone.
    if (!m_pManager || check_)
        return;
    ui::CDialogBuilder builder;
    const QString file =
        QString::fromLatin1(kContentFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    ui::CControlUI* content = builder.Create(file, QString(), nullptr, m_pManager);
    if (!content) {
        platform::DebugLine(QStringLiteral("UpdateInfoListItemUI: no row content (%1)")
                                .arg(builder.GetLastErrorMessage()));
        return;
    }
    RemoveAll();
    Add(content);
    if (ui::CControlUI* c = Find("check_name_select"))
        check_ = c->As<ui::CCheckBoxUI>("CheckBox");
    oldRev_ = Find("OldRev");
    newRev_ = Find("updateRev");
    statusText_ = Find("update_status_text");
    if (ui::CControlUI* c = Find("update_status_ing"))
        progress_ = c->As<ui::CProgressUI>("Progress");
    progressValue_ = Find("update_progress_value");
    doneMark_ = Find("update_status_ok");
}

void CUpdateInfoListItemUI::ShowRow(const update::UpdateRow& row) {
    SetUserData(row.answer.downloadUrl);
    if (check_) {
        check_->SetResourceText(false);
        // When the service gave no name, the candidate's short name is shown instead.
        check_->SetText(row.answer.name.isEmpty() ? row.candidate.row.shortName : row.answer.name);
    }
    if (oldRev_) {
        oldRev_->SetResourceText(false);
        oldRev_->SetText(row.answer.oldVersionText);
    }
    if (newRev_) {
        newRev_->SetResourceText(false);
        newRev_->SetText(row.answer.newVersionText);
        newRev_->SetVisible(!row.answer.newVersionText.isEmpty());
    }
    // SetStatus sets the check box's enabled state from the status look. The lines after it run
    // later, so the row's own checkEnabled and selection win over that look.
    SetStatus(row.Status(), row.handedToInstaller);
    if (check_) {
        check_->SetEnabled(row.checkEnabled);
        check_->SetCheck(row.selected, false);
    }
    // Out-of-range percentages are pinned: 130 shows as 100 and -5 as 0, for both the bar and its
    // text.
    const int percent = std::clamp(row.percent, 0, 100);
    if (progress_)
        progress_->SetValue(percent);
    if (progressValue_) {
        progressValue_->SetResourceText(false);
        progressValue_->SetText(update::ProgressText(percent));
    }
}

void CUpdateInfoListItemUI::SetStatus(int status, bool handedToInstaller) {
    // Both fields are compared. status_ starts at -1, so the first status other than -1 always
    // restyles the row.
    if (status == status_ && handedToInstaller == handed_)
        return;
    status_ = status;
    handed_ = handedToInstaller;
    const update::StatusLook look = update::LookOfStatus(status, handedToInstaller);
    if (statusText_)
        statusText_->SetTextId(look.textId);
    if (progress_)
        progress_->SetVisible(look.progressVisible);
    if (progressValue_)
        progressValue_->SetVisible(look.progressVisible);
    if (doneMark_)
        doneMark_->SetVisible(look.doneMark);
    if (check_) {
        check_->SetTextColor(look.textColor);
        check_->SetDisabledTextColor(look.disabledTextColor);
        check_->SetEnabled(look.checkEnabled);
    }
}

QString CUpdateInfoListItemUI::StatusTextId() const {
    return statusText_ ? statusText_->GetTextId() : QString();
}

QString CUpdateInfoListItemUI::ProgressText() const {
    return progressValue_ ? progressValue_->GetText() : QString();
}

}  // namespace appearance
