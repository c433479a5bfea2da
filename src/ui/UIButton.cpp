/*
 * Implements push buttons, options and check boxes. CButtonUI turns a press and release inside the
 * control, or Space, Return or Enter, into Activate, which sends a click notification. It also
 * records whether focus came from the keyboard, which decides whether a two-line focus ring is
 * drawn. COptionUI adds a selected state that is exclusive within the paint manager's option
 * group, can select a page of a bound tab layout, and reports changes to screen readers and to the
 * manager. SetManager, SetGroup and the destructor keep the option's group registration in step
 * with its current manager.
 */
#include "ui/UIButton.h"

#include <QFocusEvent>
#include <QPainter>

#include "ui/UIAccessible.h"
#include "ui/UIContainer.h"
#include "ui/UIManager.h"

namespace ui {

// Text is centred on one line. TabFocus lets only keyboard navigation give the button focus.
CButtonUI::CButtonUI() {
    m_uTextStyle = Qt::AlignCenter | Qt::TextSingleLine;
    setFocusPolicy(Qt::TabFocus);
}

QString CButtonUI::GetClass() const {
    return QStringLiteral("ButtonUI");
}
void* CButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Button"))
        return this;
    return CLabelUI::GetInterface(name);
}
UINT CButtonUI::GetControlFlags() const {
    // The button is a tab stop only while keyboard use is enabled.
    return UIFLAG_INTERACTIVE | (IsKeyboardEnabled() ? UINT(UIFLAG_TABSTOP) : 0u);
}

bool CButtonUI::Activate() {
    // When the base refuses to activate, no click is sent.
    if (!CLabelUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_CLICK));
    return true;
}

void CButtonUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    // Disabling keeps only the selected and disabled bits; pushed, captured and every other bit
    // are cleared, so a button disabled during a press is not left drawn as pushed.
    if (!enable)
        m_uButtonState &= UISTATE_SELECTED | UISTATE_DISABLED;
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETFOCUS: {
            // The ring shows for focus the keyboard moved (Tab) or a window
            // gave on purpose, not for the first widget of a window that
            // was merely activated.
            // (A window that becomes active hands the focus back to the
            // widget that had it: that keeps its ring as it was.)
            const auto* focus = static_cast<const QFocusEvent*>(event.qtEvent);
            // Focus restored by window activation leaves the flag as it was. Tab, backtab and
            // shortcuts make the ring visible, and other reasons hide it. A missing Qt event
            // counts as visible.
            if (!focus || focus->reason() != Qt::ActiveWindowFocusReason)
                m_bFocusVisible = !focus || focus->reason() == Qt::TabFocusReason ||
                                  focus->reason() == Qt::BacktabFocusReason ||
                                  focus->reason() == Qt::ShortcutFocusReason;
            break;
        }
        case UIEVENT_KEYDOWN:
            // Keyboard activation is consumed here and never reaches the label.
            if (IsKeyboardEnabled() && IsEnabled() &&
                (event.key == Qt::Key_Space || event.key == Qt::Key_Return ||
                 event.key == Qt::Key_Enter)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A double-click is handled as a press. The button is captured only when the press
            // lands inside it and it is enabled, and mouse presses never reach the label.
            if (m_rcItem.contains(event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, the pushed look follows whether the pointer is inside, and the
            // control is repainted only when that changes.
            if (m_uButtonState & UISTATE_CAPTURED) {
                const UINT before = m_uButtonState;
                if (m_rcItem.contains(event.ptMouse))
                    m_uButtonState |= UISTATE_PUSHED;
                else
                    m_uButtonState &= ~UISTATE_PUSHED;
                if (before != m_uButtonState)
                    Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            // Releasing ends the capture either way, but Activate runs only when the pointer is
            // still inside, so dragging off the button cancels the click.
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (m_rcItem.contains(event.ptMouse))
                    Activate();
            }
            return;
        case UIEVENT_RBUTTONDOWN:
        // Right-button events are swallowed and never reach the label.
        case UIEVENT_RBUTTONUP:
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(const QString& name, const QString& value) {
    // The attribute name is matched without regard to case.
    if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        SetDefault(ParseBool(value));
    else
        CLabelUI::SetAttribute(name, value);
}

// m_bFocused is hidden for the base call only, so the label draws its unfocused border when the
// focus is not visible, and it is then restored.
void CButtonUI::PaintBorder(QPainter& p) {
    // A focus the keyboard did not give draws as no focus: the first button
    // of a window that merely became active keeps its usual look.
    const bool focused = m_bFocused;
    m_bFocused = focused && m_bFocusVisible;
    CLabelUI::PaintBorder(p);
    m_bFocused = focused;
    if (!IsFocused() || !m_bFocusVisible || !IsEnabled())
        return;
    // Colour precedence: the button's own focus colour, then the manager's default selected
    // background, then a built-in colour.
    const DWORD accent = m_dwFocusBorderColor ? m_dwFocusBorderColor
                         : m_pManager         ? m_pManager->GetDefaultSelectedBkColor()
                                              : 0xFF19C6E6;
    const QSize round =
        m_pManager ? m_pManager->GetDPIObj()->Scale(m_cxyBorderRound) : m_cxyBorderRound;
    const int ring = std::max(2, Scale(2));
    CRenderEngine::DrawBorder(p, m_rcItem, ring, accent, round);
    // The dark inner line is inset by the ring width, and its corner radius shrinks by two ring
    // widths but never below zero. With a 2 px ring and 8x8 rounding, the inner rounding is 4x4.
    const QSize inner(std::max(0, round.width() - 2 * ring),
                      std::max(0, round.height() - 2 * ring));
    CRenderEngine::DrawBorder(p, m_rcItem.adjusted(ring, ring, -ring, -ring), std::max(1, Scale(1)),
                              0xFF0B0D11, inner);
}

void CButtonUI::PaintText(QPainter& p) {
    CLabelUI::PaintText(p);
}

// ---- Option ----

COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
    // Unregisters from its group so the manager keeps no pointer to a destroyed option.
    if (!m_sGroupName.isEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

QString COptionUI::GetClass() const {
    return QStringLiteral("OptionUI");
}
void* COptionUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Option"))
        return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Leaves the old manager's group only when the manager actually changes, then joins the group
    // of the new manager.
    if (m_pManager && m_pManager != manager && !m_sGroupName.isEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CButtonUI::SetManager(manager, parent, init);
    if (manager && !m_sGroupName.isEmpty())
        manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const QString& group) {
    // Setting the same group does nothing. Otherwise the option moves between group registrations
    // and its selection is applied again without a notification, so a selected option clears the
    // others in its new group.
    if (group == m_sGroupName)
        return;
    if (!m_sGroupName.isEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (!m_sGroupName.isEmpty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
    Selected(m_bSelected, false);
}

// Only selecting clears the group and follows the bound tab; deselecting touches neither. The
// accessibility notice and SELECTCHANGED go out only on a real change, SELECTCHANGED also needs
// triggerEvent, and the control is repainted every time.
void COptionUI::Selected(bool selected, bool triggerEvent) {
    const bool changed = m_bSelected != selected;
    m_bSelected = selected;
    if (selected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager && !m_sGroupName.isEmpty() && selected) {
        // Exclusive within the group: the others are cleared silently.
        for (CControlUI* c : m_pManager->GetOptionGroup(m_sGroupName)) {
            // Other members are cleared with triggerEvent false, so they send no SELECTCHANGED,
            // though each still sends its accessibility notice.
            if (c == this)
                continue;
            auto* o = static_cast<COptionUI*>(c->GetInterface(QStringLiteral("Option")));
            if (o && o->IsSelected())
                o->Selected(false, false);
        }
    }
    if (selected)
        FollowBoundTab(triggerEvent);
    if (changed) {
        QAccessible::State state;
        state.checked = true;
        state.selected = true;
        NotifyAccessibleState(this, state);
    }
    if (changed && triggerEvent && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_SELECTCHANGED),
                               selected ? 1 : 0, 0);
    Invalidate();
}

void COptionUI::FollowBoundTab(bool triggerEvent) {
    // Does nothing without a layout name, with a negative index or without a manager, and also
    // when the named control is missing or not a tab layout.
    if (m_sBindTabLayoutName.isEmpty() || m_iBindTabIndex < 0 || !m_pManager)
        return;
    CControlUI* c = m_pManager->FindControl(m_sBindTabLayoutName);
    auto* tab =
        c ? static_cast<CTabLayoutUI*>(c->GetInterface(QStringLiteral("TabLayout"))) : nullptr;
    if (tab)
        tab->SelectItem(m_iBindTabIndex, triggerEvent);
}

bool COptionUI::Activate() {
    // Uses CControlUI::Activate and skips CButtonUI::Activate, so exactly one click is sent. A
    // grouped option only ever selects, so clicking a selected radio leaves it on and sends no
    // SELECTCHANGED; an ungrouped option toggles.
    if (!CControlUI::Activate())
        return false;
    if (!m_sGroupName.isEmpty())
        Selected(true, true);
    else
        Selected(!m_bSelected, true);
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_CLICK));
    return true;
}

void COptionUI::SetEnabled(bool enable) {
    CButtonUI::SetEnabled(enable);
    // Whatever the base calls did to the state bits, the selected bit is set again while the
    // option is selected.
    if (m_bSelected)
        m_uButtonState |= UISTATE_SELECTED;
}

void COptionUI::SetAttribute(const QString& name, const QString& value) {
    // Names are compared in lower case. Colours are applied only when they parse, and a
    // bindtabindex that is not a number becomes -1, which FollowBoundTab ignores.
    const QString n = name.toLower();
    DWORD c = 0;
    if (n == QLatin1String("group")) {
        SetGroup(value);
    } else if (n == QLatin1String("selected")) {
        Selected(ParseBool(value), false);
    } else if (n == QLatin1String("selectedimage")) {
        SetSelectedImage(value);
    } else if (n == QLatin1String("selectedhotimage")) {
        SetSelectedHotImage(value);
    } else if (n == QLatin1String("foreselectedimage") || n == QLatin1String("selectedforeimage")) {
        SetForeSelectedImage(value);
    } else if (n == QLatin1String("selectedbkcolor")) {
        if (ParseColor(value, &c))
            SetSelectedBkColor(c);
    } else if (n == QLatin1String("selectedtextcolor")) {
        if (ParseColor(value, &c))
            SetSelectedTextColor(c);
    } else if (n == QLatin1String("selectedbordercolor")) {
        if (ParseColor(value, &c))
            SetSelectedBorderColor(c);
    } else if (n == QLatin1String("bindtabindex")) {
        bool ok = false;
        const int i = value.toInt(&ok);
        BindTabIndex(ok ? i : -1);
    } else if (n == QLatin1String("bindtablayoutname")) {
        BindTabLayoutName(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::PaintBkColor(QPainter& p) {
    // A zero selected background colour counts as unset and falls back to the normal background.
    if (m_bSelected && m_dwSelectedBkColor) {
        const QSize round =
            m_pManager ? m_pManager->GetDPIObj()->Scale(m_cxyBorderRound) : m_cxyBorderRound;
        CRenderEngine::DrawColor(p, m_rcItem, m_dwSelectedBkColor, round);
        return;
    }
    CButtonUI::PaintBkColor(p);
}

void COptionUI::PaintStatusImage(QPainter& p) {
    // Tries the selected hot image when hot, then the selected image when enabled. A disabled
    // option uses the selected image only when it has no disabled image. Otherwise the normal
    // status images are drawn, with the selected fore image painted on top of them.
    if (m_bSelected) {
        if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.isEmpty() &&
            DrawImage(p, m_sSelectedHotImage))
            return;
        if (!m_sSelectedImage.isEmpty() && IsEnabled() && DrawImage(p, m_sSelectedImage))
            return;
        if (!m_sSelectedImage.isEmpty() && !IsEnabled() && m_sDisabledImage.isEmpty() &&
            DrawImage(p, m_sSelectedImage))
            return;
    }
    CButtonUI::PaintStatusImage(p);
    if (m_bSelected && !m_sSelectedForeImage.isEmpty())
        DrawImage(p, m_sSelectedForeImage);
}

void COptionUI::PaintText(QPainter& p) {
    // With a selected text colour set, empty text or a missing manager draws no text at all, not
    // even through the base.
    if (m_bSelected && m_dwSelectedTextColor && IsEnabled()) {
        const QString text = GetText();
        if (text.isEmpty() || !m_pManager)
            return;
        CRenderEngine::DrawText(p, TextRect(), text, m_dwSelectedTextColor,
                                m_pManager->GetFont(m_iFont), m_uTextStyle, m_bEndEllipsis);
        return;
    }
    CButtonUI::PaintText(p);
}

void COptionUI::PaintBorder(QPainter& p) {
    // The selected border replaces the normal border, including the focus ring, and is drawn only
    // when a border size is set.
    if (m_bSelected && m_dwSelectedBorderColor && m_nBorderSize > 0) {
        const QSize round =
            m_pManager ? m_pManager->GetDPIObj()->Scale(m_cxyBorderRound) : m_cxyBorderRound;
        CRenderEngine::DrawBorder(p, m_rcItem, std::max(1, Scale(m_nBorderSize)),
                                  m_dwSelectedBorderColor, round);
        return;
    }
    CButtonUI::PaintBorder(p);
}

QString CCheckBoxUI::GetClass() const {
    return QStringLiteral("CheckBoxUI");
}
// Answers to CheckBox before Option, so AccessibleRole reports it as a check box.
void* CCheckBoxUI::GetInterface(const QString& name) {
    if (name == QLatin1String("CheckBox"))
        return this;
    return COptionUI::GetInterface(name);
}

}  // namespace ui
