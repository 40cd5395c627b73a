/*
 * Writes a recordset into a new xlsx file, with the field names in sheet row 0 and the visible
 * rows below. The type held in each value picks the kind of cell. Cells go out strictly from top
 * to bottom, which the constant-memory mode requires. The sheet and the date format belong to the
 * workbook, and closing it writes the file and frees them.
 */
#pragma once

// libxlsxwriter alone writing a recordset's rows as a plain sheet: the
// yardstick the workbook benchmarks measure themselves against.
#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <cstdlib>

namespace benchsheet {

// The rows as a plain sheet: the same cells the writer makes, and nothing more.
inline void plainSheet(const QString& path, const QString& tmpdir, const ado::Recordset& rs)
{
    // Kept in a named variable because the options hold a bare pointer into it while the workbook
    // is created.
    const QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is started, so cells of earlier rows can't be
    // written afterwards.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Query Results");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    const int columns = rs.fields().count();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), rs.fields().item(c).name().toUtf8().constData(), nullptr);
    const qint64 rows = rs.visibleRowCount();
    for (qint64 r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const core::Variant v = rs.valueAt(r, c);
            // A missing value leaves its cell unwritten.
            if (!v.hasValue())
                continue;
            const QVariant& q = v.qvariant();
            // Shifted by one for the header: recordset row 0 lands in sheet row 1.
            const lxw_row_t row = lxw_row_t(r + 1);
            switch (q.typeId()) {
            case QMetaType::Bool:
                worksheet_write_boolean(ws, row, lxw_col_t(c), q.toBool(), nullptr);
                break;
            case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Double:
                // Excel numbers are doubles, so integers beyond 2^53 lose their last digits.
                worksheet_write_number(ws, row, lxw_col_t(c), q.toDouble(), nullptr);
                break;
            case QMetaType::QDateTime: {
                const QDateTime d = q.toDateTime();
                // Whole seconds only; milliseconds are dropped. Without the date format the cell
                // would show a bare serial number.
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), double(d.time().second())};
                worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, date);
                break;
            }
            default: {
                const QString s = q.toString();
                if (!s.isEmpty())
                    worksheet_write_string(ws, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
            }
            }
        }
    }
    // A failed write ends the whole program, so no time is ever reported for a file that was not
    // finished.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
}

} // namespace benchsheet
