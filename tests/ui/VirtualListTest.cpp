// A list in virtual mode over 1000 rows: controls only for the rows in view,
// reused as it scrolls; selection, clicks, double clicks, keys and the
// notifications in model indexes; typed content given back on the way out.
#include <gtest/gtest.h>

#include <QTest>

#include "UiTestSupport.h"

namespace {

using uitest::Host;

constexpr char kXml[] =
    "<Window size='300,200'><List name='l' itemheight='30' vscrollbar='true'/></Window>";

struct Rows : ui::IListRowSource {
    int RowCount() const override { return int(texts.size()); }
    ui::CControlUI* CreateRow() override {
        ++created;
        return new ui::CListLabelElementUI();
    }
    void FillRow(ui::CControlUI* row, int index) override {
        row->SetText(texts[std::size_t(index)]);
    }
    void ReleaseRow(ui::CControlUI* row, int index) override {
        released.push_back(index);
        texts[std::size_t(index)] = row->GetText();
    }
    std::vector<QString> texts;
    std::vector<int> released;
    int created = 0;
};

struct VirtualList {
    explicit VirtualList(int rows = 1000) {
        for (int i = 0; i < rows; ++i)
            source.texts.push_back(QStringLiteral("row %1").arg(i));
        list = host.Find<ui::CListUI>(QStringLiteral("l"));
        if (!list)
            return;
        list->SetRowSource(&source);
        host.pm->UpdateLayout();
    }
    // The text shown for row `index`, "" when no control shows it.
    QString Shown(int index) const {
        ui::CControlUI* c = list->GetRowControl(index);
        return c && c->IsVisible() ? c->GetText() : QString();
    }
    bool InView(int index) const {
        ui::CControlUI* c = list->GetRowControl(index);
        return c && list->GetPos().contains(c->GetPos());
    }

    Host host{QString::fromLatin1(kXml), QSize(300, 200)};
    Rows source;
    ui::CListUI* list = nullptr;
};

TEST(VirtualList, MakesControlsOnlyForTheRowsInViewAndReusesThem) {
    VirtualList v;
    ASSERT_TRUE(v.list);
    EXPECT_EQ(v.list->GetRowCount(), 1000);
    EXPECT_LE(v.list->GetCount(), 8);
    EXPECT_EQ(v.Shown(0), QStringLiteral("row 0"));
    EXPECT_EQ(v.Shown(500), QString());
    EXPECT_EQ(v.list->GetScrollRange().height(), 1000 * 30 - 200);

    const int made = v.source.created;
    v.list->EnsureItemVisible(999);
    EXPECT_TRUE(v.InView(999));
    EXPECT_EQ(v.Shown(999), QStringLiteral("row 999"));
    EXPECT_EQ(v.Shown(0), QString());
    v.list->EnsureItemVisible(500);
    EXPECT_EQ(v.Shown(500), QStringLiteral("row 500"));
    EXPECT_EQ(v.source.created, made);  // scrolling makes no controls

    // Plain-list calls that would make rows of their own are refused.
    auto* extra = new ui::CListLabelElementUI();
    EXPECT_FALSE(v.list->Add(extra));
    delete extra;
}

TEST(VirtualList, TypedContentGoesBackToTheModelWhenARowScrollsAway) {
    VirtualList v;
    ASSERT_TRUE(v.list);
    v.list->GetRowControl(2)->SetText(QStringLiteral("typed"));
    v.list->EnsureItemVisible(600);
    EXPECT_EQ(v.source.texts[2], QStringLiteral("typed"));
    EXPECT_NE(std::find(v.source.released.begin(), v.source.released.end(), 2),
              v.source.released.end());
    v.list->EnsureItemVisible(0);
    EXPECT_EQ(v.Shown(2), QStringLiteral("typed"));

    // A row holding the focus keeps its control while out of view, so keys
    // typed next still reach that row; it is given back once unfocused.
    ui::CControlUI* focused = v.list->GetRowControl(4);
    focused->SetFocus();
    ASSERT_TRUE(focused->hasFocus() || v.host.widget->focusWidget() == focused);
    v.list->EnsureItemVisible(700);
    EXPECT_EQ(v.list->GetRowControl(4), focused);
    EXPECT_FALSE(v.InView(4));
    focused->SetText(QStringLiteral("typed away"));
    v.list->GetRowControl(700)->SetFocus();
    v.list->EnsureItemVisible(650);
    EXPECT_EQ(v.list->GetRowControl(4), nullptr);
    EXPECT_EQ(v.source.texts[4], QStringLiteral("typed away"));

    // A model change takes the focus out of the rows: the control that had
    // it may show another row now.
    ui::CControlUI* row650 = v.list->GetRowControl(650);
    row650->SetFocus();
    v.list->RowsChanged();
    EXPECT_NE(v.host.widget->focusWidget(), row650);

    // Removing every control in virtual mode only drops them.
    v.list->RemoveAll();
    v.host.pm->UpdateLayout();
    EXPECT_EQ(v.Shown(650), QStringLiteral("row 650"));
    v.list->EnsureItemVisible(0);

    // A changed model is shown again without giving anything back.
    v.source.released.clear();
    v.source.texts.erase(v.source.texts.begin());
    v.list->RowsChanged();
    EXPECT_TRUE(v.source.released.empty());
    EXPECT_EQ(v.Shown(1), QStringLiteral("typed"));
    v.source.texts.resize(2);
    v.list->SelectItem(1);
    v.list->RowsChanged();
    EXPECT_EQ(v.list->GetCurSel(), 1);
    EXPECT_EQ(v.list->GetScrollRange().height(), 0);
    EXPECT_EQ(v.Shown(2), QString());
    v.source.texts.resize(1);
    v.list->RowsChanged();
    EXPECT_EQ(v.list->GetCurSel(), -1);  // the selected row is gone
}

TEST(VirtualList, SelectionClicksAndKeysUseModelIndexes) {
    VirtualList v;
    ASSERT_TRUE(v.list);
    auto& rec = v.host.recorder;
    const QString select = QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT);
    const QString activate = QString::fromLatin1(ui::DUI_MSGTYPE_ITEMACTIVATE);
    auto last = [&rec](const QString& type) {
        for (auto it = rec.entries.rbegin(); it != rec.entries.rend(); ++it)
            if (it->type == type)
                return *it;
        return uitest::Recorder::Entry{};
    };

