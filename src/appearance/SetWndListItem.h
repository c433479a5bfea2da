// CUpdateInfoListItemUI: one row of the settings window's update list, built
// from "XML\\CustomControlXML\\device_Update_list_item.xml". It shows a row
// of the update session: the name with its check box, the installed and
// the available version, and the status (text, progress or done mark).
#pragma once

#include "ui/UIList.h"
#include "update/UpdateSession.h"

namespace ui {
class CCheckBoxUI;
class CProgressUI;
}  // namespace ui

namespace appearance {

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
public:
    static constexpr char kContentFile[] = "XML\\CustomControlXML\\device_Update_list_item.xml";
    static constexpr int kHeight = 40;

    CUpdateInfoListItemUI();

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void DoInit() override;

    // Shows `row`; the check box follows the row's selection and state.
    void ShowRow(const update::UpdateRow& row);
    // The status look; setting the status the row already has changes nothing.
    void SetStatus(int status, bool handedToInstaller);
    int Status() const { return status_; }
    ui::CCheckBoxUI* Check() const { return check_; }
    QString StatusTextId() const;
    QString ProgressText() const;

private:
    ui::CControlUI* Find(const char* name) const;

    ui::CCheckBoxUI* check_ = nullptr;
    ui::CControlUI* oldRev_ = nullptr;
    ui::CControlUI* newRev_ = nullptr;
    ui::CControlUI* statusText_ = nullptr;
    ui::CProgressUI* progress_ = nullptr;
    ui::CControlUI* progressValue_ = nullptr;
    ui::CControlUI* doneMark_ = nullptr;
    int status_ = -1;
    bool handed_ = false;
};

}  // namespace appearance
