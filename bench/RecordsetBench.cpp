// bench_recordset: opens a statement as a static recordset and either prints
// its rows as CSV (in the form of `sqlite3 -csv`, so the two can be compared
// byte for byte) or times the fill against the sqlite3 shell, and the Save and
// Open of the same rows.
//
//   bench_recordset [--csv] [--runs N] [--shell PATH] [--db FILE] [--sort-column K] CONNECTION STATEMENT
//
// Beside the times it reports the memory a fill and an Open of the saved
// file take, and the fill followed by a sort, each measured in a run of its
// own (--memory-fill, --memory-open, --memory-sort), and the sort by the
// column at position K (1, a text column, by default) and by the last column,
// the second beside what an ORDER BY by that column adds to the shell's time.
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The runner writes as the sqlite3 shell does, each value from its parts
// (digits, date fields, UTF-8 of the text held), never through a formatted
// string of Qt's.
void appendInteger(std::string& out, qint64 v)
{
    // 24 bytes hold the longest 64-bit value, the 20 characters of -9223372036854775808. to_chars
    // writes no terminating zero, so the length comes from the pointer it returns.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// A double as SQLite writes it as text: 15 significant digits, always with a
// decimal point.
void appendReal(std::string& out, double d)
{
    // Zero is settled first, so a negative zero also prints as 0.0, without its sign.
    if (d == 0.0) {
        out += "0.0";
        return;
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    const std::string_view s(buf, size_t(r.ptr - buf));
    // Text from to_chars that has none of these characters is a bare integer, such as 5, and falls
    // through to the end to become 5.0.
    if (s.find_first_of(".en") != std::string_view::npos) {   // a point, an exponent, inf or nan
        const size_t e = s.find('e');
        // With no exponent, the text already has a point or is inf or nan; with an exponent and a
        // point, as in 1.5e+20, it is complete too. Both go out unchanged.
        if (e == std::string_view::npos || s.find('.') != std::string_view::npos) {
            out.append(buf, qsizetype(s.size()));
            return;
        }
        // An exponent without a point gets its .0 before the e: 1e+20 is split at index 1 and
        // comes out as 1.0e+20.
        out.append(buf, qsizetype(e));
        out += ".0";
        out.append(buf + e, qsizetype(s.size() - e));
        return;
    }
    out.append(buf, qsizetype(s.size()));
    out += ".0";
}

// Writes v zero-padded from its last digit back to its first, then moves the caller's pointer past
// the field, so successive calls lay fields side by side. Digits beyond width are lost: 7 in width
// 2 gives 07, but 123 gives 23. v must not be negative.
void appendDigits(char*& p, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    p += width;
}

// "YYYY-MM-DD HH:MM:SS[.fff]" in quotes, as the shell quotes a text with a blank.
void appendDate(std::string& out, const QDateTime& d)
{
    int y = 0, m = 0, day = 0;
    d.date().getDate(&y, &m, &day);
    const QTime t = d.time();
    // The longest form, with milliseconds and both quotes, takes 25 characters.
    char buf[32];
    char* p = buf;
    *p++ = '"';
    appendDigits(p, y, 4);
    *p++ = '-';
    appendDigits(p, m, 2);
    *p++ = '-';
    appendDigits(p, day, 2);
    *p++ = ' ';
    appendDigits(p, t.hour(), 2);
    *p++ = ':';
    appendDigits(p, t.minute(), 2);
    *p++ = ':';
    appendDigits(p, t.second(), 2);
    // The fraction appears only when it is not zero, and then with three digits: 5 ms gives .005,
    // a whole second gives nothing.
    if (t.msec()) {
        *p++ = '.';
        appendDigits(p, t.msec(), 3);
    }
    *p++ = '"';
    out.append(buf, p - buf);
}

// Expects bytes already in their output encoding and copies them unchanged but for the quoting, so
// the callers convert first.
void appendCsvBytes(std::string& out, const char* p, qsizetype n)
{
    // An empty value is quoted, which keeps it apart from NULL, for which appendCell writes
    // nothing at all.
    bool quote = n == 0;
    for (qsizetype i = 0; i < n && !quote; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // One such byte is enough to quote the whole value: a blank or control character, a quote
        // of either kind, a comma, or anything from 0x7f up. Each byte of a non-ASCII UTF-8
        // character is at least 0x80, so accented text is quoted too.
        quote = c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == ',';
    }
    if (!quote) {
        out.append(p, n);
        return;
    }
    out += '"';
    for (qsizetype i = 0; i < n; ++i) {
        // A double quote inside the value is doubled, so a"b becomes "a""b". Single quotes cause
        // quoting but are not doubled.
        if (p[i] == '"')
            out += '"';
        out += p[i];
    }
    out += '"';
}

void appendCsvText(std::string& out, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    qsizetype i = 0;
    // Finds the first character outside ASCII. Only text that has one pays for the UTF-8
    // conversion; for the rest a UTF-16 unit and its output byte have the same value.
    while (i < n && s[i] < 0x80)
        ++i;
    if (i < n) {
        const QByteArray utf8 = text.toUtf8();
        appendCsvBytes(out, utf8.constData(), utf8.size());
        return;
    }
    // ASCII: narrowed in place at the end of the output, then quoted if need be.
    char buf[256];
    // Text of up to 256 characters is narrowed on the stack, which spares a heap allocation for
    // each short cell.
    if (n <= qsizetype(sizeof buf)) {
        for (qsizetype k = 0; k < n; ++k)
            buf[k] = char(s[k]);
        appendCsvBytes(out, buf, n);
        return;
    }
    // Longer text is known to be ASCII here, so the Latin-1 conversion loses nothing.
    const QByteArray latin = text.toLatin1();
    appendCsvBytes(out, latin.constData(), latin.size());
}

// Writes one cell according to the type held. The static_casts read the stored object directly and
// are valid only because each case has matched its exact type id; a new case must keep that
// pairing. Types without a case go through the variant's own toString and are quoted as text.
void appendCell(std::string& out, const core::Variant& v)
{
    if (!v.hasValue())
        return;   // NULL prints as nothing
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::LongLong:
        appendInteger(out, *static_cast<const qlonglong*>(q.constData()));
        return;
    case QMetaType::Int:
        appendInteger(out, q.toLongLong());
        return;
    case QMetaType::Double:
        appendReal(out, *static_cast<const double*>(q.constData()));
        return;
    case QMetaType::Bool:
        out += q.toBool() ? '1' : '0';
        return;
    case QMetaType::QDateTime:
        appendDate(out, *static_cast<const QDateTime*>(q.constData()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = q.toByteArray();
        appendCsvBytes(out, b.constData(), b.size());
        return;
    }
    case QMetaType::QString:
        appendCsvText(out, *static_cast<const QString*>(q.constData()));
        return;
    default:
        appendCsvText(out, v.toString());
    }
}

// Writes the visible rows in their present order, without a header line. Each row, the last
// included, ends in a line feed.
std::string toCsv(const ado::RecordsetPtr& rs)
{
    std::string out;
    const int n = rs->fields().count();
    const qint64 rows = rs->visibleRowCount();
    // Twelve bytes a cell is only a first guess to cut down on reallocations: 100,000 rows of 10
    // columns reserve 12 MB. The string still grows when the cells are longer.
    out.reserve(size_t(rows * n * 12));
    for (qint64 r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            if (c)
                out += ',';
            appendCell(out, rs->valueAt(r, c));
        }
        out += '\n';
    }
    return out;
}

// Resident memory of this process now and at its peak, in bytes.
void residentMemory(qint64* now, qint64* peak)
{
    // Reads the Linux process status. Where the file cannot be opened, both results stay 0.
    QFile f(QStringLiteral("/proc/self/status"));
    *now = *peak = 0;
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Both labels are six characters long, so mid(6) leaves the number and its unit. The
        // kernel counts in kB: a line with 5120 kB yields 5242880 bytes.
        const auto value = [&] { return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024; };
        if (line.startsWith("VmRSS:"))
            *now = value();
        else if (line.startsWith("VmHWM:"))
            *peak = value();
    }
}

