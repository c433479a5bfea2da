// The translated text of a language text id, as the pages show it: through a
// hidden probe control of the page ("text_test": its text id set, its text
// read back), or from the language table when the page has none.
#pragma once

#include "ui/UIControl.h"
#include "ui/UIResourceManager.h"

#include <QString>

namespace devices {

inline QString TranslateTextId(ui::CControlUI* probe, const QString& textId) {
    if (probe) {
        probe->SetTextId(textId);
        return probe->GetText();
    }
    return ui::CResourceManager::GetInstance()->GetText(textId);
}

}  // namespace devices
