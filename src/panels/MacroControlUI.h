// CMacroControlUI: the macro editor of a device page ("MacroControlItem",
// built from "XML\\CustomControlXML\\MacroControl.xml"). The macro list and
// the steps of the selected macro live in macros::MacroFiles; the step list
// on screen shows its step rows, with controls only for the rows in view
// (each row's user data is the step's event text, its "macro_delay" edit the
// delay being typed).
//
// Recording: the window around the panel starts and stops the input hook;
// the panel locks itself, turns each hook record into a step (repeat
// filter, table lookup, delay) and unlocks on stop. Message boxes and file
// dialogs go through MacroPrompts, which tests answer.
#pragma once

#include "devices/PanelInterfaces.h"
#include "macros/HookRecords.h"
#include "macros/MacroFiles.h"
#include "macros/RecordingSteps.h"
#include "ui/UIContainer.h"
#include "ui/UIList.h"

#include <json/json.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ui {
class CEditUI;
}  // namespace ui

namespace panels {

struct MacroPrompts {
    // A message box showing a language text; OK and Cancel when okCancel,
    // else OK only. True when confirmed.
    std::function<bool(const QString& textId, bool okCancel)> ask;
    // A file chosen in an open (save false) or a save dialog, "" when
    // cancelled. `suggested` is the file name a save dialog starts with.
    std::function<QString(bool save, const QString& filter, const QString& suggested)> chooseFile;
};

// The file dialogs' filter for macro files.
inline constexpr char kMacroFileFilter[] = "Macro Files(*.mac)";

class CMacroControlUI : public ui::CHorizontalLayoutUI,
                        public devices::IMacroPanel,
                        private ui::IListRowSource {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\MacroControl.xml";
    static constexpr char kClassName[] = "MacroControl";
    static constexpr char kMenuFile[] = "XML\\Menus\\macro_action_menu.xml";
    static constexpr int kMaxSteps = 4000;
    static constexpr int kMaxDelay = 65535;
    static constexpr int kMinFixedDelay = 10;
    static constexpr unsigned kScrollTimerId = 4101;

    enum DelayMode { kRecordTime = 1, kConstantTime = 2, kIgnoreTime = 3 };
    // The step an inserted mouse step is made of.
    enum class InsertKind {
        LeftDown,
        LeftUp,
        RightDown,
        RightUp,
        MiddleDown,
        MiddleUp,
        ForwardDown,
        ForwardUp,
        BackDown,
        BackUp,
        MoveLeft,
        MoveRight,
        MoveUp,
        MoveDown,
    };

    CMacroControlUI() = default;
    ~CMacroControlUI() override;

    QString GetClass() const override;
    // Answers "MacroControl" and devices::kMacroPanelInterface.
    void* GetInterface(const QString& name) override;
    void DoEvent(ui::TEventUI& event) override;

    // --- devices::IMacroPanel -------------------------------------------------------
    void SetMacroFolder(const QString& userFolder) override { SetDeviceFolder(userFolder); }
    void LoadMacros() override { LoadMacroList(); }
    std::vector<QString> MacroNames() const override { return m_files.Names(); }

    void SetDeviceFolder(const QString& folder);
    // The list rows from "macro.config"; row 0 selected and shown.
    void LoadMacroList();
    void SetPrompts(MacroPrompts prompts) { m_prompts = std::move(prompts); }

    // --- Macros ----------------------------------------------------------------------
    int GetSelectedMacro() const { return m_files.GetSelectedMacro(); }
    int MacroCount() const { return static_cast<int>(m_files.Rows().size()); }
    // The list's selection shown: tools enabled, steps and name loaded; with
    // none the name is a blank and the steps are emptied. Throws away step
    // edits not saved.
    void ShowSelectedMacro();
    // "macro_name_list" item `index` chosen by the user.
    void SelectMacro(int index);
    // Asks "message_text_29"; the new macro's index, -1 when cancelled or
    // refused (50 macros, which it says).
    int NewMacro();
    // Renames the selected macro to the name edit's text; true when renamed.
    bool RenameMacro();
    // Asks "message_text_4", then "message_text_2" when `activeProfileUses`
    // says the active profile's keys use the macro; Cancel at either leaves
    // everything as it was. The removed index, -1 when nothing was removed.
    int DeleteMacro(const std::function<bool(int)>& activeProfileUses);
    // Writes the selected macro's file from the rows (typed delays kept).
    bool SaveMacro();
    bool ExportMacro();
    // The imported macro's index, -1 when nothing was imported.
    int ImportMacro();

    // --- Steps -----------------------------------------------------------------------
    int StepCount() const { return static_cast<int>(m_files.Steps().size()); }
    int GetSelectedStep() const;
    void SelectStep(int index);
    Json::Value StepEvent(int index) const;
    QString StepDelayText(int index) const;
    // The name label's text id and the action label's text of row `index`.
    QString StepNameId(int index) const;
    QString StepActionText(int index) const;
    bool MoveStepUp();
    bool MoveStepDown();
    bool MoveStepTop();
    bool MoveStepBottom();
    bool DeleteStep();
    bool DeleteAllSteps();
    // Builds one mouse step without the hook, after the selected step.
    bool InsertMouseStep(InsertKind kind);
    // A step menu item or movement button by name; false for other names.
    bool RunInsertItem(const QString& name);

    // --- Recording -------------------------------------------------------------------
    bool UsesFixedDelay() const;
    int GetFixedDelay() const { return m_fixedDelay; }
    // Reads "macro_fixed_time_edit" (10..65535, "message_text_31" below 10).
    int ReadFixedDelay();
    // Locks the panel for a recording of `hookMode` (4, 8, 16, 32). False
    // without a selected macro or while recording.
    bool StartRecording(int delayMode, int hookMode);
    // Unlocks and saves. Nothing happens when no recording runs.
    void StopRecording();
    bool IsRecording() const { return m_recording; }
    int RecordingHookMode() const { return m_hookMode; }
    // The step list is full: a recording adds nothing more.
    bool IsStepListFull() const { return StepCount() >= kMaxSteps; }
    // The hook's records; true when a row was added or changed.
    bool RecordKeyStep(int hookMode, std::uint32_t message, const macros::KeyboardHookRecord& rec);
    bool RecordMouseStep(int hookMode, std::uint32_t message, const macros::MouseHookRecord& rec);
    bool ReplaceKeyStep(std::uint32_t message, const macros::KeyboardHookRecord& rec);
    bool ReplaceMouseStep(std::uint32_t message, const macros::MouseHookRecord& rec);

    // The monotonic clock the recording starts from (tests set it).
    void SetClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }

