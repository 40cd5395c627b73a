#pragma once

#include <QList>
#include <QTextEdit>

namespace forms {

// A rich text box addressed as the builder expects one: its text is a string
// with CR LF line breaks, and a range of characters of that string is
// selected by SelStart (0-based) and SelLength and coloured by SelColor, a
// packed RGB value (red + 256 * green + 65536 * blue). The widget itself
// shows LF line breaks; positions are translated, so a CR LF counts as two
// characters here as it does in the string.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);   // replaces the text and its colours

    int selStart() const;
    void setSelStart(int start);          // also empties the selection
    int selLength() const;
    void setSelLength(int length);        // from SelStart
    qint64 selColor() const;              // colour of the selection's first character
    void setSelColor(qint64 packedRgb);

    // The colour of one character of the text (0-based), for checks.
    qint64 colorAt(int position) const;

    // Colours runs of the text (positions and lengths as selStart and
    // selLength count them) in one edit, so that a long text is laid out
    // once rather than once a run; a later run paints over an earlier one.
    struct ColourRun {
        int start = 0;
        int length = 0;
        qint64 packedRgb = 0;
    };
    void paintRuns(const QList<ColourRun>& runs);

    static qint64 packedRgb(const QColor& colour);
    static QColor colourOf(qint64 packedRgb);

private:
    int documentPosition(int textPosition) const;
    int textPosition(int documentPosition) const;
    void indexLineBreaks();

    // Text positions of the LF of every CR LF, in order.
    QList<int> m_lineFeeds;
};

} // namespace forms
