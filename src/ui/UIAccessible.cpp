/*
 * Builds what Qt's accessibility layer shows of the UI library. Factory, installed once by
 * InstallAccessibility, wraps each CControlUI in a CAccessibleControl and each WindowImplBase in a
 * CAccessibleWindow. Both build their child lists by walking the Qt widget tree through
 * CollectChildren, which puts the children of unnamed Grouping controls in their place and drops
 * unnamed Graphic ones; ShownParent walks upward by the same rule, so parent and child links
 * agree. Roles come from AccessibleRole's ordered interface tests, and names, states, values and
 * actions are read from the live control on every query.
 */
#include "ui/UIAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"
#include "ui/UIControl.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"
#include "ui/UIWindow.h"

namespace ui {

namespace {

// How a control shows in the tree a screen reader walks.
enum class Exposure {
    Shown,       // an object of its own
    SeeThrough,  // an unnamed layout: its children stand in its place
    Left,        // an unnamed decoration: not there at all
};

// Only the Grouping and Graphic roles depend on the name; every other role is Shown even when
// unnamed. For example, an unnamed container is SeeThrough and the same container with a name is
// Shown.
Exposure ExposureOf(CControlUI* c) {
    const QAccessible::Role role = AccessibleRole(c);
    const bool named = !c->GetAccessibleName().isEmpty();
    if (role == QAccessible::Grouping)
        return named ? Exposure::Shown : Exposure::SeeThrough;
    if (role == QAccessible::Graphic)
        return named ? Exposure::Shown : Exposure::Left;
    return Exposure::Shown;
}

// The objects a screen reader sees under `parent`, in widget order.
void CollectChildren(const QWidget* parent, QList<QWidget*>& out) {
    // Walks the Qt children depth first, so a SeeThrough control's children are appended at its
    // own position and widget order is kept. Child widgets that are windows are not listed.
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        // Widgets that are not library controls are always listed, whatever their name.
        auto* c = qobject_cast<CControlUI*>(w);
        if (!c) {
            out << w;  // a plain Qt widget inside a control (a line edit...)
            continue;
        }
        switch (ExposureOf(c)) {
            case Exposure::Shown:
                out << w;
                break;
            case Exposure::SeeThrough:
                CollectChildren(w, out);
                break;
            case Exposure::Left:
                break;
        }
    }
}

// The list is rebuilt on every call, and childCount, child and indexOfChild each walk the tree
// again. An index matches between calls only while the widget tree stays the same.
QList<QWidget*> Children(const QWidget* parent) {
    QList<QWidget*> list;
    CollectChildren(parent, list);
    return list;
}

// The nearest ancestor that is an object of its own (or the window).
QWidget* ShownParent(const QWidget* w) {
    // Mirrors CollectChildren upward: ancestors that are not Shown are passed over, and a window
    // or any plain Qt widget stops the climb. Returns null when no ancestor is found, and the
    // caller then falls back to the widget's own parent.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->isWindow())
            return p;
        auto* c = qobject_cast<CControlUI*>(p);
        if (!c || ExposureOf(c) == Exposure::Shown)
            return p;
    }
    return nullptr;
}

// An index outside the flattened list gives null instead of an interface.
QAccessibleInterface* ChildAt(const QWidget* parent, int index) {
    const QList<QWidget*> list = Children(parent);
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index])
                                             : nullptr;
}

