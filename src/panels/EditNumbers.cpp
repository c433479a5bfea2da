/*
 * Keeps, per edit name, the last text the panel itself put into a numeric edit. Read parses and
 * clamps the typed text and writes the result back through Show, so IsPending can compare the
 * edit's current text with that record to find typing that was not read yet.
 */
#include "panels/EditNumbers.h"

#include "panels/KeyActionCodes.h"
#include "ui/UIEdit.h"

#include <algorithm>

namespace panels {

void EditNumbers::Remember(const QString& name, const ui::CEditUI* edit) {
    if (edit)
        m_shown[name] = edit->GetText();
}

void EditNumbers::Show(const QString& name, ui::CEditUI* edit, int value) {
    const QString text = QString::number(value);
    m_shown[name] = text;
    if (edit)
        edit->SetText(text);
}

int EditNumbers::Read(const QString& name, ui::CEditUI* edit, int low, int high) {
    const int typed = keycodes::ParseEditNumber(edit ? edit->GetText() : QString());
    const int value = std::clamp(typed, low, high);
    Show(name, edit, value);
    return value;
}

bool EditNumbers::IsPending(const QString& name, const ui::CEditUI* edit) const {
    if (!edit)
        return false;
    const auto it = m_shown.find(name);
    // A name that was never remembered or shown counts as pending whenever its edit exists.
    return it == m_shown.end() || it->second != edit->GetText();
}

}  // namespace panels
