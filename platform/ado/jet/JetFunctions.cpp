/*
 * Supplies the functions that Jet expressions call when they run on SQLite. findFunction() looks a
 * Jet name up in one table, which gives the SQLite name for it; registerFunctions() gives a
 * connection the jet_ functions those names point to, plus jet_concat, jet_add and jet_sub. The
 * callbacks read their arguments through numberOf(), longOf(), dateOf() or operandOf(). The first
 * three set SQLite's error themselves when they return false, so a caller just returns. Date
 * results leave as ISO texts, and a number given as a date is read as a day serial.
 */
#include "JetFunctions_p.h"
#include "JetDate_p.h"
#include "JetSql.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace ado::jet {

namespace {

// The fields are the Jet name, the SQLite name, the least and most arguments, and whether it is an
// aggregate. Names must be upper case and at most 16 characters for findFunction() to match them,
// and a jet_ name needs its entry in scalars or in registerFunctions().
constexpr FunctionSpec functions[] = {
    // Aggregates of the Group list; SQLite's own where the meaning is the same.
    {"AVG", "avg", 1, 1, true},
    {"COUNT", "count", 1, 1, true},
    {"FIRST", "jet_first", 1, 1, true},
    {"LAST", "jet_last", 1, 1, true},
    {"MAX", "max", 1, 1, true},
    {"MIN", "min", 1, 1, true},
    {"STDEV", "jet_stdev", 1, 1, true},
    {"SUM", "sum", 1, 1, true},
    {"VAR", "jet_var", 1, 1, true},
    // Text. SQLite's trim, ltrim and rtrim with one argument remove blanks only, as Jet's do.
    {"LCASE", "jet_lcase", 1, 1, false},
    {"LEFT", "jet_left", 2, 2, false},
    {"LEN", "jet_len", 1, 1, false},
    {"LTRIM", "ltrim", 1, 1, false},
    {"MID", "jet_mid", 2, 3, false},
    {"RIGHT", "jet_right", 2, 2, false},
    {"RTRIM", "rtrim", 1, 1, false},
    {"TRIM", "trim", 1, 1, false},
    {"UCASE", "jet_ucase", 1, 1, false},
    // Dates.
    {"DAY", "jet_day", 1, 1, false},
    {"HOUR", "jet_hour", 1, 1, false},
    {"MINUTE", "jet_minute", 1, 1, false},
    {"MONTH", "jet_month", 1, 1, false},
    {"NOW", "jet_now", 0, 0, false},
    {"TIME", "jet_time", 0, 0, false},
    {"WEEKDAY", "jet_weekday", 1, 2, false},
    {"YEAR", "jet_year", 1, 1, false},
    // Numbers. SQLite's log() is to base 10, Jet's LOG is the natural one;
    // SQLite's abs() reads a text that is no number as 0, where Jet refuses it.
    {"ABS", "jet_abs", 1, 1, false},
    {"ATN", "jet_atn", 1, 1, false},
    {"COS", "jet_cos", 1, 1, false},
    {"EXP", "jet_exp", 1, 1, false},
    {"FIX", "jet_fix", 1, 1, false},
    {"INT", "jet_int", 1, 1, false},
    {"LOG", "jet_log", 1, 1, false},
    {"RND", "jet_rnd", 0, 1, false},
    {"SGN", "jet_sgn", 1, 1, false},
    {"SIN", "jet_sin", 1, 1, false},
    {"SQR", "jet_sqr", 1, 1, false},
    {"TAN", "jet_tan", 1, 1, false},
    // Logic: SQLite's iif evaluates only the part it returns, with the same result.
    {"IIF", "iif", 3, 3, false},
};

// Messages as the platform's runtime words them.
const char* const msgInvalidCall = "Invalid procedure call or argument";
const char* const msgTypeMismatch = "Data type mismatch in criteria expression.";
const char* const msgInvalidNull = "Invalid use of Null";
const char* const msgOverflow = "Overflow";

QString valueText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        // 2.0 reads "2" and 0.1 reads "0.1", as the runtime turns numbers into text.
        return QString::number(sqlite3_value_double(v), 'g', 15);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    // The length is in bytes, two a unit. SQLITE_TRANSIENT makes SQLite copy the text, which is
    // needed because the QString may be gone once the callback returns.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

// A number from a value: numbers as they are, text when it reads as a number.
bool numberOf(sqlite3_context* ctx, sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        bool ok = false;
        out = valueText(v).trimmed().toDouble(&ok);
        if (ok)
            return true;
        break;
    }
    // NULL and blobs end here as a type mismatch, so functions that answer Null for Null must test
    // for it before the call.
    default:
        break;
    }
    sqlite3_result_error(ctx, msgTypeMismatch, -1);
    return false;
}