// Takes its own copy to sort, so the caller's list keeps the order of the runs. For an even count
// it returns the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Returns the exit status for a run that could not be made. Status 1 is kept for a finished run
// that missed a target.
int usage()
{
    std::fprintf(stderr, "usage: bench_recordset [--csv] [--runs N] [--shell PATH] [--db FILE] [--sort-column K] CONNECTION STATEMENT\n"
                         "       bench_recordset --memory-fill CONNECTION STATEMENT\n"
                         "       bench_recordset --memory-sort K CONNECTION STATEMENT\n"
                         "       bench_recordset --memory-open FILE\n");
    return 2;
}

// Opens a new connection on each call, so a timed fill includes the cost of connecting.
ado::RecordsetPtr fill(const QString& connection, const QString& sql)
{
    ado::ConnectionPtr c = ado::Connection::create();
    c->open(connection);
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->setCursorLocation(ado::adUseClient);
    rs->open(sql, c, ado::adOpenStatic, ado::adLockReadOnly, -1);
    return rs;
}

// In a process of its own, so that the peak is this one step's: prints the
// resident bytes before the step and at the peak, and the rows read.
int measureMemory(const std::function<ado::RecordsetPtr()>& step)
{
    qint64 before = 0, peak = 0;
    residentMemory(&before, &peak);
    ado::RecordsetPtr rs = step();
    qint64 after = 0;
    residentMemory(&after, &peak);
    // memoryOf reads this line by position in the parent process: resident bytes before, then the
    // peak. Nothing else may go to standard output in a memory run.
    std::printf("%lld %lld %lld\n", before, peak, rs->recordCount());
    return 0;
}

