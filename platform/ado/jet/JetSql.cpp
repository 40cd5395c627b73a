#include "JetSql.h"

#include "JetDate_p.h"
#include "JetFunctions_p.h"
#include "platform/ado/AdoTypes.h"
#include "platform/core/ErrorInfo.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <vector>

namespace ado::jet {

namespace {

// The adapter is part of the SQLite engine, so its errors carry the engine's name.
[[noreturn]] void reject(const QString& description)
{
    throw core::RuntimeError(err::StatementRejected, description, QStringLiteral("SQLite"));
}

enum class Tok : unsigned char { Space, Comment, Word, Bracket, DQuote, SQuote, Number, Date, Punct, Semicolon };

struct Token {
    Tok kind;
    int pos;
    int len;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

std::vector<Token> lex(QStringView s)
{
    std::vector<Token> out;
    out.reserve(size_t(s.size() / 3 + 4));
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        Tok kind;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = Tok::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = Tok::Comment;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            // As in SQLite, a comment left open runs to the end of the text.
            const qsizetype close = s.indexOf(u"*/", i + 2);
            i = close < 0 ? n : int(close) + 2;
            kind = Tok::Comment;
        } else if (c == u'\'' || c == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    reject(QStringLiteral("Syntax error in string in query expression '%1'.")
                               .arg(s.mid(start).toString()));
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == u'\'' ? Tok::SQuote : Tok::DQuote;
        } else if (c == u'[') {
            // "]]" inside the brackets stands for one "]" of the name.
            qsizetype close = s.indexOf(u']', i + 1);
            while (close >= 0 && close + 1 < n && s[close + 1] == u']')
                close = s.indexOf(u']', close + 2);
            if (close < 0)
                reject(QStringLiteral("Invalid bracketing of name '%1'.").arg(s.mid(start).toString()));
            i = int(close) + 1;
            kind = Tok::Bracket;
        } else if (c == u'#') {
            const qsizetype close = s.indexOf(u'#', i + 1);
            if (close < 0)
                reject(QStringLiteral("Syntax error in date in query expression '%1'.")
                           .arg(s.mid(start).toString()));
            i = int(close) + 1;
            kind = Tok::Date;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            kind = Tok::Number;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = Tok::Word;
        } else if (c == u';') {
            ++i;
            kind = Tok::Semicolon;
        } else {
            ++i;
            if (i < n) {
                const QChar d = s[i];
                if ((c == u'<' && (d == u'=' || d == u'>' || d == u'<')) || (c == u'>' && (d == u'=' || d == u'>'))
                    || (c == u'!' && d == u'=') || (c == u'=' && d == u'=') || (c == u'|' && d == u'|'))
                    ++i;
            }
            kind = Tok::Punct;
        }
        out.push_back({kind, start, i - start});
    }
    return out;
}

// Upper-case ASCII form of a word, for the keyword and function tables.
struct WordKey {
    char buf[32];
    int len = -1;   // -1: not ASCII or too long, so neither a keyword nor a function
    std::string_view view() const { return len < 0 ? std::string_view() : std::string_view(buf, size_t(len)); }
};

WordKey keyOf(QStringView w)
{
    WordKey k;
    if (w.size() >= qsizetype(sizeof k.buf))
        return k;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = w[i].unicode();
        if (c >= 0x80)
            return k;
        k.buf[i] = (c >= u'a' && c <= u'z') ? char(c - 32) : char(c);
    }
    k.len = int(w.size());
    return k;
}