// A whole-number argument as the runtime rounds it (half to even).
bool longOf(sqlite3_context* ctx, sqlite3_value* v, qint64& out)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_error(ctx, msgInvalidNull, -1);
        return false;
    }
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out = sqlite3_value_int64(v);
        return true;
    }
    double d = 0;
    if (!numberOf(ctx, v, d))
        return false;
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    d = std::nearbyint(d);
    // Written as a negation so that NaN fails too.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
        sqlite3_result_error(ctx, msgOverflow, -1);
        return false;
    }
    out = qint64(d);
    return true;
}

bool dateOf(sqlite3_context* ctx, sqlite3_value* v, DateParts& out)
{
    std::optional<DateParts> d;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = fromSerial(sqlite3_value_double(v));
        break;
    case SQLITE_TEXT:
        d = parseDateText(valueText(v));
        break;
    default:
        break;
    }
    if (!d) {
        sqlite3_result_error(ctx, msgTypeMismatch, -1);
        return false;
    }
    out = *d;
    return true;
}

// ---- text

void fnLeftRight(sqlite3_context* ctx, int, sqlite3_value** argv, bool left)
{
    // The length is checked before the text: LEFT(Null, -1) is an error, while LEFT(Null, 2) is
    // Null. A length past the end gives the whole text.
    qint64 n = 0;
    if (!longOf(ctx, argv[1], n))
        return;
    if (n < 0) {
        sqlite3_result_error(ctx, msgInvalidCall, -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0]);
    resultText(ctx, left ? s.left(n) : s.right(n));
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    fnLeftRight(ctx, argc, argv, true);
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    fnLeftRight(ctx, argc, argv, false);
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 start = 0, length = -1;
    if (!longOf(ctx, argv[1], start))
        return;
    if (argc > 2 && !longOf(ctx, argv[2], length))
        return;
    // The start counts from 1. argc is asked again because -1 is also what length holds when no
    // third argument came; a given -1 is an error.
    if (start < 1 || (argc > 2 && length < 0)) {
        sqlite3_result_error(ctx, msgInvalidCall, -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0]);
    // MID('abcdef', 3, 2) takes mid(2, 2), which is 'cd'; a length of -1 takes the rest.
    resultText(ctx, s.mid(start - 1, argc > 2 ? length : -1));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Counts UTF-16 units, so a character outside the basic plane counts as 2. A number counts as
    // its text: 12.5 has length 4.
    sqlite3_result_int64(ctx, valueText(argv[0]).size());
}

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // QString also folds letters beyond ASCII, which SQLite's own upper() leaves alone by default.
    resultText(ctx, valueText(argv[0]).toUpper());
}

void fnLcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toLower());
}

// A Null joins as nothing, but if no argument has a value the result is Null, as it is for a call
// without arguments.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        any = true;
        out += valueText(argv[i]);
    }
    if (!any)
        return sqlite3_result_null(ctx);
    resultText(ctx, out);
}

// ---- dates

template <int DateParts::*Field>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts d;
    // A time alone has the date of day zero, so YEAR('07:05') is 1899; a date alone has hour 0.
    if (dateOf(ctx, argv[0], d))
        sqlite3_result_int(ctx, d.*Field);
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void fnWeekday(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 first = 1;   // Sunday
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL && !longOf(ctx, argv[1], first))
        return;
    if (first < 0 || first > 7) {
        sqlite3_result_error(ctx, msgInvalidCall, -1);
        return;
    }
    if (first == 0)
        first = 1;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts d;
    if (!dateOf(ctx, argv[0], d))
        return;
    const int sundayBased = dayOfWeek(d);   // 0 = Sunday
    // Counts from the chosen first day. With first 2, Monday is (1 - 1 + 7) % 7 + 1 = 1 and Sunday
    // is (0 - 1 + 7) % 7 + 1 = 7; adding 7 keeps the sum from going below 0.
    sqlite3_result_int(ctx, int((sundayBased - (first - 1) + 7) % 7) + 1);
}

// ---- numbers

