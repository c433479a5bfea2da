// CKeySetControlUI: the key assignment panel of a mouse or keyboard page
// ("KeySetControlItem", built from "XML\\CustomControlXML\\KeySetControl.xml").
// It shows what the selected key does (one function page per function
// number, KeyActionCodes.h) and builds the key's new function code from
// what the user chose; the main window stores it through the device.
//
// Looking never changes anything: showing an action keeps it as it is,
// also when the panel cannot show all of it (a code in no table, several
// modifier bits, a macro that no longer exists). Reading keeps the stored
// action where a choice is missing, and clamps every number to its field
// (the edits then show the clamped value).
#pragma once

#include "devices/PanelInterfaces.h"
#include "panels/EditNumbers.h"
#include "profiles/ProfileRecords.h"
#include "ui/UIContainer.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace panels {

class CKeySetControlUI : public ui::CHorizontalLayoutUI, public devices::IKeyPanel {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\KeySetControl.xml";
    static constexpr char kClassName[] = "KeySetControl";

    CKeySetControlUI() = default;
    ~CKeySetControlUI() override;

    QString GetClass() const override;
    // Answers "KeySetControl" and devices::kKeyPanelInterface.
    void* GetInterface(const QString& name) override;
    void Init() override;
    // Shows the key name again in the new language.
    void ReloadText() override;

    // --- devices::IKeyPanel ----------------------------------------------------
    void BindKeyControls() override;
    void SetKeyFamily(int family) override;
    int GetKeyFamily() const override { return m_family; }
    void ShowKeyPanel(bool show) override;
    bool IsKeyPanelShown() const override;
    void SetMainWindow(platform::WindowHandle window) override { m_mainWindow = window; }
    void SetMacroNames(const std::vector<QString>& names) override;
    void RenameMacroItem(int index, const QString& name) override;
    void SetKeyEntry(const profiles::KeyAssignmentEntry& entry) override;
    void ShowCurrentAction() override;
    void ShowDefaultAction() override;
    int ShowAction(const profiles::KeyAction& action) override;
    profiles::KeyAction ReadAction() override;
    profiles::KeyAction GetCurrentAction() const override { return m_current; }
    profiles::KeyAction GetDefaultAction() const override { return m_default; }
    profiles::KeyAction RestoreSelectedAction() override;
    void ResetKeyInputs() override;
    void SelectModifier(int n) override;
    int GetModifier() const override;
    void SetKeyName(const QString& textId) override;
    void EnableKeyButtons(bool enable) override;
    void EnableDownload(bool enable) override;
    void ShowSelectedFunction() override;
    void ShowRepeatCountRow() override;
    bool CaptureKey(int linuxCode) override;
    bool HasPendingEdit() const override;
    QString DescribeAction(const profiles::KeyAction& action) const override;

    // --- For the page and tests ---------------------------------------------------
    platform::WindowHandle GetMainWindow() const { return m_mainWindow; }
    // The function number of the selected function item, -1 for none.
    int GetSelectedFunction() const;
    // The page "function_switch_tablayout" shows.
    int GetShownPage() const;
    // The keyboard table row of the key name shown, -1 for none.
    int GetKeyRow() const { return m_keyRow; }
    int GetMacroCount() const { return int(m_macroNames.size()); }
    bool AreControlsBound() const { return m_bound; }
    // A control of the panel by name; null when the skin lacks it.
    ui::CControlUI* Control(const char* name) const;

private:
    ui::CComboUI* Combo(const char* name) const;
    ui::CEditUI* Edit(const char* name) const;
    ui::COptionUI* Option(const char* name) const;
    // The combo's selected row, -1 for none.
    int ComboRow(const char* name) const;
    // Selects a row without a notification; -1 (or a row past the list)
    // selects nothing.
    void SelectComboRow(const char* name, int row);
    // The edit's number, clamped; the edit then shows the clamped number.
    int ReadEditNumber(const char* name, int low, int high);
    void ShowEditNumber(const char* name, int value);
    void SetControlVisible(const char* name, bool visible);
    // Selects the function item and its page; false when no item has it.
    bool SelectFunction(int function);
    void ShowFunctionPage(int function);
    // The keyboard page without key and modifier.
    void ClearKeyboardPage();
    // The keyboard family is offered no DPI and no gun-key function.
    void OfferFamilyFunctions();
    QString Text(const QString& id) const;
    QString ModifierNames(uint8_t bits) const;

    int m_family = 0;
    bool m_bound = false;
    platform::WindowHandle m_mainWindow;
    profiles::KeyAction m_current;
    profiles::KeyAction m_default;
    profiles::KeyAction m_selected;  // the key's action when it was selected
    int m_keyRow = -1;
    std::vector<QString> m_macroNames;
    bool m_shown = false;
    // Function items taken out of the combo for the keyboard, with the
    // place they had.
    std::vector<std::pair<int, ui::CControlUI*>> m_withheldItems;
    EditNumbers m_numbers;
    std::map<QString, ui::CControlUI*> m_controls;
};

// Registers CKeySetControlUI with the control factory as "CKeySetControlUI".
void RegisterKeySetControl();

}  // namespace panels