// Gives -1 for a null child and for a child whose object is not among the flattened children.
int IndexOf(const QWidget* parent, const QAccessibleInterface* child) {
    return child ? int(Children(parent).indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

// Also acts as a value interface, but interface_cast hands that out only for controls that answer
// to the Progress interface.
class CAccessibleControl : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The role given here is only the starting one; role() asks AccessibleRole again on every
    // call, so an option that later gains a group or a bound tab reports its new role.
    explicit CAccessibleControl(CControlUI* c) : QAccessibleWidget(c, AccessibleRole(c)) {}

    CControlUI* Control() const { return static_cast<CControlUI*>(widget()); }

    QAccessible::Role role() const override { return AccessibleRole(Control()); }

    QString text(QAccessible::Text t) const override {
        CControlUI* c = Control();
        switch (t) {
            case QAccessible::Name:
                return c->GetAccessibleName();
            case QAccessible::Value:
                return ValueText();
            // Gives an empty description when the tool tip equals the name, so the same text is
            // not read out twice.
            case QAccessible::Description: {
                // The tool tip tells more when the name is the text.
                const QString tip = c->GetToolTip();
                return tip != c->GetAccessibleName() ? tip : QString();
            }
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // Disabled and invisible add the control's own flags to Qt's widget state. An option shows as
    // selected when its role is PageTab and as checked otherwise. A list item's selection comes
    // from whichever of the two list element kinds it is.
    QAccessible::State state() const override {
        CControlUI* c = Control();
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = s.disabled || !c->IsEnabled();
        s.invisible = s.invisible || !c->IsVisible();
        const QAccessible::Role r = role();
        if (auto* option = c->As<COptionUI>("Option")) {
            if (r == QAccessible::PageTab) {
                s.selectable = true;
                s.selected = option->IsSelected();
            } else {
                s.checkable = true;
                s.checked = option->IsSelected();
            }
        }
        if (r == QAccessible::ListItem) {
            s.selectable = true;
            if (auto* label = c->As<CListLabelElementUI>("ListLabelElement"))
                s.selected = label->IsSelected();
            else if (auto* row = c->As<CListContainerElementUI>("ListContainerElement"))
                s.selected = row->IsSelected();
        }
        if (r == QAccessible::EditableText || r == QAccessible::SpinBox) {
            auto* edit = c->As<CEditUI>("Edit");
            // Only a CEditUI can be read-only here; a RichEdit with the EditableText role always
            // reports false.
            s.readOnly = edit && edit->IsReadOnly();
        }
        return s;
    }

    int childCount() const override { return int(Children(widget()).size()); }
    QAccessibleInterface* child(int index) const override { return ChildAt(widget(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return IndexOf(widget(), child);
    }
    // Uses the flattened parent, so a child of an unnamed layout reports the nearest shown control
    // or the window as its parent, as CollectChildren lists it.
    QAccessibleInterface* parent() const override {
        QWidget* p = ShownParent(widget());
        return p ? QAccessible::queryAccessibleInterface(p) : QAccessibleWidget::parent();
    }

    // The value interface is offered only to Progress controls; every other control gets Qt's
    // default answer.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && Progress())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The default action does what a click does, notifications included.
    QStringList actionNames() const override {
        // The role's own actions come first, followed by the ones QAccessibleWidget adds.
        QStringList names;
        switch (role()) {
            case QAccessible::PushButton:
            case QAccessible::MenuItem:
            case QAccessible::PageTab:
            case QAccessible::ListItem:
                names << pressAction();
                break;
            case QAccessible::CheckBox:
            case QAccessible::RadioButton:
                names << toggleAction();
                break;
            case QAccessible::Slider:
                names << increaseAction() << decreaseAction();
                break;
            default:
                break;
        }
        return names + QAccessibleWidget::actionNames();
    }

    // Does nothing on a disabled or hidden control. A list item is selected through Select(true,
    // true) instead of Activate and returns even when it is not a CListElementBase. Increase and
    // decrease move a slider by its change step: at 40 with step 5, increase asks for 45.
    void doAction(const QString& name) override {
        CControlUI* c = Control();
        if (!c->IsEnabled() || !c->IsVisible())
            return;
        if (name == pressAction() || name == toggleAction()) {
            if (role() == QAccessible::ListItem) {
                if (auto* item = dynamic_cast<CListElementBase*>(c))
                    item->Select(true, true);
                return;
            }
            c->Activate();
        } else if (name == increaseAction() || name == decreaseAction()) {
            if (auto* slider = c->As<CSliderUI>("Slider"))
                SetSliderValue(slider, slider->GetValue() + (name == increaseAction() ? 1 : -1) *
                                                                slider->GetChangeStep());
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

    // Value of sliders, progress bars and scroll bars.
    QVariant currentValue() const override {
        // Gives an empty QVariant for controls without the Progress interface.
        return Progress() ? QVariant(Progress()->GetValue()) : QVariant();
    }
    // Only an enabled slider accepts a new value; a progress bar or a disabled slider ignores it.
    void setCurrentValue(const QVariant& value) override {
        if (auto* slider = Control()->As<CSliderUI>("Slider"); slider && Control()->IsEnabled())
            SetSliderValue(slider, value.toInt());
    }
    QVariant maximumValue() const override {
        return Progress() ? QVariant(Progress()->GetMaxValue()) : QVariant();
    }
    QVariant minimumValue() const override {
        return Progress() ? QVariant(Progress()->GetMinValue()) : QVariant();
    }
    QVariant minimumStepSize() const override {
        auto* slider = Control()->As<CSliderUI>("Slider");
        // Controls that are not sliders report a step of 1.
        return QVariant(slider ? slider->GetChangeStep() : 1);
    }

private:
    CProgressUI* Progress() const { return Control()->As<CProgressUI>("Progress"); }

    // Tries progress first, then edit or rich edit text, then the combo's current item; anything
    // else has no value text. When GetItemAt yields no item, the text is empty.
    QString ValueText() const {
        CControlUI* c = Control();
        if (auto* p = Progress())
            return QString::number(p->GetValue());
        if (c->As<CEditUI>("Edit") || c->As<CRichEditUI>("RichEdit"))
            return c->GetText();
        if (auto* combo = c->As<CComboUI>("Combo")) {
            CControlUI* item = combo->GetItemAt(combo->GetCurSel());
            return item ? item->GetText() : QString();
        }
        return QString();
    }

    // As a user's drag would: the new value and "valuechanged".
    static void SetSliderValue(CSliderUI* slider, int value) {
        const int before = slider->GetValue();
        slider->SetValue(value);
        if (slider->GetValue() != before && slider->GetManager())
            slider->GetManager()->SendNotify(slider, QString::fromLatin1(DUI_MSGTYPE_VALUECHANGED));
    }
};

// The role is Dialog for a modal window and Window otherwise. The name is the window's accessible
// title, and the children use the same flattening as controls.
class CAccessibleWindow : public QAccessibleWidget {
public:
    explicit CAccessibleWindow(WindowImplBase* w) : QAccessibleWidget(w, QAccessible::Window) {}

    WindowImplBase* Window() const { return static_cast<WindowImplBase*>(widget()); }

    QAccessible::Role role() const override {
        return Window()->IsModal() ? QAccessible::Dialog : QAccessible::Window;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Window()->GetAccessibleTitle();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(Children(widget()).size()); }
    QAccessibleInterface* child(int index) const override { return ChildAt(widget(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return IndexOf(widget(), child);
    }
};

// Controls are matched first with qobject_cast and windows with dynamic_cast. Returning null
// leaves the object to Qt's own accessibility handling.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* control = qobject_cast<CControlUI*>(object))
        return new CAccessibleControl(control);
    if (auto* window = dynamic_cast<WindowImplBase*>(object))
        return new CAccessibleWindow(window);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static std::once_flag once;
    // call_once makes repeated calls, from any thread, install the factory a single time.
    std::call_once(once, [] { QAccessible::installFactory(Factory); });
}

// The first matching test decides. CheckBox comes before Option because a CCheckBoxUI also answers
// to Option, and Option comes before Button because an option is a button. An option bound to a
// tab layout is a PageTab, an ungrouped one is a CheckBox and a grouped one is a RadioButton. A
// number-only edit is a SpinBox. A null control gives NoRole, and a control that matches nothing
// becomes Graphic, which ExposureOf hides when it has no name.
QAccessible::Role AccessibleRole(CControlUI* c) {
    if (!c)
        return QAccessible::NoRole;
    if (c->GetInterface(QStringLiteral("CheckBox")))
        return QAccessible::CheckBox;
    if (auto* option = c->As<COptionUI>("Option")) {
        if (!option->GetBindTabLayoutName().isEmpty())
            return QAccessible::PageTab;
        return option->GetGroup().isEmpty() ? QAccessible::CheckBox : QAccessible::RadioButton;
    }
    if (c->GetInterface(QStringLiteral("MenuElement")))
        return QAccessible::MenuItem;
    if (c->GetInterface(QStringLiteral("Button")))
        return QAccessible::PushButton;
    if (c->GetInterface(QStringLiteral("Slider")))
        return QAccessible::Slider;
    if (c->GetInterface(QStringLiteral("Progress")))
        return QAccessible::ProgressBar;
    if (c->GetInterface(QStringLiteral("ScrollBar")))
        return QAccessible::ScrollBar;
    if (c->GetInterface(QStringLiteral("RichEdit")))
        return QAccessible::EditableText;
    if (auto* edit = c->As<CEditUI>("Edit"))
        return edit->IsNumberOnly() ? QAccessible::SpinBox : QAccessible::EditableText;
    if (c->GetInterface(QStringLiteral("Combo")))
        return QAccessible::ComboBox;
    if (c->GetInterface(QStringLiteral("Menu")))
        return QAccessible::PopupMenu;
    if (c->GetInterface(QStringLiteral("List")))
        return QAccessible::List;
    if (c->GetInterface(QStringLiteral("ListItem")))
        return QAccessible::ListItem;
    if (c->GetInterface(QStringLiteral("Label")))
        return QAccessible::StaticText;
    if (c->GetInterface(QStringLiteral("ColorPalette")))
        return QAccessible::ColorChooser;
    if (c->GetInterface(QStringLiteral("Container")))
        return QAccessible::Grouping;
    return QAccessible::Graphic;
}

void NotifyAccessibleState(CControlUI* control, QAccessible::State changed) {
    // Builds no event when no assistive technology is active or the control is null; the two
    // functions below follow the same rule.
    if (!QAccessible::isActive() || !control)
        return;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleValue(CControlUI* control, int value) {
    if (!QAccessible::isActive() || !control)
        return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleName(CControlUI* control) {
    if (!QAccessible::isActive() || !control)
        return;
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ui
