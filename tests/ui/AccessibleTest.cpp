// What a screen reader sees (Qt's accessibility interfaces, which AT-SPI
// serves on Linux): roles by class, spoken names, states, values, the
// default action, and a tree without unnamed layout panels.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>

#include "UiTestSupport.h"

using namespace ui;

namespace {

// Qt returns null for an object without an interface; the role test asserts on that before use.
QAccessibleInterface* Iface(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// A window of the library built from an XML string.
class XmlWnd : public WindowImplBase {
public:
    // GetSkinFile hands back the stored XML text itself.
    explicit XmlWnd(QString xml) : m_xml(std::move(xml)) {}
    QString GetSkinFile() const override { return m_xml; }
    QString GetWindowClassName() const override { return QStringLiteral("XmlWnd"); }

private:
    QString m_xml;
};

// %1 becomes the text for acc_pic, used as the picture's accessible name, and %2 the text for
// t_ok.
const char* const kLanguage =
    "<Language name='t'><Text id='acc_pic'>%1</Text><Text id='t_ok'>%2</Text></Language>";

// Loads the filled-in table, then ReloadText pushes the new strings into controls that use textid
// or accessiblename. The ASSERT_TRUE only ends this helper on failure, not the calling test.
void LoadTable(const char* picture, const char* ok) {
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(
        QString::fromLatin1(kLanguage).arg(QString::fromLatin1(picture), QString::fromLatin1(ok))));
    CResourceManager::GetInstance()->ReloadText();
}

TEST(UiAccessible, EachControlHasTheRoleOfWhatItIs) {
    uitest::Host host(QStringLiteral(
        "<VerticalLayout>"
        "<Button name='b' text='B'/>"
        "<Option name='radio' group='g' text='R'/>"
        "<Option name='tab' bindtablayoutname='tabs' bindtabindex='0' text='T'/>"
        "<Option name='toggle' text='O'/>"
        "<CheckBox name='check' text='C'/>"
        "<Slider name='slider' text='S'/>"
        "<Progress name='progress' text='P'/>"
        "<Edit name='edit' tooltip='E'/>"
        "<Edit name='spin' tooltip='N' numberonly='true'/>"
        "<RichEdit name='rich' tooltip='R'/>"
        "<Combo name='combo' tooltip='C'/>"
        "<List name='list' tooltip='L'><ListLabelElement name='item' text='I'/></List>"
        "<Label name='label' text='L'/>"
        "<Text name='text' text='T'/>"
        "<Control name='picture' bkimage='x.png' tooltip='P'/>"
        "<TabLayout name='tabs'/>"
        "</VerticalLayout>"));
    // Option takes three roles from its attributes: a radio button with a group, a page tab when
    // bound to a tab layout, and a check box with neither. An Edit with numberonly is a spin box,
    // a Control with only a background image is a graphic, and a TabLayout is a grouping.
    const struct {
        const char* name;
        QAccessible::Role role;
    } cases[] = {{"b", QAccessible::PushButton},         {"radio", QAccessible::RadioButton},
                 {"tab", QAccessible::PageTab},          {"toggle", QAccessible::CheckBox},
                 {"check", QAccessible::CheckBox},       {"slider", QAccessible::Slider},
                 {"progress", QAccessible::ProgressBar}, {"edit", QAccessible::EditableText},
                 {"spin", QAccessible::SpinBox},         {"rich", QAccessible::EditableText},
                 {"combo", QAccessible::ComboBox},       {"list", QAccessible::List},
                 {"item", QAccessible::ListItem},        {"label", QAccessible::StaticText},
                 {"text", QAccessible::StaticText},      {"picture", QAccessible::Graphic},
                 {"tabs", QAccessible::Grouping}};
    for (const auto& c : cases) {
        QAccessibleInterface* iface = Iface(host.Find(QString::fromLatin1(c.name)));
        // ASSERT_NE stops the test at the first control without an interface, so role() is never
        // called on null.
        ASSERT_NE(iface, nullptr) << c.name;
        EXPECT_EQ(iface->role(), c.role) << c.name;
    }
}

TEST(UiAccessible, NameIsTheTextElseTheToolTipElseTheTranslatedAccessibleName) {
    uitest::Host host(
        QStringLiteral("<HorizontalLayout>"
                       "<Button name='text' text='Apply' tooltip='Saves it'/>"
                       "<Button name='tip' tooltip='Close'/>"
                       "<Button name='id' textid='t_ok'/>"
                       "<Control name='pic' bkimage='x.png' accessiblename='acc_pic'/>"
                       "<Edit name='edit' prompttext='Profile name' text='typed'/>"
                       "</HorizontalLayout>"));
    // The table is loaded after the host is built, so the "id" and "pic" names rely on ReloadText
    // updating live controls.
    LoadTable("Logo", "OK");
    EXPECT_EQ(Iface(host.Find(QStringLiteral("text")))->text(QAccessible::Name), "Apply");
    // When text is present, the tooltip becomes the description instead of the name.
    EXPECT_EQ(Iface(host.Find(QStringLiteral("text")))->text(QAccessible::Description), "Saves it");
    EXPECT_EQ(Iface(host.Find(QStringLiteral("tip")))->text(QAccessible::Name), "Close");
    // "id" has only a textid, so its name is the table's t_ok text.
    EXPECT_EQ(Iface(host.Find(QStringLiteral("id")))->text(QAccessible::Name), "OK");
    // With no text or tooltip, "pic" is named by looking up its accessiblename id in the table.
    EXPECT_EQ(Iface(host.Find(QStringLiteral("pic")))->text(QAccessible::Name), "Logo");
    // An edit is named by its prompt; what is typed is its value.
    QAccessibleInterface* edit = Iface(host.Find(QStringLiteral("edit")));
    EXPECT_EQ(edit->text(QAccessible::Name), "Profile name");
    EXPECT_EQ(edit->text(QAccessible::Value), "typed");
    // Translated like any text.
    LoadTable("Biaozhi", "Queding");
    // The same controls, not rebuilt, now read the second table's strings.
    EXPECT_EQ(Iface(host.Find(QStringLiteral("pic")))->text(QAccessible::Name), "Biaozhi");
    EXPECT_EQ(Iface(host.Find(QStringLiteral("id")))->text(QAccessible::Name), "Queding");
}

TEST(UiAccessible, StatesFollowTheControls) {
    uitest::Host host(QStringLiteral(
        "<VerticalLayout>"
        "<Option name='a' group='g' text='A' selected='true'/>"
        "<Option name='b' group='g' text='B'/>"
        "<Option name='tab' bindtablayoutname='tabs' bindtabindex='0' text='T' selected='true'/>"
        "<Button name='off' text='X' enabled='false'/>"
        "<Button name='gone' text='Y' visible='false'/>"
        "<List name='list' tooltip='L'><ListLabelElement name='row' text='R'/></List>"
        "<TabLayout name='tabs'><Control/></TabLayout>"
        "</VerticalLayout>"));
    // Queries the interface afresh on each call, so every check sees the control's current state.
    auto state = [&](const char* name) {
        return Iface(host.Find(QString::fromLatin1(name)))->state();
    };
    EXPECT_TRUE(state("a").checkable);
    EXPECT_TRUE(state("a").checked);
    EXPECT_FALSE(state("b").checked);
    // Selecting b in group g unchecks a, because options in one group exclude each other.
    host.Find<COptionUI>(QStringLiteral("b"))->Selected(true);
    EXPECT_TRUE(state("b").checked);
    EXPECT_FALSE(state("a").checked);
    // A tab option reports selected rather than checked, and is not checkable.
    EXPECT_TRUE(state("tab").selected);
    EXPECT_FALSE(state("tab").checkable);
    EXPECT_TRUE(state("off").disabled);
    EXPECT_FALSE(state("a").disabled);
    // A hidden control still has an interface and reports itself invisible.
    EXPECT_TRUE(state("gone").invisible);
    EXPECT_FALSE(state("row").selected);
    // Before this call the row is unselected; after SelectItem(0) it is selected, and it is
    // selectable.
    host.Find<CListUI>(QStringLiteral("list"))->SelectItem(0);
    EXPECT_TRUE(state("row").selected);
    EXPECT_TRUE(state("row").selectable);
}

TEST(UiAccessible, SlidersAndProgressBarsHaveTheirValue) {
    uitest::Host host(
        QStringLiteral("<VerticalLayout>"
                       "<Slider name='s' tooltip='Speed' min='0' max='4' value='1'/>"
                       "<Progress name='p' tooltip='Battery' min='0' max='100' "
                       "value='45'/>"
                       "</VerticalLayout>"));
    // valueInterface is null for controls without a value, so it is asserted before use.
    auto* slider = Iface(host.Find(QStringLiteral("s")))->valueInterface();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->currentValue().toInt(), 1);
    EXPECT_EQ(slider->minimumValue().toInt(), 0);
    EXPECT_EQ(slider->maximumValue().toInt(), 4);
    // A screen reader moving the slider is a user moving it.
    slider->setCurrentValue(3);
    // The interface's setCurrentValue(3) moves the slider and records exactly one valuechanged.
    EXPECT_EQ(host.Find<CSliderUI>(QStringLiteral("s"))->GetValue(), 3);
    EXPECT_EQ(host.recorder.Count(QStringLiteral("valuechanged")), 1);
    auto* progress = Iface(host.Find(QStringLiteral("p")))->valueInterface();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->currentValue().toInt(), 45);
    // The progress value is also exposed as the Value text.
    EXPECT_EQ(Iface(host.Find(QStringLiteral("p")))->text(QAccessible::Value), "45");
}

