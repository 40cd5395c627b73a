#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace querymodel {

// Colours as the SQL window stores them: red + 256 * green + 65536 * blue.
namespace sqlcolour {
constexpr qint64 black = 0;
constexpr qint64 blue = 16711680;        // 0, 0, 255
constexpr qint64 grey = 8421504;         // 128, 128, 128
constexpr qint64 purple = 8388736;       // 128, 0, 128
constexpr qint64 darkOrange = 16576;     // 192, 64, 0
constexpr qint64 darkRed = 192;          // 192, 0, 0
} // namespace sqlcolour

// One coloured run of the SQL window's text: a 0-based start and a length in
// UTF-16 units, as the rich text box selects them.
struct ColorSpan {
    int start = 0;
    int length = 0;
    qint64 color = sqlcolour::black;

    bool operator==(const ColorSpan&) const = default;
};

// The colouring of a statement, computed without a widget so that it can be
// tested headless: the runs in the order they are painted (a later run paints
// over an earlier one where they overlap; the first run is the whole text in
// black), then the caret, left with an empty selection where the last run began.
struct KeywordColouring {
    QList<ColorSpan> spans;
    int selStart = 0;
};

KeywordColouring computeKeywordColouring(const QString& text);

// The colour of every character once all runs are painted, for tests and for
// controls that take colours per character.
QList<qint64> paintedColours(const KeywordColouring& colouring, int textLength);

// Paints a colouring on a rich text control that selects a range with
// setSelStart (0-based) and setSelLength and colours it with setSelColor
// (packed RGB), leaving the caret at selStart with nothing selected.
template <class RichText>
void applyColouring(RichText& box, const KeywordColouring& colouring)
{
    for (const ColorSpan& s : colouring.spans) {
        box.setSelStart(s.start);
        box.setSelLength(s.length);
        box.setSelColor(s.color);
    }
    box.setSelStart(colouring.selStart);
    box.setSelLength(0);
}

} // namespace querymodel