// Words that are never a function name before "(", and that end an operand of &.
constexpr std::array<std::string_view, 75> keywords = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BETWEEN", "BY", "CASE", "CHECK", "COLLATE",
    "COLUMN", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "DEFAULT", "DELETE", "DESC", "DISTINCT", "DISTINCTROW", "DROP", "ELSE", "END", "EQV", "ESCAPE",
    "EXCEPT", "EXISTS", "FALSE", "FOREIGN", "FROM", "FULL", "GLOB", "GROUP", "HAVING", "IMP", "IN",
    "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "LIMIT",
    "MOD", "NATURAL", "NOT", "NULL", "OFFSET", "ON", "OR", "ORDER", "OUTER", "PERCENT", "PRIMARY",
    "REFERENCES", "RIGHT", "SELECT", "SET", "SOME", "TABLE", "THEN", "TOP", "TRUE", "UNION", "UNIQUE",
    "UPDATE", "USING",
};
constexpr std::array<std::string_view, 6> moreKeywords = {"VALUES", "VIEW", "WHEN", "WHERE", "WITH", "XOR"};

bool isKeyword(std::string_view k)
{
    if (k.empty())
        return false;
    return std::binary_search(keywords.begin(), keywords.end(), k)
           || std::binary_search(moreKeywords.begin(), moreKeywords.end(), k);
}

// Keywords that stand for a value, so they belong to an operand of &.
bool isValueKeyword(std::string_view k)
{
    return k == "NULL" || k == "TRUE" || k == "FALSE" || k == "MOD" || k == "CURRENT_DATE"
           || k == "CURRENT_TIME" || k == "CURRENT_TIMESTAMP";
}

struct Edit {
    QString before;
    QString text;
    bool replaced = false;
    QString after;
};

struct TopScope {
    int select;       // positions in the list of significant tokens
    int last;
    int orderBy;      // -1 without ORDER BY
    int from;         // -1 without FROM
    bool distinct;
    qint64 count;
    bool percent;
    bool compound;    // followed by UNION, EXCEPT or INTERSECT
};

class Rewriter {
public:
    Rewriter(QStringView sql, Reader reader) : m_s(sql), m_reader(reader), m_tokens(lex(sql)) {}

    QString run();

private:
    QStringView text(int sigPos) const
    {
        const Token& t = m_tokens[size_t(m_sig[size_t(sigPos)])];
        return m_s.mid(t.pos, t.len);
    }
    Tok kind(int sigPos) const { return m_tokens[size_t(m_sig[size_t(sigPos)])].kind; }
    bool isPunct(int p, char16_t c) const
    {
        if (p < 0 || p >= int(m_sig.size()) || kind(p) != Tok::Punct)
            return false;
        const QStringView t = text(p);
        return t.size() == 1 && t[0] == c;
    }
    WordKey key(int p) const { return kind(p) == Tok::Word ? keyOf(text(p)) : WordKey{}; }
    bool isWord(int p, std::string_view k) const
    {
        return p >= 0 && p < int(m_sig.size()) && key(p).view() == k;
    }
    Edit& edit(int sigPos) { return tokenEdit(m_sig[size_t(sigPos)]); }
    // Few tokens change, so the edits are kept apart from the tokens.
    Edit& tokenEdit(int token)
    {
        int& slot = m_editOf[size_t(token)];
        if (slot < 0) {
            slot = int(m_edits.size());
            m_edits.emplace_back();
        }
        return m_edits[size_t(slot)];
    }
    void remove(int sigPos);
    QString render(int fromToken, int toToken) const;

    void findTops();
    void rewriteTokens();
    void checkCall(int p, const WordKey& k);
    void rewriteConcatenation();
    void rewriteAdditions();
    bool isBinarySign(int p) const;
    bool endsOperand(int p) const;
    void applyTops();

    QStringView m_s;
    Reader m_reader;
    std::vector<Token> m_tokens;
    int m_begin = 0;               // the statement's first token, after any semicolons before it
    int m_end = 0;                 // tokens from here on follow the statement's end
    std::vector<int> m_sig;        // indices of the tokens that are not blanks or comments
    std::vector<int> m_match;      // for each significant "(" or ")", its partner
    std::deque<Edit> m_edits;     // a deque, so that an Edit& stays valid while others are added
    std::vector<int> m_editOf;     // for each token, its edit or -1
    std::vector<char> m_removed;
    std::vector<TopScope> m_tops;
};