TEST(UiAccessible, TheDefaultActionDoesWhatAClickDoes) {
    uitest::Host host(
        QStringLiteral("<VerticalLayout>"
                       "<Button name='b' text='Go'/>"
                       "<CheckBox name='c' text='On'/>"
                       "<Button name='off' text='No' enabled='false'/>"
                       "</VerticalLayout>"));
    auto* button = Iface(host.Find(QStringLiteral("b")))->actionInterface();
    ASSERT_NE(button, nullptr);
    // A button's first action is press, while a check box's is toggle.
    EXPECT_EQ(button->actionNames().value(0), QAccessibleActionInterface::pressAction());
    button->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.recorder.Count(QStringLiteral("click"), host.Find(QStringLiteral("b"))), 1);

    auto* check = Iface(host.Find(QStringLiteral("c")))->actionInterface();
    EXPECT_EQ(check->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    check->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(host.Find<CCheckBoxUI>(QStringLiteral("c"))->GetCheck());
    // The toggle checks the box and records one selectchanged.
    EXPECT_EQ(host.recorder.Count(QStringLiteral("selectchanged")), 1);

    // A disabled button's press action produces no click.
    Iface(host.Find(QStringLiteral("off")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.recorder.Count(QStringLiteral("click"), host.Find(QStringLiteral("off"))), 0);
}

TEST(UiAccessible, AWindowReadsAsItsControlsWithoutUnnamedPanels) {
    XmlWnd wnd(QStringLiteral(
        "<Window size='300,100'><VerticalLayout>"
        "<HorizontalLayout><Control width='20' bkimage='logo.png'/>"
        "<Label name='title' text='Settings'/><Control/></HorizontalLayout>"
        "<HorizontalLayout><Button name='ok' text='OK'/><Button name='cancel' text='Cancel'/>"
        "</HorizontalLayout></VerticalLayout></Window>"));
    // The title passed to Create becomes the window's accessible name.
    wnd.Create(nullptr, QStringLiteral("Settings window"), UI_WNDSTYLE_FRAME);
    QAccessibleInterface* window = Iface(&wnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Settings window");
    // The layouts are see-through and the unnamed logo and spacer left out.
    QStringList names;
    // Children are read straight off the window, so controls nested in the layouts count as its
    // own children.
    for (int i = 0; i < window->childCount(); ++i)
        names << window->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names, (QStringList{"Settings", "OK", "Cancel"}));
    QAccessibleInterface* ok = Iface(wnd.FindControl(QStringLiteral("ok")));
    // The OK button's accessible parent is the window itself, and it is child 1, after the title
    // label.
    EXPECT_EQ(ok->parent()->object(), &wnd);
    EXPECT_EQ(window->indexOfChild(ok), 1);
}

}  // namespace