template <double (*F)(double), bool (*Domain)(double)>
void fnMath(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double x = 0;
    if (!numberOf(ctx, argv[0], x))
        return;
    // The domain is tested before F runs, so LOG(0) is an invalid call rather than an overflow.
    // EXP(710) passes the test and fails on its infinite result.
    if (!Domain(x)) {
        sqlite3_result_error(ctx, msgInvalidCall, -1);
        return;
    }
    const double r = F(x);
    if (!std::isfinite(r)) {
        sqlite3_result_error(ctx, msgOverflow, -1);
        return;
    }
    sqlite3_result_double(ctx, r);
}

bool anyNumber(double)
{
    return true;
}
bool positive(double x)
{
    return x > 0;
}
bool notNegative(double x)
{
    return x >= 0;
}
// This and the wrappers after it each give fnMath() one plain function from double to double as
// its template argument; the std functions are overloaded on the type of their argument.
double atanOf(double x)
{
    return std::atan(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double sinOf(double x)
{
    return std::sin(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double expOf(double x)
{
    return std::exp(x);
}
double logOf(double x)
{
    return std::log(x);
}
double sqrtOf(double x)
{
    return std::sqrt(x);
}

// FIX drops the fraction, INT rounds down; whole numbers stay as they are.
template <bool Floor>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    // Kept as an integer, since a double would lose digits beyond 2^53.
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    default:
        break;
    }
    double x = 0;
    // INT(-2.5) is -3 and FIX(-2.5) is -2.
    if (numberOf(ctx, argv[0], x))
        sqlite3_result_double(ctx, Floor ? std::floor(x) : std::trunc(x));
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(argv[0]);
        // The lowest 64-bit integer has no positive counterpart, and negating it would overflow.
        if (v == std::numeric_limits<qint64>::min())
            return sqlite3_result_error(ctx, msgOverflow, -1);
        return sqlite3_result_int64(ctx, v < 0 ? -v : v);
    }
    default:
        break;
    }
    double x = 0;
    if (numberOf(ctx, argv[0], x))
        sqlite3_result_double(ctx, std::fabs(x));
}

// ---- + and -, as Jet reads them on texts, numbers and dates

double serialOf(const DateParts& d)
{
    // A time without a date counts from day 0. 1900-01-01 06:00 is 2 days and 21600 / 86400, or
    // 2.25.
    const double days = d.hasDate ? double(QDate(1899, 12, 30).daysTo(QDate(d.year, d.month, d.day))) : 0.0;
    return days + (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
}

// One side of + or -. r holds the value as a double for numbers and for texts that read as
// numbers, the serial for a Date, and NaN for another text; i is the exact integer. text is kept
// for a Date as well, since + may join it.
struct Operand {
    enum Kind { Null, Integer, Real, Text, Date, Other } kind = Other;
    qint64 i = 0;
    double r = 0;
    QString text;
    DateParts date;
};

Operand operandOf(sqlite3_value* v)
{
    Operand o;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        o.kind = Operand::Null;
        break;
    case SQLITE_INTEGER:
        o.kind = Operand::Integer;
        o.i = sqlite3_value_int64(v);
        o.r = double(o.i);
        break;
    case SQLITE_FLOAT:
        o.kind = Operand::Real;
        o.r = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        o.kind = Operand::Text;
        o.text = valueText(v);
        bool ok = false;
        const double d = o.text.trimmed().toDouble(&ok);
        // A number is tried before a date: '1.5' is a number, while '1.2.2001' fails as one and
        // reads as January 2, 2001.
        if (ok) {
            o.r = d;
        } else if (const auto date = parseDateText(o.text)) {
            o.kind = Operand::Date;
            o.date = *date;
            o.r = serialOf(*date);
        } else {
            o.r = std::numeric_limits<double>::quiet_NaN();   // a text that is no number
        }
        break;
    }
    default:
        break;
    }
    return o;
}

bool isNumber(const Operand& o)
{
    return o.kind == Operand::Integer || o.kind == Operand::Real || (o.kind == Operand::Text && !std::isnan(o.r));
}

void resultDate(sqlite3_context* ctx, double serial)
{
    // fromSerial() sets hasDate, so the result has a date even when a bare time went in: '07:00' +
    // 1 is '1899-12-31 07:00:00'.
    if (const auto d = fromSerial(serial))
        return resultText(ctx, isoText(*d));
    sqlite3_result_error(ctx, msgOverflow, -1);
}