void Rewriter::remove(int p)
{
    Edit& e = edit(p);
    e.replaced = true;
    e.text.clear();
    m_removed[size_t(p)] = 1;
    const size_t next = size_t(m_sig[size_t(p)]) + 1;
    if (next < size_t(m_end) && m_tokens[next].kind == Tok::Space) {
        Edit& space = tokenEdit(int(next));
        space.replaced = true;
        space.text.clear();
    }
}

// Pieces put side by side must not read as one token: a "/" before a "*"
// would open a comment (a / / b adapted is "* 1.0 /" twice), and so would
// "-" before "-" (-True is - -1); two texts or names side by side would read
// as one holding a quote ('a'"b" adapted is 'a''b', [a]]][b]]] `a]``b]`). A
// space keeps them apart.
void join(QString& out, QStringView piece)
{
    if (!out.isEmpty() && !piece.isEmpty()) {
        const QChar a = out.back();
        const QChar b = piece.front();
        if ((a == u'/' && b == u'*') || (a == u'-' && b == u'-')
            || (a == b && (a == u'\'' || a == u'`' || a == u'"')))
            out += u' ';
    }
    out += piece;
}

QString Rewriter::render(int from, int to) const
{
    QString out;
    out.reserve(m_s.size() + 64);
    int runStart = -1;   // source position of the unchanged tokens not yet copied
    for (int i = from; i <= to; ++i) {
        const int slot = m_editOf[size_t(i)];
        const Token& t = m_tokens[size_t(i)];
        if (slot < 0) {
            if (runStart < 0)
                runStart = t.pos;
            continue;
        }
        if (runStart >= 0) {
            join(out, QStringView(m_s).mid(runStart, t.pos - runStart));
            runStart = -1;
        }
        const Edit& e = m_edits[size_t(slot)];
        join(out, e.before);
        join(out, e.replaced ? QStringView(e.text) : QStringView(m_s).mid(t.pos, t.len));
        join(out, e.after);
    }
    if (runStart >= 0) {
        const Token& t = m_tokens[size_t(to)];
        join(out, QStringView(m_s).mid(runStart, t.pos + t.len - runStart));
    }
    return out;
}

QString Rewriter::run()
{
    // One statement: semicolons may stand before it and end it, but no
    // second statement may follow.
    m_end = int(m_tokens.size());
    int begin = 0;
    bool content = false;
    for (int i = 0; i < int(m_tokens.size()); ++i) {
        const Tok k = m_tokens[size_t(i)].kind;
        if (k == Tok::Space || k == Tok::Comment)
            continue;
        if (k != Tok::Semicolon) {
            content = true;
            continue;
        }
        if (!content) {
            begin = i + 1;
            continue;
        }
        for (int j = i + 1; j < int(m_tokens.size()); ++j) {
            const Tok after = m_tokens[size_t(j)].kind;
            if (after != Tok::Space && after != Tok::Comment && after != Tok::Semicolon)
                reject(QStringLiteral("Characters found after end of SQL statement: only one statement can run at a time."));
        }
        m_end = i;
        break;
    }
    m_begin = begin;
    for (int i = begin; i < m_end; ++i) {
        const Tok k = m_tokens[size_t(i)].kind;
        if (k != Tok::Space && k != Tok::Comment)
            m_sig.push_back(i);
    }
    const qsizetype textBegin = m_begin < int(m_tokens.size()) ? m_tokens[size_t(m_begin)].pos : m_s.size();
    const qsizetype textEnd = m_end < int(m_tokens.size()) ? m_tokens[size_t(m_end)].pos : m_s.size();
    if (m_sig.empty())
        return m_s.mid(textBegin, textEnd - textBegin).toString();

    // Only queries and the statements around them are Jet SQL; the rest
    // (the data layer's own table definitions) passes unchanged.
    const bool jet = isWord(0, "SELECT") || isWord(0, "INSERT") || isWord(0, "UPDATE")
                     || isWord(0, "DELETE") || isPunct(0, u'(')
                     || (isWord(0, "CREATE") && (isWord(1, "VIEW") || isWord(2, "VIEW")));
    if (!jet)
        return m_s.mid(textBegin, textEnd - textBegin).toString();

    m_match.assign(m_sig.size(), -1);
    std::vector<int> open;
    for (int p = 0; p < int(m_sig.size()); ++p) {
        if (isPunct(p, u'(')) {
            open.push_back(p);
        } else if (isPunct(p, u')')) {
            if (open.empty())
                reject(QStringLiteral("The statement has a ) without its (."));
            m_match[size_t(p)] = open.back();
            m_match[size_t(open.back())] = p;
            open.pop_back();
        }
    }
    if (!open.empty())
        reject(QStringLiteral("The statement has a ( without its )."));

    m_editOf.assign(size_t(m_end), -1);
    m_removed.assign(m_sig.size(), 0);
    findTops();
    rewriteTokens();
    // The driver's SQLite has none of Jet's functions, so there + and - stay
    // SQLite's own: numbers, and texts that read as numbers, add and subtract
    // as Jet does them; but a text + a text gives a number (Jet joins them),
    // a text that is no number counts as 0 (Jet refuses it), and a date, being
    // text, counts as the year it starts with (Jet moves it by days).
    if (m_reader == Reader::Sqlite)
        rewriteAdditions();
    rewriteConcatenation();
    applyTops();
    return render(m_begin, m_end - 1);
}

