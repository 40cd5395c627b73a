// The join-type dialog: its presenter without widgets, and what a caller of
// the real dialog sees.
#include "dialogs/frmTableJoinTypesPresenter.h"

#include "QtPrint.h"
#include "control/KelGlobalDeclarations.h"
#include "dialogs/EditingDialogs.h"
#include "dialogs/frmTableJoinTypes.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture, and so a new p, for each test; the state behind resetKel() is
// cleared on both sides, so neither an earlier test nor a later one sees what this one left.
class TableJoinTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that Form_Load() runs on cleared state.
        resetKel();
        p.Form_Load();
    }
    void TearDown() override { resetKel(); }
    frmTableJoinTypesPresenter p;
};

TEST_F(TableJoinTypes, LoadCaptionsTheLabelsAndButtonsAndSelectsNoOption)
{
    EXPECT_EQ(frmTableJoinTypesPresenter::kCaption, QStringLiteral(" Join Properties"));
    EXPECT_EQ(p.Label4.caption, QStringLiteral("1: All records from right and left Tables that match."));
    EXPECT_EQ(p.Label1.caption,
              QStringLiteral("2: All records from left table and only those records from the right Table that match"));
    EXPECT_EQ(p.Label2.caption,
              QStringLiteral("3: All records from right table and only those records from the left Table that match."));
    EXPECT_EQ(p.cmdOK.caption, QStringLiteral("&OK"));
    EXPECT_EQ(p.cmdCancel.caption, QStringLiteral("&Cancel"));
    EXPECT_EQ(p.Frame1.caption, QString());
    for (const auto& o : p.optJoinType) {
        EXPECT_FALSE(o.value);
        EXPECT_EQ(o.caption, QString());
    }
    // Until an option is clicked the join type is the empty string, distinct from all three
    // comparisons.
    EXPECT_EQ(p.joinType(), QString());
}

TEST_F(TableJoinTypes, EachOptionKeepsItsComparisonUntilTheNextClick)
{
    // Indexed by option and compared exactly: option 1 gives "=>", not ">=".
    const char* const expected[] = {"=", "=>", "<="};
    // The order goes forwards and backwards and returns to 0 and 2, so a choice left over from an
    // earlier click would show.
    for (int i : {0, 2, 1, 0, 2}) {
        p.optJoinType_Click(i);
        EXPECT_EQ(p.joinType(), QString::fromLatin1(expected[i]));
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(p.optJoinType[j].value, i == j);
    }
}

// What a caller sees: OK, Cancel and the close box each close the dialog,
// with an option chosen or none, and the call returns; the options show
// the last one clicked, and the next opening shows none chosen.
TEST_F(TableJoinTypes, OkAndCancelCloseAndDropTheChoice)
{
    QWidget opener;
    opener.show();
    // A radio button takes clicks only on its indicator and text, so the click lands near the left
    // edge; the widget's centre could miss.
    const auto click = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); };
    struct Case {
        const char* how;
        QList<int> clicks;
        std::function<void(frmTableJoinTypes&)> close;
    };
    const auto ok = [click](frmTableJoinTypes& d) { click(d.cmdOK); };
    const auto cancel = [click](frmTableJoinTypes& d) { click(d.cmdCancel); };
    const auto closeBox = [](frmTableJoinTypes& d) { d.close(); };
    const Case cases[] = {
        {"OK without an option", {}, ok},
        {"OK after several options", {1, 2}, ok},
        {"Cancel", {0}, cancel},
        {"the close box", {2, 0}, closeBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QList<bool> before;
        QList<bool> shown;
        // Starts as true, so a callback that never reaches the close fails the check below.
        bool stayedOpen = true;
        // Queued before the dialog opens, because the call below returns only once it is closed;
        // the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmTableJoinTypes*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            for (QRadioButton* o : d->optJoinType)
                before << o->isChecked();
            for (int i : c.clicks)
                click(d->optJoinType[i]);
            // Read before closing, while the dialog surely still exists.
            for (QRadioButton* o : d->optJoinType)
                shown << o->isChecked();
            c.close(*d);
            stayedOpen = d->isVisible();
            if (stayedOpen)
                d->done(QDialog::Rejected);   // so that the test goes on
        });
        dialogs::showTableJoinTypes(&opener);
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // From the second case on, this also shows that the previous choice was dropped: "Cancel"
        // opens after option 2 was accepted.
        EXPECT_EQ(before, (QList<bool>{false, false, false}));
        // For clicks {2, 0} this becomes {true, false, false}; without clicks all stay false.
        QList<bool> last{false, false, false};
        if (!c.clicks.isEmpty())
            last[c.clicks.last()] = true;
        EXPECT_EQ(shown, last);
    }
}

} // namespace
