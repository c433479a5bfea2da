/*
 * Recursively enables or disables a control and every control nested in its containers, but does
 * not descend into combos.
 */
#include "panels/EnableTree.h"

#include "ui/UICombo.h"
#include "ui/UIContainer.h"

namespace panels {

void SetTreeEnabled(ui::CControlUI* control, bool enabled) {
    if (!control)
        return;
    control->SetEnabled(enabled);
    auto* container = dynamic_cast<ui::CContainerUI*>(control);
    if (!container || dynamic_cast<ui::CComboUI*>(control))
        return;
    for (int i = 0; i < container->GetCount(); ++i)
        SetTreeEnabled(container->GetItemAt(i), enabled);
}

}  // namespace panels
