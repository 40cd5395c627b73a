// bench_recordset: opens a statement as a static recordset and either prints
// its rows as CSV (in the form of `sqlite3 -csv`, so the two can be compared
// byte for byte) or times the fill against the sqlite3 shell, and the Save and
// Open of the same rows.
//
//   bench_recordset [--csv] [--runs N] [--shell PATH] [--db FILE] CONNECTION STATEMENT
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
#include <cstdio>
#include <vector>

namespace {

// A double as SQLite writes it as text: 15 significant digits, always with a
// decimal point.
void appendReal(QByteArray& out, double d)
{
    if (d == 0.0) {
        out += "0.0";
        return;
    }
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.15g", d);
    QByteArray s(buf, n);
    if (!s.contains('.') && !s.contains("inf") && !s.contains("nan")) {
        const qsizetype e = s.indexOf('e');
        if (e < 0)
            s += ".0";
        else
            s.insert(e, ".0");
    }
    out += s;
}

void appendCsvText(QByteArray& out, const QByteArray& utf8)
{
    bool quote = utf8.isEmpty();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == ',') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char ch : utf8) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

void appendCell(QByteArray& out, const core::Variant& v)
{
    if (!v.hasValue())
        return;   // NULL prints as nothing
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(q.toLongLong());
        return;
    case QMetaType::Double:
        appendReal(out, q.toDouble());
        return;
    case QMetaType::Bool:
        out += q.toBool() ? '1' : '0';
        return;
    case QMetaType::QDateTime: {
        const QDateTime d = q.toDateTime();
        const QString format = d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        appendCsvText(out, d.toString(format).toUtf8());
        return;
    }
    case QMetaType::QByteArray:
        appendCsvText(out, q.toByteArray());
        return;
    default:
        appendCsvText(out, v.toString().toUtf8());
    }
}

QByteArray toCsv(const ado::RecordsetPtr& rs)
{
    QByteArray out;
    const int n = rs->fields().count();
    const qint64 rows = rs->visibleRowCount();
    out.reserve(rows * n * 8);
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int usage()
{
    std::fprintf(stderr, "usage: bench_recordset [--csv] [--runs N] [--shell PATH] [--db FILE] CONNECTION STATEMENT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool csv = false;
    int runs = 5;
    QString shell = QStringLiteral("sqlite3");
    QString db;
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
        else
            return usage();
    }
    if (args.size() != 2)
        return usage();
    const QString connection = args[0];
    const QString sql = args[1];
    if (db.isEmpty()) {
        const ado::ConnectionString cs(connection);
        db = cs.contains(QStringLiteral("Data Source")) ? cs.value(QStringLiteral("Data Source"))
                                                         : cs.value(QStringLiteral("DBQ"));
    }

    auto fill = [&]() {
        ado::ConnectionPtr c = ado::Connection::create();
        c->open(connection);
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->setCursorLocation(ado::adUseClient);
        rs->open(sql, c, ado::adOpenStatic, ado::adLockReadOnly, -1);
        return rs;
    };

    try {
        if (csv) {
            const QByteArray out = toCsv(fill());
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            return 0;
        }

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.dat"));
        std::vector<double> shellMs, fillMs, saveMs, openMs;
        qint64 rows = 0, columns = 0, csvBytes = 0, fileBytes = 0;
        std::printf("%4s %10s %10s %10s %10s\n", "run", "shell ms", "fill ms", "save ms", "open ms");
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            // The shell, as a user would run it, printing to /dev/null.
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            t.start();
            p.start(shell, {QStringLiteral("-csv"), db, sql});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                std::fprintf(stderr, "the shell failed: %s\n", qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
                return 2;
            }
            shellMs.push_back(t.nsecsElapsed() / 1e6);

            t.start();
            ado::RecordsetPtr rs = fill();
            fillMs.push_back(t.nsecsElapsed() / 1e6);

            QFile::remove(file);
            t.start();
            rs->save(file);
            saveMs.push_back(t.nsecsElapsed() / 1e6);

            ado::RecordsetPtr back = ado::Recordset::create();
            t.start();
            back->open(file);
            openMs.push_back(t.nsecsElapsed() / 1e6);

            if (i == 0) {
                rows = rs->recordCount();
                columns = rs->fields().count();
                csvBytes = toCsv(rs).size();
                fileBytes = QFileInfo(file).size();
                if (back->recordCount() != rows) {
                    std::fprintf(stderr, "the file read back %lld rows of %lld\n", back->recordCount(), rows);
                    return 2;
                }
            }
            std::printf("%4d %10.1f %10.1f %10.1f %10.1f\n", i + 1, shellMs.back(), fillMs.back(), saveMs.back(),
                        openMs.back());
        }
        const double shellM = median(shellMs), fillM = median(fillMs), saveM = median(saveMs), openM = median(openMs);
        std::printf("%4s %10.1f %10.1f %10.1f %10.1f\n", "med", shellM, fillM, saveM, openM);
        std::printf("rows %lld, columns %lld\n", rows, columns);
        const double fillRatio = fillM / shellM, saveRatio = saveM / fillM, openRatio = openM / fillM;
        const double sizeRatio = double(fileBytes) / double(qMax<qint64>(1, csvBytes));
        bool ok = true;
        auto report = [&](const char* what, double ratio, double limit, bool strict) {
            const bool pass = strict ? ratio < limit : ratio <= limit;
            ok = ok && pass;
            std::printf("%-28s %6.2f  (target %s %.1f)  %s\n", what, ratio, strict ? "<" : "<=", limit,
                        pass ? "ok" : "MISSED");
        };
        report("fill / sqlite3 shell", fillRatio, 1.5, false);
        report("save / fill", saveRatio, 3.0, true);
        report("open / fill", openRatio, 3.0, true);
        std::printf("file %lld bytes, CSV %lld bytes\n", fileBytes, csvBytes);
        report("file / CSV", sizeRatio, 2.0, false);
        return ok ? 0 : 1;
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "error %lld: %s (%s)\n", e.number(), qPrintable(e.description()), qPrintable(e.source()));
        return 2;
    }
}
