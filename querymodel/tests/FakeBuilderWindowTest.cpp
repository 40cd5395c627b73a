/*
 * Checks the fake message box: the queued answer is used up first, then the default vbYes applies.
 */
#include "FakeBuilderWindow.h"

#include <gtest/gtest.h>

TEST(FakeBuilderWindow, RecordsQuestionsAndAnswersInTurn)
{
    FakeBuilderWindow w;
    w.answers = {core::vbNo};
    EXPECT_EQ(w.msgBox("Q1", core::vbYesNo, "T"), core::vbNo);
    EXPECT_EQ(w.msgBox("Q2", core::vbYesNo, "T"), core::vbYes);
    ASSERT_EQ(w.questions.size(), 2);
    EXPECT_EQ(w.questions[0].prompt, "Q1");
}
