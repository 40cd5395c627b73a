// The join-type dialog without widgets.
#include "dialogs/frmTableJoinTypesPresenter.h"

#include "QtPrint.h"
#include "control/KelGlobalDeclarations.h"

#include <gtest/gtest.h>

namespace {

// Checks the presenter that turns one of three join options into a comparison string. Each test
// starts with a loaded presenter on a reset global model, clicks options and reads joinType(). The
// choice lasts only while the dialog is open, so it has to be read before closing.
class TableJoinTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    // No option is preselected, so the comparison is empty until the first click.
    EXPECT_EQ(p.joinType(), QString());
}

TEST_F(TableJoinTypes, EachOptionKeepsItsComparisonUntilTheNextClick)
{
    const char* const expected[] = {"=", "=>", "<="};
    // The order revisits options 0 and 2, so each click must also clear the option chosen before
    // it.
    for (int i : {0, 2, 1, 0, 2}) {
        p.optJoinType_Click(i);
        EXPECT_EQ(p.joinType(), QString::fromLatin1(expected[i]));
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(p.optJoinType[j].value, i == j);
    }
}

TEST_F(TableJoinTypes, OkAndCancelCloseAndDropTheChoice)
{
    p.cmdOK_Click();
    EXPECT_TRUE(p.unloaded());
    EXPECT_EQ(p.joinType(), QString());

    // A presenter that has been unloaded is not reused; each way of closing gets a new one.
    frmTableJoinTypesPresenter several;
    several.Form_Load();
    several.optJoinType_Click(1);
    several.optJoinType_Click(2);
    several.cmdOK_Click();
    EXPECT_TRUE(several.unloaded());
    // Empty even after two clicks: closing drops the choice, not just the latest click.
    EXPECT_EQ(several.joinType(), QString());

    frmTableJoinTypesPresenter closed;
    closed.Form_Load();
    closed.optJoinType_Click(0);
    closed.Form_QueryUnload();
    EXPECT_TRUE(closed.unloaded());
    EXPECT_EQ(closed.joinType(), QString());
}

} // namespace
