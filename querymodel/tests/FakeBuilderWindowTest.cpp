#include "FakeBuilderWindow.h"

#include <gtest/gtest.h>

TEST(FakeBuilderWindow, RecordsQuestionsAndAnswersInTurn)
{
    FakeBuilderWindow w;
    w.answers = {querymodel::msgbox::vbNo};
    EXPECT_EQ(w.msgBox("Q1", querymodel::msgbox::vbYesNo, "T"), querymodel::msgbox::vbNo);
    EXPECT_EQ(w.msgBox("Q2", querymodel::msgbox::vbYesNo, "T"), querymodel::msgbox::vbYes);
    ASSERT_EQ(w.questions.size(), 2);
    EXPECT_EQ(w.questions[0].prompt, "Q1");
}
