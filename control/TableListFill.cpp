#include "control/TableListFill.h"

#include "control/Identifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

namespace {
// Positions in the table string are 16-bit counts.
constexpr qsizetype MaxTableStringLength = 32767;
} // namespace

void FillTablesFromTableString(const QString& tableString)
{
    const QString copy = tableString;
    KelGlobalDeclarations& g = kel();
    g.colTables = std::make_unique<core::Collection>();
    if (copy.isEmpty())
        return;
    if (copy.size() > MaxTableStringLength)
        throw core::overflow();

    qsizetype position = 0;
    while (position <= copy.size()) {
        qsizetype end = copy.indexOf(u';', position);
        if (end < 0)
            end = copy.size();
        const QString piece = copy.mid(position, end - position);
        // "A;;B" gives A and B: the empty piece is skipped, and so is the one after a closing
        // semicolon.
        if (!piece.isEmpty())
            g.colTables->add(piece, piece);
        if (end >= copy.size())
            break;
        position = end + 1;
    }
}

QString SchemaTableEntry(const ado::Recordset& schema)
{
    const KelGlobalDeclarations& g = kel();
    // A schema without the column names no schema.
    const QString schemaColumn = QStringLiteral("TABLE_SCHEMA");
    const QString schemaName =
        schema.fields().indexOf(schemaColumn) >= 0 ? schema.value(schemaColumn).toString() : QString();
    return identifiers::tableEntry(schema.value(QStringLiteral("TABLE_NAME")).toString(), schemaName,
                                   g.vQuotePrefix, g.vQuoteSuffix);
}

void FillTablesFromSchema(bool removeSystemTables)
{
    KelGlobalDeclarations& g = kel();
    g.colTables = std::make_unique<core::Collection>();
    if (!g.rsSchemaTables)
        g.rsSchemaTables = ado::Recordset::create();

    ado::Recordset& rs = *g.rsSchemaTables;
    // An empty database lists no table; that is an empty list, not a failure.
    if (!(rs.bof() && rs.eof()))
        rs.moveFirst();
    while (!rs.eof()) {
        bool take = true;
        if (removeSystemTables) {
            const core::Variant type = rs.value(QStringLiteral("Table_Type"));
            take = !type.isNull() && (type.toString() == QLatin1String("TABLE") || type.toString() == QLatin1String("VIEW"));
        }
        if (take) {
            const QString entry = SchemaTableEntry(rs);
            g.colTables->add(entry, entry);
        }
        rs.moveNext();
    }
}