void resultSum(sqlite3_context* ctx, const Operand& a, const Operand& b, bool subtract)
{
    // Two integers keep an integer result. If it leaves the 64-bit range, it is worked out again
    // as a double below; a text operand gives a double too.
    if (a.kind == Operand::Integer && b.kind == Operand::Integer) {
        qint64 r;
        if (!(subtract ? __builtin_sub_overflow(a.i, b.i, &r) : __builtin_add_overflow(a.i, b.i, &r)))
            return sqlite3_result_int64(ctx, r);
    }
    sqlite3_result_double(ctx, subtract ? a.r - b.r : a.r + b.r);
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Operand a = operandOf(argv[0]), b = operandOf(argv[1]);
    if (a.kind == Operand::Null || b.kind == Operand::Null)
        return sqlite3_result_null(ctx);
    // Two texts are joined even if both read as numbers or dates: '1' + '2' is '12', but '1' + 2
    // is 3.0. This test must come before the date and number ones.
    const bool aText = a.kind == Operand::Text || a.kind == Operand::Date;
    const bool bText = b.kind == Operand::Text || b.kind == Operand::Date;
    if (aText && bText)
        return resultText(ctx, a.text + b.text);
    if (a.kind == Operand::Date && isNumber(b))
        return resultDate(ctx, a.r + b.r);
    if (b.kind == Operand::Date && isNumber(a))
        return resultDate(ctx, a.r + b.r);
    if (isNumber(a) && isNumber(b))
        return resultSum(ctx, a, b, false);
    sqlite3_result_error(ctx, msgTypeMismatch, -1);
}

void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Operand a = operandOf(argv[0]), b = operandOf(argv[1]);
    if (a.kind == Operand::Null || b.kind == Operand::Null)
        return sqlite3_result_null(ctx);
    // Unlike +, this does not join texts: '5' - '2' is 3.0. A number minus a date fits none of the
    // cases and ends as a type mismatch.
    if (a.kind == Operand::Date && b.kind == Operand::Date)
        return sqlite3_result_double(ctx, a.r - b.r);   // days between, as Jet gives them
    if (a.kind == Operand::Date && isNumber(b))
        return resultDate(ctx, a.r - b.r);
    if (isNumber(a) && isNumber(b))
        return resultSum(ctx, a, b, true);
    sqlite3_result_error(ctx, msgTypeMismatch, -1);
}

void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double x = 0;
    if (numberOf(ctx, argv[0], x))
        sqlite3_result_int(ctx, x > 0 ? 1 : (x < 0 ? -1 : 0));
}

// RND: a new number for no argument or one above 0, the last one again for 0,
// and for a number below 0 always the same number for the same argument.
void fnRnd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Kept per thread, and so shared by the connections used on it. It starts with a random
    // number, which is what RND(0) gives before another call.
    thread_local double last = QRandomGenerator::global()->generateDouble();
    double x = 1;
    if (argc > 0) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        if (!numberOf(ctx, argv[0], x))
            return;
    }
    if (x < 0) {
        quint64 bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        // The bits of the argument, folded to 32, are the seed. last is set as well, so RND(0)
        // after RND(-1) repeats that number.
        QRandomGenerator seeded(quint32(bits ^ (bits >> 32)));
        last = seeded.generateDouble();
    } else if (x > 0) {
        last = QRandomGenerator::global()->generateDouble();
    }
    sqlite3_result_double(ctx, last);
}

// ---- aggregates

// Sample variance by Welford's method, steady for large and close values.
struct Spread {
    // SQLite hands out this memory filled with zeros and runs no constructor, so all zeros must
    // stay a valid start.
    qint64 n;
    double mean;
    double m2;
};

void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    double x;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        x = double(sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        x = sqlite3_value_double(v);
        break;
    default:
        if (!numberOf(ctx, v, x))
            return;
        break;
    }
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    ++s->n;
    // The first factor uses the mean before this value, the second the mean after it, so the order
    // of these lines matters. For 2, 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8.
    const double delta = x - s->mean;
    s->mean += delta / double(s->n);
    s->m2 += delta * (x - s->mean);
}

template <bool Root>
void spreadFinal(sqlite3_context* ctx)
{
    // Size 0 asks for the memory without making it, so null means no value was counted. A single
    // value has no sample variance either: it would divide by 0.
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->n < 2)
        return sqlite3_result_null(ctx);
    // For 2, 4, 6 this is 8 / 2 = 4, and STDEV gives 2.
    const double var = std::max(0.0, s->m2 / double(s->n - 1));
    sqlite3_result_double(ctx, Root ? std::sqrt(var) : var);
}

