/*
 * Appends "@" and the panel's hex address to every non-empty option group under the panel. The
 * endsWith check makes repeated calls leave groups unchanged.
 */
#include "panels/PanelOptionGroups.h"

#include "ui/UIButton.h"

namespace panels {

void MakeOptionGroupsOwn(ui::CControlUI* panel) {
    if (!panel)
        return;
    const QString own = QStringLiteral("@%1").arg(quintptr(panel), 0, 16);
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        auto* option = dynamic_cast<ui::COptionUI*>(child);
        const QString group = option ? option->GetGroup() : QString();
        if (!group.isEmpty() && !group.endsWith(own))
            option->SetGroup(group + own);
    }
}

}  // namespace panels