// TOP n [PERCENT] after SELECT [DISTINCT]: SQLite writes the limit at the end
// of the query, so the scope of each SELECT is found here.
void Rewriter::findTops()
{
    const int n = int(m_sig.size());
    for (int p = 0; p < n; ++p) {
        if (!isWord(p, "SELECT"))
            continue;
        int q = p + 1;
        const bool distinct = isWord(q, "DISTINCT");
        if (distinct || isWord(q, "ALL"))
            ++q;
        if (!isWord(q, "TOP"))
            continue;
        const int r = q + 1;
        if (r >= n)
            reject(QStringLiteral("TOP needs a whole number of rows."));
        const QStringView count = text(r);
        bool whole = kind(r) == Tok::Number;
        for (const QChar c : count)
            whole = whole && c.isDigit();
        bool ok = false;
        const qint64 value = whole ? count.toLongLong(&ok) : 0;
        if (!whole || !ok)
            reject(QStringLiteral("TOP needs a whole number of rows, not '%1'.").arg(count.toString()));
        const bool percent = isWord(r + 1, "PERCENT");
        remove(q);
        remove(r);
        if (percent)
            remove(r + 1);

        TopScope scope{p, n - 1, -1, -1, distinct, value, percent, false};
        for (int j = p + 1; j < n; ++j) {
            if (isPunct(j, u'(')) {
                j = m_match[size_t(j)];
                continue;
            }
            if (isPunct(j, u')')) {
                scope.last = j - 1;
                break;
            }
            const WordKey k = key(j);
            if (k.view() == "UNION" || k.view() == "EXCEPT" || k.view() == "INTERSECT") {
                scope.last = j - 1;
                scope.compound = true;
                break;
            }
            if (k.view() == "ORDER" && isWord(j + 1, "BY") && scope.orderBy < 0)
                scope.orderBy = j;
            if (k.view() == "FROM" && scope.from < 0)
                scope.from = j;
        }
        m_tops.push_back(scope);
    }
}

void Rewriter::checkCall(int p, const WordKey& k)
{
    const QStringView name = text(p);
    const FunctionSpec* spec = findFunction(name);
    if (!spec)
        reject(QStringLiteral("Undefined function '%1' in expression.").arg(name.toString()));
    const int open = p + 1;
    const int close = m_match[size_t(open)];
    int args = 0;
    if (close > open + 1) {
        args = 1;
        for (int j = open + 1; j < close; ++j) {
            if (isPunct(j, u'('))
                j = m_match[size_t(j)];
            else if (isPunct(j, u','))
                ++args;
        }
    }
    if (args < spec->minArgs || args > spec->maxArgs) {
        const Token& a = m_tokens[size_t(m_sig[size_t(p)])];
        const Token& b = m_tokens[size_t(m_sig[size_t(close)])];
        reject(QStringLiteral("Wrong number of arguments used with function in query expression '%1'.")
                   .arg(m_s.mid(a.pos, b.pos + b.len - a.pos).toString()));
    }
    if (k.view() != std::string_view(spec->sqliteName)) {
        Edit& e = edit(p);
        e.replaced = true;
        e.text = QLatin1StringView(spec->sqliteName);
    }
}

