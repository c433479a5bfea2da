/*
 * Registers the key panel's and shoot panel's notification rows with the router, one batch per
 * message type: click, selection change, kill focus, set focus and item select. Each row matches a
 * control name exactly or by prefix and forwards to the KeyRoutes held by the main route actions,
 * or to the actions themselves for page switches. The handlers keep references to `a` and its
 * KeyRoutes, so both must outlive the router's rows. The numeric edits and the action combos are
 * listed in arrays and turned into identical rows in loops.
 */
#include "app/KeyRoutes.h"
#include "app/MainRouteActions.h"
#include "app/PanelRoutes.h"
#include "ui/UIDefines.h"

namespace app {

namespace {

// The key panel's numeric edits: leaving one with typed text stores the
// key's action.
constexpr const char* kKeyNumberEdits[] = {
    "keyset_mouseswing_num_edit",     "keyset_mouseswing_delay_edit",
    "keyset_mouseswing_speed_edit",   "keyset_mousewheel_num_edit",
    "keyset_mousewheel_delay_edit",   "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",
    "keyset_macro_cycle_edit",
};

// The key panel's combos whose item is the key's new action.
constexpr const char* kKeyActionCombos[] = {
    "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
    "keyset_mousedpi_combo", "keyset_media_combo",      "keyset_system_combo",
    "keyset_macro_combo",    "keyset_gunkey_combo",     "keyset_combokey_combo",
};

// Pages of "device_key_function_switch".
constexpr int kKeyPage = 1;
// Both page numbers go to ShowKeyFunctionPage: the shoot edit button opens page 2, and the shoot
// page's back button returns to page 1.
constexpr int kShootPage = 2;

}  // namespace

void AddKeyPanelRoutes(NotifyRouter& router, MainRouteActions& a) {
    using K = MatchKind;
    using E = const RouteEvent&;
    // Taken once so that each handler captures only the KeyRoutes it calls, not the whole action
    // set.
    KeyRoutes& k = a.Keys();

    // Click rows, each calling one KeyRoutes or page action. For prefix rows, e.index is the
    // number after the prefix, as in "key_" + n.
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
        {
            {"key_butt_keysave", K::Name, [&k](E) { k.SaveKey(); }},
            {"key_butt_keydefalut", K::Name, [&k](E) { k.DefaultKey(); }},
            {"key_butt_keycancel", K::Name, [&k](E) { k.CancelKey(); }},
            {"key_butt_prosave", K::Name, [&k](E) { k.DownloadKeys(); }},
            {"keyset_shoot_edit_btn", K::Name, [&a](E) { a.ShowKeyFunctionPage(kShootPage); }},
            {"shoot_back_btn", K::Name, [&a](E) { a.ShowKeyFunctionPage(kKeyPage); }},
            {"shootdate_save_btn", K::Name, [&k](E) { k.DownloadShoot(); }},
            {"shootdate_reset_btn", K::Name, [&k](E) { k.ResetGun(); }},
            {"shootdate_import_btn", K::Name, [&k](E) { k.ImportGun(); }},
            {"shootdate_export_btn", K::Name, [&k](E) { k.ExportGun(); }},
            {"bullet_selected_prev", K::Name, [&k](E) { k.PrevBullet(); }},
            {"bullet_selected_next", K::Name, [&k](E) { k.NextBullet(); }},
            // The mouse's key buttons (the selection does nothing
            // outside the key tab).
            {"key_", K::Prefix, [&k](E e) { k.SelectKey(e.index); }},
        });

    // Selection changes arrive for both the option that gains the mark and the one that loses it.
    // The prefixed option groups act only on the selected one, while the x/y checks react to any
    // change.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
               {
                   {"shoot_gun_op_", K::Prefix,
                    [&k](E e) {
                        // Without this check, the deselected gun's change would reselect the old
                        // gun after the new one.
                        if (e.Selected())
                            k.SelectGun(e.index);
                    }},
                   {"bullet_op_", K::Prefix,
                    [&k](E e) {
                        if (e.Selected())
                            k.SelectBullet(e.index);
                    }},
                   {"key_ComBox_check_", K::Prefix,
                    [&k](E e) {
                        if (e.Selected())
                            k.ModifierSelected(e.index);
                    }},
                   {"bullet_x_check", K::Name, [&k](E) { k.DirectionChanged(true); }},
                   {"bullet_y_check", K::Name, [&k](E) { k.DirectionChanged(false); }},
               });

    // Leaving the keyboard text edit switches the input hook off. Leaving a bullet edit saves the
    // bullet only when text is pending.
    std::vector<RouteRow> killFocus{
        {"keyset_keyboard_text_edit", K::Name, [&k](E) { k.KeyEditFocus(false); }},
        {"bullet_x_eidt", K::Name, [&k](E) { k.BulletEditLeft(); }},
        {"bullet_y_eidt", K::Name, [&k](E) { k.BulletEditLeft(); }},
        {"bullet_delay_eidt", K::Name, [&k](E) { k.BulletEditLeft(); }},
    };
    // Every numeric key edit gets the same row, since KeyEditLeft itself decides whether there is
    // typed text to save.
    for (const char* edit : kKeyNumberEdits)
        killFocus.push_back({edit, K::Name, [&k](E) { k.KeyEditLeft(); }});
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS), std::move(killFocus));

    // This is the pair of the kill-focus row above, so the input hook is on only while the
    // keyboard text edit has the focus.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SETFOCUS),
               {
                   {"keyset_keyboard_text_edit", K::Name, [&k](E) { k.KeyEditFocus(true); }},
               });

    // Item selects on the function and repeat-mode combos first change which rows the panel shows
    // and then save.
    std::vector<RouteRow> itemSelect{
        {"keyset_function_combo", K::Name, [&k](E) { k.FunctionSelected(); }},
        {"keyset_macro_over_combo", K::Name, [&k](E) { k.RepeatModeSelected(); }},
    };
    // Every action combo stores the key's action as soon as an item is chosen, with no separate
    // save click.
    for (const char* combo : kKeyActionCombos)
        itemSelect.push_back({combo, K::Name, [&k](E) { k.SaveKey(); }});
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT), std::move(itemSelect));
}

}  // namespace app
