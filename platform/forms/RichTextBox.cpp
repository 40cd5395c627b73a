/*
 * Translates between a text with CR LF breaks and a QTextDocument, which holds one character for a
 * break. Callers' positions go in through documentPosition and come back through textPosition;
 * both read m_lineFeeds, which is rebuilt on every textChanged signal. The selection is not stored
 * here: it lives in the widget's text cursor, and the colours live in the character formats.
 */
#include "platform/forms/RichTextBox.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

namespace forms {

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::indexLineBreaks);
}

QString RichTextBox::text() const
{
    QString plain = toPlainText();
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

void RichTextBox::setText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A new text starts without colours: the typing format would otherwise
    // carry the last colour into it.
    setCurrentCharFormat(QTextCharFormat());
    // One edit, so that a long text is laid out once.
    QTextCursor all(document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    all.insertText(shown, QTextCharFormat());
    all.endEditBlock();
    document()->clearUndoRedoStacks();   // as a new text set by code, not an edit to undo
    indexLineBreaks();
}

void RichTextBox::indexLineBreaks()
{
    m_lineFeeds.clear();
    const QString plain = toPlainText();
    int breaks = 0;
    for (int i = 0; i < plain.size(); ++i) {
        if (plain.at(i) == QLatin1Char('\n')) {
            // The LF stands one place further on for its own CR and one more for each break before
            // it: in "a\nb\nc" the breaks at 1 and 3 give 2 and 5.
            m_lineFeeds.append(i + breaks + 1);
            ++breaks;
        }
    }
}

int RichTextBox::documentPosition(int textPosition) const
{
    // Every CR LF wholly before the position is one character in the document.
    const auto before = std::lower_bound(m_lineFeeds.cbegin(), m_lineFeeds.cend(), textPosition);
    // With breaks indexed at 2 and 5, text position 3 has one entry below it and becomes 2.
    // Position 2, between CR and LF, also becomes 2, just after the break.
    const int pos = textPosition - int(before - m_lineFeeds.cbegin());
    // characterCount includes the closing paragraph separator, so one less is the last position a
    // cursor can take.
    return std::clamp(pos, 0, qMax(0, document()->characterCount() - 1));
}

int RichTextBox::textPosition(int documentPosition) const
{
    int breaks = 0;
    for (int lf : m_lineFeeds) {
        // Document position 2 with entries 2 and 5: 1 < 2 counts the first break, 3 < 2 fails, so
        // the result is 3.
        if (lf - breaks - 1 < documentPosition)   // the break's document position
            ++breaks;
        else
            break;
    }
    return documentPosition + breaks;
}

int RichTextBox::selStart() const
{
    return textPosition(textCursor().selectionStart());
}

void RichTextBox::setSelStart(int start)
{
    QTextCursor c = textCursor();
    c.setPosition(documentPosition(qMax(0, start)));
    setTextCursor(c);
}

int RichTextBox::selLength() const
{
    const QTextCursor c = textCursor();
    return textPosition(c.selectionEnd()) - textPosition(c.selectionStart());
}

void RichTextBox::setSelLength(int length)
{
    const int start = selStart();
    QTextCursor c = textCursor();
    c.setPosition(documentPosition(start));
    c.setPosition(documentPosition(start + qMax(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

qint64 RichTextBox::selColor() const
{
    return colorAt(selStart());
}

void RichTextBox::setSelColor(qint64 packed)
{
    QTextCursor c = textCursor();
    if (!c.hasSelection())
        return;
    QTextCharFormat format;
    format.setForeground(colourOf(packed));
    // Only the foreground is set, so merging leaves the characters' other formatting as it was.
    c.mergeCharFormat(format);
}

void RichTextBox::paintRuns(const QList<ColourRun>& runs)
{
    QTextCursor c(document());
    c.beginEditBlock();
    for (const ColourRun& run : runs) {
        if (run.length <= 0)
            continue;
        c.setPosition(documentPosition(qMax(0, run.start)));
        // A negative start counts as 0 without shortening the run: start -2 with length 5 colours
        // 0 to 4.
        c.setPosition(documentPosition(qMax(0, run.start) + run.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(colourOf(run.packedRgb));
        c.mergeCharFormat(format);
    }
    c.endEditBlock();
}

qint64 RichTextBox::colorAt(int position) const
{
    QTextCursor c(document());
    c.setPosition(documentPosition(position) + 1);   // the format of the character before
    const QBrush brush = c.charFormat().foreground();
    // Text that was given no colour has no brush and shows in the palette's text colour.
    if (brush.style() == Qt::NoBrush)
        return packedRgb(palette().color(QPalette::Text));
    return packedRgb(brush.color());
}

qint64 RichTextBox::packedRgb(const QColor& colour)
{
    return qint64(colour.red()) + 256 * qint64(colour.green()) + 65536 * qint64(colour.blue());
}

QColor RichTextBox::colourOf(qint64 packed)
{
    // Bits above the low 24 are dropped. 197121 gives red 1, green 2 and blue 3.
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

} // namespace forms