void Rewriter::rewriteTokens()
{
    const int n = int(m_sig.size());
    for (int p = 0; p < n; ++p) {
        switch (kind(p)) {
        case Tok::Date: {
            const QStringView t = text(p);
            const auto date = parseDateText(t.mid(1, t.size() - 2));
            if (!date)
                reject(QStringLiteral("Syntax error in date in query expression '%1'.").arg(t.toString()));
            Edit& e = edit(p);
            e.replaced = true;
            e.text = QLatin1Char('\'') + isoText(*date) + QLatin1Char('\'');
            break;
        }
        case Tok::Bracket: {
            // SQLite ends a bracketed name at its first "]"; a name holding
            // one goes between backquotes, which, unlike double quotes,
            // never fall back to a text value. The driver sees a ";" inside
            // brackets or backquotes as a second statement.
            const QStringView t = text(p);
            const bool semicolon = m_reader == Reader::OdbcDriver && t.contains(u';');
            if (!semicolon && !t.contains(u"]]"))
                break;
            QString name = t.mid(1, t.size() - 2).toString();
            name.replace(QLatin1String("]]"), QLatin1String("]"));
            const QChar quote = semicolon ? QChar(u'"') : QChar(u'`');
            name.replace(quote, QString(2, quote));
            Edit& e = edit(p);
            e.replaced = true;
            e.text = quote + name + quote;
            break;
        }
        case Tok::DQuote: {
            // Jet reads "..." as a text value, SQLite as a name.
            const QStringView t = text(p);
            QString value = t.mid(1, t.size() - 2).toString();
            value.replace(QLatin1String("\"\""), QLatin1String("\""));
            value.replace(QLatin1Char('\''), QLatin1String("''"));
            Edit& e = edit(p);
            e.replaced = true;
            e.text = QLatin1Char('\'') + value + QLatin1Char('\'');
            break;
        }
        case Tok::Punct:
            // Jet divides in floating point; SQLite would drop the fraction of
            // two whole numbers. Multiplying the left side keeps the order of
            // operations, since * and / bind alike from the left.
            if (isPunct(p, u'/')) {
                Edit& e = edit(p);
                e.replaced = true;
                e.text = QStringLiteral("* 1.0 /");
            }
            break;
        case Tok::Word: {
            if (isPunct(p - 1, u'.'))
                break;
            const WordKey k = key(p);
            if (isPunct(p + 1, u'(')) {
                const std::string_view v = k.view();
                const bool joinWord = v == "LEFT" || v == "RIGHT";
                if (!joinWord && isKeyword(v))
                    break;
                if (isWord(p - 1, "INTO") || isWord(p - 1, "VIEW") || isWord(p - 1, "TABLE"))
                    break;
                checkCall(p, k);
            } else if (k.view() == "TRUE" || k.view() == "FALSE") {
                Edit& e = edit(p);
                e.replaced = true;
                e.text = k.view() == "TRUE" ? QStringLiteral("-1") : QStringLiteral("0");
            }
            break;
        }
        default:
            break;
        }
    }
}

// Whether the token at p ends an operand of & (binds more loosely than &).
bool Rewriter::endsOperand(int p) const
{
    if (m_removed[size_t(p)])
        return true;
    switch (kind(p)) {
    case Tok::Punct: {
        const QStringView t = text(p);
        if (t.size() == 1) {
            const char16_t c = t[0].unicode();
            return c == u',' || c == u'=' || c == u'<' || c == u'>' || c == u'(' || c == u')';
        }
        return t != u"||";
    }
    case Tok::Word: {
        const WordKey k = key(p);
        const std::string_view v = k.view();
        if ((v == "LEFT" || v == "RIGHT") && isPunct(p + 1, u'('))
            return false;
        return isKeyword(v) && !isValueKeyword(v);
    }
    default:
        return false;
    }
}

