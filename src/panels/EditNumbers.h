// The numeric edits of a panel: what each showed last from code, so text
// the user typed and that was not read yet is known, and reading a number
// that keeps it inside its range and shows it as kept.
#pragma once

#include <QString>
#include <map>

namespace ui {
class CEditUI;
}

namespace panels {

class EditNumbers {
public:
    // Remembers what `edit` shows now as shown from code.
    void Remember(const QString& name, const ui::CEditUI* edit);
    // Shows `value` in the edit (when there is one).
    void Show(const QString& name, ui::CEditUI* edit, int value);
    // The edit's number (leading digits; none give 0) clamped to
    // low..high; the edit then shows the clamped number.
    int Read(const QString& name, ui::CEditUI* edit, int low, int high);
    // The edit holds text other than what was shown last.
    bool IsPending(const QString& name, const ui::CEditUI* edit) const;

private:
    std::map<QString, QString> m_shown;
};

}  // namespace panels