struct Memory {
    qint64 before = 0;
    qint64 peak = 0;
    qint64 added() const { return peak - before; }
};

// Starts this same executable in one of its memory modes and waits without a time limit. A failed
// run is reported on standard error and yields zeros; the benchmark goes on.
Memory memoryOf(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    Memory m;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "the memory run failed: %s\n", qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        return m;
    }
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    m.before = parts.value(0).toLongLong();
    m.peak = parts.value(1).toLongLong();
    return m;
}

// The clock starts before the process does, so start-up and exit count towards the result. Output
// is discarded, while standard error is kept for the message. A program that cannot start or exits
// with an error ends the whole benchmark with status 2.
double timedProcess(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        std::exit(2);
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool csv = false;
    int runs = 5;
    int sortColumn = 1;
    QString shell = QStringLiteral("sqlite3");
    QString db;
    try {
        // The memory modes are recognised first and only with their exact number of arguments.
        // With any other number they reach the option loop below, which does not know them and
        // prints the usage.
        if (args.size() == 3 && args[0] == QLatin1String("--memory-fill"))
            return measureMemory([&] { return fill(args[1], args[2]); });
        if (args.size() == 4 && args[0] == QLatin1String("--memory-sort"))
            return measureMemory([&] {
                ado::RecordsetPtr rs = fill(args[2], args[3]);
                const int column = args[1].toInt();
                // A negative position stands for the last column, which the parent cannot name by
                // number before it has opened the statement.
                rs->setSort(column < 0 ? rs->fields().count() - 1 : column, Qt::AscendingOrder);
                return rs;
            });
        if (args.size() == 2 && args[0] == QLatin1String("--memory-open"))
            return measureMemory([&] {
                ado::RecordsetPtr rs = ado::Recordset::create();
                rs->open(args[1]);
                return rs;
            });
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "error %lld: %s (%s)\n", e.number(), qPrintable(e.description()), qPrintable(e.source()));
        return 2;
    }
    // Options must come before the connection and the statement. One that lacks its value fails
    // its isEmpty test and ends in usage(); a run count of 0 or one that is not a number becomes
    // 1.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--csv"))
            csv = true;
        else if (opt == QLatin1String("--runs") && !args.isEmpty())
            runs = qMax(1, args.takeFirst().toInt());
        else if (opt == QLatin1String("--shell") && !args.isEmpty())
            shell = args.takeFirst();
        else if (opt == QLatin1String("--db") && !args.isEmpty())
            db = args.takeFirst();
        else if (opt == QLatin1String("--sort-column") && !args.isEmpty())
            sortColumn = args.takeFirst().toInt();
        else
            return usage();
    }
    if (args.size() != 2)
        return usage();
    const QString connection = args[0];
    const QString sql = args[1];
    // The shell needs a file rather than a connection string, so without --db the path is taken
    // from Data Source or, failing that, DBQ.
    if (db.isEmpty()) {
        const ado::ConnectionString cs(connection);
        db = cs.contains(QStringLiteral("Data Source")) ? cs.value(QStringLiteral("Data Source"))
                                                         : cs.value(QStringLiteral("DBQ"));
    }

    try {
        if (csv) {
            const std::string out = toCsv(fill(connection, sql));
            // Written by length, so a zero byte within a cell does not cut the output short.
            std::fwrite(out.data(), 1, out.size(), stdout);
            return 0;
        }

        // Has to live until the --memory-open run below has read the file; the directory is
        // removed when this block is left.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.dat"));
        std::vector<double> shellMs, orderedShellMs, csvMs, fillMs, sortMs, sortLastMs, saveMs, openMs;
        QString lastColumn;
        qint64 rows = 0, columns = 0, csvBytes = 0, fileBytes = 0;
        std::printf("%4s %10s %10s %10s %10s %10s %10s %10s\n", "run", "shell ms", "runner ms", "fill ms", "sort ms",
                    "sort2 ms", "save ms", "open ms");
        for (int i = 0; i < runs; ++i) {
            // The shell, as a user would run it, printing to /dev/null; the
            // runner the same way, filling a recordset and printing it.
            shellMs.push_back(timedProcess(shell, {QStringLiteral("-csv"), db, sql}));
            // This time includes the start of a process, as the shell's does, which makes the two
            // comparable. The fill below is timed inside this process and has no such cost.
            csvMs.push_back(timedProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--csv"), connection, sql}));

            QElapsedTimer t;
            t.start();
            ado::RecordsetPtr rs = fill(connection, sql);
            fillMs.push_back(t.nsecsElapsed() / 1e6);

            // By position, as the results grid sorts.
            t.start();
            rs->setSort(sortColumn, Qt::AscendingOrder);
            sortMs.push_back(t.nsecsElapsed() / 1e6);
            // And by the last column, whose texts are nearly all distinct.
            t.start();
            // Runs on the recordset the first sort has already reordered, not on a fresh fill.
            rs->setSort(rs->fields().count() - 1, Qt::DescendingOrder);
            sortLastMs.push_back(t.nsecsElapsed() / 1e6);
            rs->setSort(QString());
            // What SQLite's own sort by that column adds to the shell's run.
            if (lastColumn.isEmpty())
                lastColumn = rs->fields().item(rs->fields().count() - 1).name();
            // The clause is appended to the statement as given, so a statement that ends in a
            // semicolon, a LIMIT or an ORDER BY of its own makes the shell fail and ends the
            // benchmark. Both texts go in through one arg call, so a %1 or %2 within the statement
            // is not taken for a placeholder.
            orderedShellMs.push_back(timedProcess(
                shell, {QStringLiteral("-csv"), db, QStringLiteral("%1 ORDER BY [%2] DESC").arg(sql, lastColumn)}));

            // Each run thus saves to a new file instead of over the previous one.
            QFile::remove(file);
            t.start();
            rs->save(file);
            saveMs.push_back(t.nsecsElapsed() / 1e6);

            ado::RecordsetPtr back = ado::Recordset::create();
            t.start();
            back->open(file);
            openMs.push_back(t.nsecsElapsed() / 1e6);

            // Row count and sizes are taken once, outside the timed steps. The file must give back
            // as many rows as were saved, or the open times would measure different work.
            if (i == 0) {
                rows = rs->recordCount();
                columns = rs->fields().count();
                csvBytes = qint64(toCsv(rs).size());
                fileBytes = QFileInfo(file).size();
                if (back->recordCount() != rows) {
                    std::fprintf(stderr, "the file read back %lld rows of %lld\n", back->recordCount(), rows);
                    return 2;
                }
            }
            std::printf("%4d %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", i + 1, shellMs.back(), csvMs.back(),
                        fillMs.back(), sortMs.back(), sortLastMs.back(), saveMs.back(), openMs.back());
        }
        // The sort's share of the shell's time: medians of 160 ms with the ORDER BY and 100 ms
        // without it give 60 ms.
        const double orderAddsM = median(orderedShellMs) - median(shellMs);
        const double shellM = median(shellMs), csvM = median(csvMs), fillM = median(fillMs), sortM = median(sortMs),
                     sortLastM = median(sortLastMs), saveM = median(saveMs), openM = median(openMs);
        std::printf("%4s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", "med", shellM, csvM, fillM, sortM,
                    sortLastM, saveM, openM);
        std::printf("sort: by column %d ascending; sort2: by the last column descending\n", sortColumn);
        std::printf("the shell's ORDER BY [%s] DESC adds %.1f ms to its %.1f ms\n", qPrintable(lastColumn), orderAddsM,
                    shellM);

        const Memory fillMem = memoryOf({QStringLiteral("--memory-fill"), connection, sql});
        // Opens the file left by the last run's save.
        const Memory openMem = memoryOf({QStringLiteral("--memory-open"), file});
        // Both sort runs fill first, so their peaks cover the fill as well as the sort.
        const Memory sortMem = memoryOf({QStringLiteral("--memory-sort"), QString::number(sortColumn), connection, sql});
        const Memory sortLastMem = memoryOf({QStringLiteral("--memory-sort"), QStringLiteral("-1"), connection, sql});
        std::printf("rows %lld, columns %lld; CSV %lld bytes, file %lld bytes\n", rows, columns, csvBytes, fileBytes);
        const auto mib = [](qint64 b) { return double(b) / (1 << 20); };
        std::printf("fill memory: peak %.1f MiB, %.1f MiB above the %.1f MiB before it (%.0f bytes a row)\n",
                    mib(fillMem.peak), mib(fillMem.added()), mib(fillMem.before),
                    double(fillMem.added()) / double(qMax<qint64>(rows, 1)));
        std::printf("open memory: peak %.1f MiB, %.1f MiB above the %.1f MiB before it\n", mib(openMem.peak),
                    mib(openMem.added()), mib(openMem.before));

        std::printf("sort memory: peak %.1f MiB by column %d, %.1f MiB by the last column\n", mib(sortMem.peak),
                    sortColumn, mib(sortLastMem.peak));

        std::printf("summary rows=%lld fill_ms=%.1f shell_ms=%.1f sort_ms=%.1f sort2_ms=%.1f peak_mib=%.1f "
                    "added_mib=%.1f bytes_per_row=%.0f csv_mib=%.1f\n",
                    rows, fillM, shellM, sortM, sortLastM, mib(fillMem.peak), mib(fillMem.added()),
                    double(fillMem.added()) / double(qMax<qint64>(rows, 1)), mib(csvBytes));
        // Turns false at the first missed target and stays so; it decides the exit status.
        bool ok = true;
        // Each target holds from the size it is set for; below it a process's
        // own start outweighs the rows.
        auto report = [&](const char* what, double ratio, double limit, bool strict, qint64 fromRows = 0) {
            // A strict target is missed when the ratio equals its limit; the others still accept
            // that value.
            const bool pass = strict ? ratio < limit : ratio <= limit;
            // Below its size a target is printed without a verdict and leaves ok alone. At 50,000
            // rows the fill ratio is shown but cannot fail the run.
            if (rows < fromRows) {
                std::printf("%-34s %8.2f  (target %s %.1f from %lld rows)\n", what, ratio, strict ? "<" : "<=", limit,
                            fromRows);
                return;
            }
            ok = ok && pass;
            std::printf("%-34s %8.2f  (target %s %.1f)  %s\n", what, ratio, strict ? "<" : "<=", limit,
                        pass ? "ok" : "MISSED");
        };
        constexpr qint64 hundredThousand = 100000, million = 1000000;
        report("fill / sqlite3 shell", fillM / shellM, 0.7, false, hundredThousand);
        report("runner printing / sqlite3 shell", csvM / shellM, 1.2, false, hundredThousand);
        // This limit is in milliseconds, not a ratio, so it fits one size only: 50,000 rows print
        // it unjudged, exactly 100,000 are judged against 100 ms, and larger results leave it out.
        if (rows <= hundredThousand)
            report("sort by position ms", sortM, 100, true, hundredThousand);
        report("sort / fill", sortM / fillM, 1.0, false, hundredThousand);
        // Timing noise can bring the difference to zero or below. The floor of 0.001 ms keeps the
        // divisor positive, and the ratio then comes out very large: 5 ms gives 5000.
        report("sort2 / what ORDER BY adds", sortLastM / std::max(orderAddsM, 0.001), 0.5, false, hundredThousand);
        // The save, open and file size targets name no starting size, so they are judged at any
        // row count.
        report("save / fill", saveM / fillM, 3.0, true);
        report("open / fill", openM / fillM, 3.0, true);
        report("file / CSV", double(fileBytes) / double(qMax<qint64>(1, csvBytes)), 2.0, false);
        report("fill peak / CSV", double(fillMem.peak) / double(qMax<qint64>(1, csvBytes)), 2.0, false, million);
        report("sort peak / CSV", double(sortMem.peak) / double(qMax<qint64>(1, csvBytes)), 2.0, false, million);
        report("sort2 peak / CSV", double(sortLastMem.peak) / double(qMax<qint64>(1, csvBytes)), 2.0, false, million);
        // Counts only the growth during the fill, whereas the peaks above include what the process
        // held before it.
        report("fill memory added / CSV", double(fillMem.added()) / double(qMax<qint64>(1, csvBytes)), 2.0, false,
               million);
        report("open memory added / file", double(openMem.added()) / double(qMax<qint64>(1, fileBytes)), 3.0, false,
               hundredThousand);
        return ok ? 0 : 1;
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "error %lld: %s (%s)\n", e.number(), qPrintable(e.description()), qPrintable(e.source()));
        return 2;
    }
}