// A + or - that stands between two values (not a sign in front of one).
bool Rewriter::isBinarySign(int p) const
{
    if (!(isPunct(p, u'+') || isPunct(p, u'-')) || p == 0 || m_removed[size_t(p - 1)])
        return false;
    switch (kind(p - 1)) {
    case Tok::Bracket:
    case Tok::SQuote:
    case Tok::DQuote:
    case Tok::Number:
    case Tok::Date:
        return true;
    case Tok::Punct:
        return isPunct(p - 1, u')');
    case Tok::Word: {
        const WordKey k = key(p - 1);   // the view points into it
        const std::string_view v = k.view();
        return !isKeyword(v) || isValueKeyword(v);
    }
    default:
        return false;
    }
}

// Jet's + joins two texts and adds numbers; + and - also count with dates,
// which are text here. Each chain a + b - c becomes nested calls,
// jet_sub(jet_add(a, b), c), keeping Jet's order from the left.
void Rewriter::rewriteAdditions()
{
    const int n = int(m_sig.size());
    std::vector<char> done(size_t(n), 0);
    auto endsTerm = [&](int j) { return endsOperand(j) || isPunct(j, u'&'); };
    for (int p = 0; p < n; ++p) {
        if (done[size_t(p)] || !isBinarySign(p))
            continue;
        int start = p;
        for (int j = p - 1; j >= 0; --j) {
            if (isPunct(j, u')')) {
                j = m_match[size_t(j)];
                start = j;
                continue;
            }
            if (endsTerm(j) || (kind(j) == Tok::Punct && text(j) == u"||"))
                break;
            start = j;
        }
        std::vector<int> signs;
        int last = start;
        for (int j = start; j < n; ++j) {
            if (isPunct(j, u'(')) {
                j = m_match[size_t(j)];
                last = j;
                continue;
            }
            if (j > start && (endsTerm(j) || (kind(j) == Tok::Punct && text(j) == u"||")))
                break;
            if (j > start && isBinarySign(j)) {
                if (!signs.empty() && signs.back() == last)
                    break;   // two signs in a row: the second belongs to the value after it
                signs.push_back(j);
            }
            last = j;
        }
        if (signs.empty() || signs.back() == last)
            continue;   // a sign without a value after it: SQLite reports it
        QString prefix;
        for (auto it = signs.rbegin(); it != signs.rend(); ++it)
            prefix += isPunct(*it, u'+') ? QStringLiteral("jet_add(") : QStringLiteral("jet_sub(");
        edit(start).before.prepend(prefix);
        for (size_t k = 0; k < signs.size(); ++k) {
            const int sign = signs[k];
            done[size_t(sign)] = 1;
            Edit& e = edit(sign);
            e.replaced = true;
            e.text = QStringLiteral(",");
            const int termEnd = k + 1 < signs.size() ? signs[k + 1] - 1 : last;
            edit(termEnd).after.append(QLatin1Char(')'));
        }
    }
}