    const macros::MacroFiles& Files() const { return m_files; }
    ui::CControlUI* Control(const QString& name) const;

private:
    ui::CListUI* List(const char* name) const;
    ui::CEditUI* Edit(const char* name) const;
    void ShowMacroRows();
    void EnableMacroTools(bool enable);
    void SetLocked(bool locked);
    void SetNameEdit(const QString& text);
    // 50 macros: says so and is true.
    bool SayIfListFull();

    // --- ui::IListRowSource: the step list's rows --------------------------------
    int RowCount() const override { return StepCount(); }
    ui::CControlUI* CreateRow() override;
    void FillRow(ui::CControlUI* row, int index) override;
    void ReleaseRow(ui::CControlUI* row, int index) override;

    // The step list after the steps changed; selection cleared.
    void RebuildStepRows();
    void InsertStep(int index, const macros::MacroStepRow& step);
    void RemoveStep(int index);
    // The name label, action label and delay edit of step row `index`.
    enum RowPart { kRowName = 0, kRowAction = 1, kRowDelay = 2 };
    ui::CControlUI* StepRowPart(int index, int part) const;
    void ShowStepDelay(int index, const QString& text);
    void SetStepEvent(int index, const Json::Value& event);
    // Typed delays into the step rows.
    void TakeTypedDelays();
    bool MoveStep(int to);
    void ScrollToSelectedSoon();

    bool IsOnStopButton(const macros::MouseHookRecord& rec) const;
    bool AddRecordedStep(int hookMode, Json::Value event, std::uint32_t eventTime);
    bool ReplaceSelected(const Json::Value& stepEvent);

    macros::MacroFiles m_files;
    MacroPrompts m_prompts;
    macros::RepeatMemories m_memories;
    std::function<std::uint32_t()> m_clock;
    int m_delayMode = kRecordTime;
    int m_hookMode = 0;
    bool m_recording = false;
    bool m_recorded = false;
    int m_fixedDelay = 50;
    std::uint32_t m_lastStepTime = 0;
    QString m_importPath;
    mutable ui::CListUI* m_stepList = nullptr;
};

// Registers the panel's class with the control factory.
void RegisterMacroControl();

}  // namespace panels