    ui::CControlUI* row3 = v.list->GetRowControl(3);
    QTest::mouseClick(row3, Qt::LeftButton, Qt::NoModifier, row3->rect().center());
    ASSERT_EQ(rec.Count(select, v.list), 1);
    EXPECT_EQ(last(select).wParam, 3u);
    EXPECT_EQ(v.list->GetCurSel(), 3);
    EXPECT_TRUE(ui::AsListElement(row3)->IsItemSelected());

    // The selection stays with row 3, not with the controls that show other
    // rows (the clicked control keeps row 3 while it has the focus).
    v.list->EnsureItemVisible(400);
    for (int i = 0; i < v.list->GetCount(); ++i) {
        ui::CListElementBase* e = ui::AsListElement(v.list->GetItemAt(i));
        EXPECT_EQ(e->IsItemSelected(), e->GetIndex() == 3) << i;
    }
    EXPECT_FALSE(v.InView(3));
    EXPECT_EQ(v.list->GetCurSel(), 3);
    EXPECT_EQ(v.list->GetSelectedItems(), QVector<int>{3});

    ui::CControlUI* row400 = v.list->GetRowControl(400);
    QTest::mouseDClick(row400, Qt::LeftButton, Qt::NoModifier, row400->rect().center());
    ASSERT_GE(rec.Count(activate), 1);
    EXPECT_EQ(ui::AsListElement(last(activate).sender)->GetIndex(), 400);
    EXPECT_EQ(v.list->GetCurSel(), 400);

    // Keys on the focused row move the selection and scroll along.
    row400->SetFocus();
    struct Case {
        Qt::Key key;
        int expected;
    };
    for (const Case& c : {Case{Qt::Key_Down, 401}, Case{Qt::Key_Up, 400}, Case{Qt::Key_End, 999},
                          Case{Qt::Key_PageUp, 994}, Case{Qt::Key_Home, 0}, Case{Qt::Key_Up, 0}}) {
        QWidget* focused = v.host.widget->focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, c.key);
        EXPECT_EQ(v.list->GetCurSel(), c.expected) << c.key;
        EXPECT_TRUE(v.InView(c.expected)) << c.key;
        EXPECT_TRUE(ui::AsListElement(v.list->GetRowControl(c.expected))->IsItemSelected());
    }
    EXPECT_EQ(last(select).wParam, 0u);
    EXPECT_EQ(last(select).lParam, 994);
}

}  // namespace