// Jet's & joins texts and reads Null as ""; it binds more loosely than + and
// more tightly than comparisons. Each chain a & b & c becomes one call, or
// for the driver, which lacks that function, (IFNULL(a, '') || IFNULL(b, '')
// || IFNULL(c, '')): each term whole inside its IFNULL, since || binds more
// tightly than anything else in SQLite. That form differs from Jet's in two
// ways: a chain of Nulls only gives "" (Jet's is Null), and a fraction reads
// as SQLite writes it (2.0, where Jet writes 2).
void Rewriter::rewriteConcatenation()
{
    const int n = int(m_sig.size());
    std::vector<char> done(size_t(n), 0);
    for (int p = 0; p < n; ++p) {
        if (!isPunct(p, u'&') || done[size_t(p)])
            continue;
        int start = p;
        for (int j = p - 1; j >= 0; --j) {
            if (isPunct(j, u')')) {
                j = m_match[size_t(j)];
                start = j;
                continue;
            }
            if (endsOperand(j))
                break;
            start = j;
        }
        std::vector<int> ampersands{p};
        int last = p;
        for (int j = p + 1; j < n; ++j) {
            if (isPunct(j, u'(')) {
                j = m_match[size_t(j)];
                last = j;
                continue;
            }
            if (isPunct(j, u'&')) {
                if (last == j - 1 && isPunct(j - 1, u'&'))
                    break;
                ampersands.push_back(j);
                last = j;
                continue;
            }
            if (endsOperand(j))
                break;
            last = j;
        }
        if (start == p || isPunct(last, u'&'))
            reject(QStringLiteral("The & operator needs a value on each side."));
        const bool driver = m_reader == Reader::OdbcDriver;
        for (const int a : ampersands) {
            done[size_t(a)] = 1;
            Edit& e = edit(a);
            e.replaced = true;
            e.text = driver ? QStringLiteral(", '') || IFNULL(") : QStringLiteral(",");
        }
        edit(start).before.prepend(driver ? QStringLiteral("(IFNULL(")
                                          : QString::fromLatin1(concatFunction) + QLatin1Char('('));
        edit(last).after.append(driver ? QStringLiteral(", ''))") : QStringLiteral(")"));
    }
}

void Rewriter::applyTops()
{
    std::sort(m_tops.begin(), m_tops.end(),
              [](const TopScope& a, const TopScope& b) { return a.last < b.last; });
    // A limit repeats its query's text, and an outer one the inner limits
    // with it: nested TOPs would double the statement at every level.
    constexpr qsizetype kMaxAdded = qsizetype(1) << 22;
    qsizetype added = 0;
    for (const TopScope& t : m_tops) {
        QString limit;
        if (t.orderBy >= 0 && t.from >= 0 && t.from < t.orderBy && !t.distinct && t.orderBy + 2 <= t.last) {
            // Jet's TOP with ORDER BY keeps the rows that tie with the last one:
            // the limit counts the rows ranked within the first n (or n percent).
            const QString keys = render(m_sig[size_t(t.orderBy + 2)], m_sig[size_t(t.last)]).trimmed();
            const QString source = render(m_sig[size_t(t.from)], m_sig[size_t(t.orderBy)] - 1).trimmed();
            // The count goes in first: the statement's own text may hold a % of its own.
            limit = t.percent
                        ? QStringLiteral(" LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %2) AS jet_rank,"
                                         " COUNT(*) OVER () AS jet_rows %3) WHERE jet_rank <= (jet_rows * %1 + 99) / 100)")
                              .arg(t.count)
                              .arg(keys, source)
                        : QStringLiteral(" LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %2) AS jet_rank %3)"
                                         " WHERE jet_rank <= %1)")
                              .arg(t.count)
                              .arg(keys, source);
        } else if (t.percent) {
            // Jet rounds a part of a row up; the same query, unordered, counts the rows.
            const int to = t.orderBy >= 0 ? m_sig[size_t(t.orderBy)] - 1 : m_sig[size_t(t.last)];
            limit = QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (%2))")
                        .arg(t.count)
                        .arg(render(m_sig[size_t(t.select)], to).trimmed());
        } else {
            limit = QStringLiteral(" LIMIT %1").arg(t.count);
        }
        added += limit.size();
        if (added > kMaxAdded)
            reject(QStringLiteral("The query is too complex: its nested TOP clauses cannot be adapted."));
        edit(t.last).after += limit;
        if (t.compound) {
            edit(t.select).before.prepend(QStringLiteral("SELECT * FROM ("));
            edit(t.last).after += QLatin1Char(')');
        }
    }
}

} // namespace

QString toSqlite(const QString& sql, Reader reader)
{
    return Rewriter(sql, reader).run();
}

} // namespace ado::jet
