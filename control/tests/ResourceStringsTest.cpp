/*
 * Checks the numbered interface texts and the captioning of controls that uses them. resourceText
 * adds the language base from the kel() globals to the number it is given and raises error 326
 * when no text has the resulting number. captionControlsByTag takes such numbers from the
 * controls' Tag properties. The tests have no fixture, so they reset the globals themselves.
 */
#include "cmake/TestErrors.h"
#include "control/KelGlobalDeclarations.h"
#include "control/ResourceCaptions.h"
#include "control/ResourceStrings.h"
#include "platform/core/ErrorInfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ResourceStrings, TextsByNumber)
{
    resetKel();
    // Spaces at the ends, as in 160 and 232, belong to the texts and must not be trimmed.
    const std::pair<int, const char*> cases[] = {
        {101, "Select the Tables you wish to include in your Query"},
        {104, "Create a Join from left Table && Field"},
        {114, "&Where"},
        {134, "'Double-Click' list item to select it"},
        {160, " as an Output Field ?"},
        {166, "Table : '"},
        {179, "Connection method has failed."},
        {180, "1 of 4 errors has been made."},
        {185, "Any Errors must be resolved before proceeding."},
        {188, "If you are running Excel 97 a solution exists by calling method 'OrvExcel97ConnectionDetails'."},
        {199, "Query "},
        {218, "This operation is not allowed."},
        {224, "Table Selection Error"},
        {230, "&Cancel"},
        {232, "&Save "},
        {246, "Where"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(resourceText(n), QString::fromUtf8(text)) << n;
}

TEST(ResourceStrings, HoldsExactlyTheNumberedTexts)
{
    int count = 0;
    // Each true counts as 1, so the sum is the number of texts held. Together with the gap at 225
    // to 229, it catches an entry that is added or lost.
    for (int n = 0; n < 1000; ++n)
        count += hasResourceText(n);
    EXPECT_EQ(count, 141);
    for (int n = 225; n <= 229; ++n)
        EXPECT_EQ(errorNumberOf([n] { resourceText(n); }), 326) << n;
    EXPECT_EQ(errorNumberOf([] { resourceText(100); }), 326);
    EXPECT_EQ(errorNumberOf([] { resourceText(247); }), 326);
    EXPECT_EQ(errorNumberOf([] { resourceText(301); }), 326);
}

TEST(ResourceStrings, TheLanguageBaseIsAddedAsASixteenBitNumber)
{
    resetKel();
    kel().iLanguageBase = 2;
    EXPECT_EQ(resourceText(112), QStringLiteral("&Where"));   // the text of 114
    kel().iLanguageBase = 32700;
    // 32700 + 101 is 32801, above the 16-bit limit of 32767, so the sum overflows before any text
    // is looked up.
    EXPECT_EQ(errorNumberOf([] { resourceText(101); }), 6);
    resetKel();
}

TEST(ResourceStrings, ControlsAreCaptionedByTheirTags)
{
    resetKel();
    QWidget window;
    QLabel join(&window);
    join.setProperty("Tag", QStringLiteral("104"));
    QPushButton cancel(&window);
    // Set as a number where the others use strings; both forms must work.
    cancel.setProperty("Tag", 230);
    QGroupBox criteria(&window);
    criteria.setProperty("Tag", QStringLiteral("113"));
    QCheckBox outside(&window);
    outside.setText(QStringLiteral("kept"));
    outside.setProperty("Tag", QStringLiteral("235"));   // beyond the window's range
    QLineEdit edit(&window);
    edit.setProperty("Tag", QStringLiteral("121"));     // not a kind that gets a caption
    QLabel untagged(&window);
    untagged.setText(QStringLiteral("as designed"));
    QLabel noText(&window);
    noText.setText(QStringLiteral("before"));
    noText.setProperty("Tag", QStringLiteral("226"));

    captionControlsByTag(&window, 101, 234);
    // The text holds a doubled ampersand, which the label shows as a single one, while the button
    // below keeps its "&" as the mnemonic mark.
    EXPECT_EQ(join.text(), QStringLiteral("Create a Join from left Table & Field"));
    EXPECT_EQ(cancel.text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(criteria.title(), QStringLiteral("Criteria"));
    EXPECT_EQ(outside.text(), QStringLiteral("kept"));
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(untagged.text(), QStringLiteral("as designed"));
    // 226 lies within the range but has no text; the caption stays and the error does not reach
    // the caller.
    EXPECT_EQ(noText.text(), QStringLiteral("before"));
}

} // namespace