// FIRST and LAST: the value of the first or last row of the group as the
// rows come, Null included.
struct Kept {
    // A copy owned here until keptFinal() frees it; SQLite releases the struct but knows nothing
    // of the copy.
    sqlite3_value* value;
    bool seen;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k)
        return sqlite3_result_error_nomem(ctx);
    if (k->seen)
        return;
    k->seen = true;
    // The argument lasts only for this call, so the value has to be duplicated to reach
    // keptFinal().
    k->value = sqlite3_value_dup(argv[0]);
    if (!k->value)
        sqlite3_result_error_nomem(ctx);
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k)
        return sqlite3_result_error_nomem(ctx);
    k->seen = true;
    // Lets the previous row's copy go. On the first row the pointer is still null, which
    // sqlite3_value_free() accepts.
    sqlite3_value_free(k->value);
    k->value = sqlite3_value_dup(argv[0]);
    if (!k->value)
        sqlite3_result_error_nomem(ctx);
}

void keptFinal(sqlite3_context* ctx)
{
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value)
        return sqlite3_result_null(ctx);
    // SQLite copies the value into the result, so ours can be freed right after.
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

// An args of -1 lets SQLite take a varying number of arguments. deterministic allows it to reuse a
// result for the same arguments, so it must be false for functions that read the clock or the
// state of RND.
struct Scalar {
    const char* name;
    int args;
    ScalarFn fn;
    bool deterministic;
};

// SQLite tells functions apart by name and argument count, so one with an optional argument has an
// entry for each count.
const Scalar scalars[] = {
    {"jet_left", 2, fnLeft, true},
    {"jet_right", 2, fnRight, true},
    {"jet_mid", 2, fnMid, true},
    {"jet_mid", 3, fnMid, true},
    {"jet_len", 1, fnLen, true},
    {"jet_ucase", 1, fnUcase, true},
    {"jet_lcase", 1, fnLcase, true},
    {"jet_concat", -1, fnConcat, true},
    {"jet_minute", 1, fnDatePart<&DateParts::minute>, true},
    {"jet_hour", 1, fnDatePart<&DateParts::hour>, true},
    {"jet_day", 1, fnDatePart<&DateParts::day>, true},
    {"jet_month", 1, fnDatePart<&DateParts::month>, true},
    {"jet_year", 1, fnDatePart<&DateParts::year>, true},
    {"jet_now", 0, fnNow, false},
    {"jet_time", 0, fnTime, false},
    {"jet_weekday", 1, fnWeekday, true},
    {"jet_weekday", 2, fnWeekday, true},
    {"jet_atn", 1, fnMath<atanOf, anyNumber>, true},
    {"jet_cos", 1, fnMath<cosOf, anyNumber>, true},
    {"jet_sin", 1, fnMath<sinOf, anyNumber>, true},
    {"jet_tan", 1, fnMath<tanOf, anyNumber>, true},
    {"jet_exp", 1, fnMath<expOf, anyNumber>, true},
    {"jet_log", 1, fnMath<logOf, positive>, true},
    {"jet_sqr", 1, fnMath<sqrtOf, notNegative>, true},
    {"jet_fix", 1, fnWhole<false>, true},
    {"jet_int", 1, fnWhole<true>, true},
    {"jet_sgn", 1, fnSgn, true},
    {"jet_abs", 1, fnAbs, true},
    {"jet_add", 2, fnAdd, true},
    {"jet_sub", 2, fnSub, true},
    {"jet_rnd", 0, fnRnd, false},
    {"jet_rnd", 1, fnRnd, false},
};

} // namespace

// Folds ASCII letters to upper case in a buffer on the stack and compares that with the table. The
// result points into the static table, so it stays good and must not be freed; null means the name
// is unknown.
const FunctionSpec* findFunction(QStringView name)
{
    if (name.size() > 16)
        return nullptr;
    char key[17];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return nullptr;
        key[i] = (c >= u'a' && c <= u'z') ? char(c - 32) : char(c);
    }
    key[name.size()] = 0;
    for (const FunctionSpec& f : functions) {
        if (std::strcmp(f.jetName, key) == 0)
            return &f;
    }
    return nullptr;
}

// Functions belong to one connection, so this has to run for each connection before it prepares a
// statement that uses them.
void registerFunctions(sqlite3* db)
{
    for (const Scalar& s : scalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr, nullptr);
    }
    // An aggregate passes a step and a final function in place of the scalar callback. STDEV and
    // VAR share the step and differ in the root taken at the end.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "jet_stdev", 1, flags, nullptr, nullptr, spreadStep, spreadFinal<true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, flags, nullptr, nullptr, spreadStep, spreadFinal<false>, nullptr);
    // FIRST and LAST depend on the order of the rows, so they are not deterministic.
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, keptFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, keptFinal, nullptr);
}

} // namespace ado::jet
