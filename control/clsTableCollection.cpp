/*
 * Maintains the table list in kel().colTables, which is created on first use. AddTable asks
 * oRetrieveField for the table's columns and appends the quoted name only if some come back;
 * RemoveTable takes a position or a name, and the other two public methods read the list. Each of
 * these methods catches runtime errors itself, and adding and removing share ReportTableError to
 * turn error numbers into messages.
 */
#include "control/clsTableCollection.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "platform/core/ErrorInfo.h"
#include "control/TesseraIdentifiers.h"
#include "platform/core/MsgBox.h"
#include "platform/core/Variant.h"

#include <limits>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString LoadResString(int id)
{
    return resourceText(id);
}

core::Collection& tables()
{
    KelGlobalDeclarations& g = kel();
    // A list that does not exist yet counts as an empty one, so callers need no null check.
    if (!g.colTables)
        g.colTables = std::make_unique<core::Collection>();
    return *g.colTables;
}

// The runtime's numeric test: a number, or a text that reads as one.
bool passesNumericTest(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return true;
    case QMetaType::QString: {
        bool ok = false;
        // Spaces around the number are ignored: " 12 " passes, while an empty text does not.
        value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    // Other types, bool among them, do not count as numbers.
    default:
        return false;
    }
}

bool isNumber(const QVariant& value)
{
    // The text "12" passes the numeric test but is not of a numeric type; this check keeps it from
    // being taken as a position.
    return passesNumericTest(value) && value.typeId() != QMetaType::QString;
}

// A position as the collection takes it: a Long, rounded as CLng rounds; a
// number outside the range of a Long overflows rather than wrapping round.
int toPosition(const QVariant& value)
{
    const double d = value.toDouble();
    // Bounds half a unit outside the range admit values that round into it: 2147483647.4 passes,
    // 2147483647.5 throws. The test is negated so that NaN, which fails both comparisons, throws
    // as well.
    if (!(d > double(std::numeric_limits<qint32>::min()) - 0.5 && d < double(std::numeric_limits<qint32>::max()) + 0.5))
        throw core::overflow(tessera::kComponentName);
    return int(core::Variant(value).toLongLong());
}

} // namespace

clsTableCollection::clsTableCollection(QObject* parent)
    : QObject(parent)
    , oRetrieveField(std::make_unique<clsFieldRetrieval>())
{
}

clsTableCollection::~clsTableCollection() = default;

void clsTableCollection::AddTable(QString& TableName)
{
    KelGlobalDeclarations& g = kel();
    try {
        if (g.activeConnection().connectionString().isEmpty()) {
            core::msgBox(LoadResString(168) + kLineBreak + LoadResString(169) + kLineBreak + LoadResString(170),
                         core::vbCritical | core::vbOKOnly, QStringLiteral("AddTable Method"));
            return;
        }
        if (TableName.isEmpty())
            return;
        // With brackets, Customers becomes [Customers], while a name that begins with the prefix,
        // such as [other].[typed], is kept as it is. An empty prefix would match every name, hence
        // the second condition.
        const QString entry = TableName.startsWith(g.vQuotePrefix) && !g.vQuotePrefix.isEmpty()
            ? TableName
            : g.vQuotePrefix + TableName + g.vQuoteSuffix;
        colCheckTable = std::make_unique<core::Collection>();
        colCheckTable->add(entry);
        // The test uses a field list of its own, so that an open builder
        // window keeps its query fields.
        std::shared_ptr<core::Collection> fields =
            oRetrieveField->FieldCollection(g.oActiveConnection, *colCheckTable);
        // Null means that the listing was given up, for instance because the connection did not
        // open; empty means that no column came back. Both end in the same message.
        if (!fields || fields->isEmpty()) {
            core::msgBox(LoadResString(166) + TableName + LoadResString(167), core::vbCritical | core::vbOKOnly,
                         QStringLiteral("Add Table method"));
        } else {
            // With the entry as its own key, adding the same table twice is an error that the
            // catch block reports.
            tables().add(entry, entry);
        }
        colCheckTable.reset();
    } catch (const core::RuntimeError& e) {
        colCheckTable.reset();
        ReportTableError(e.number(), TableName);
    }
}

void clsTableCollection::RemoveTable(QVariant& TableIndex)
{
    const KelGlobalDeclarations& g = kel();
    const QVariant value = TableIndex;
    try {
        if (passesNumericTest(value)) {
            if (isNumber(value))
                tables().remove(toPosition(value));
            else
                tables().remove(value.toString());
        } else {
            const QString text = value.toString();
            // Orders is looked up as [Orders], the form in which AddTable stores its keys; a text
            // that already begins with the prefix is used unchanged.
            if (g.vQuotePrefix.isEmpty() || !text.startsWith(g.vQuotePrefix))
                tables().remove(g.vQuotePrefix + text + g.vQuoteSuffix);
            else
                tables().remove(text);
        }
    } catch (const core::RuntimeError& e) {
        ReportTableError(e.number(), value.toString());
    }
}

QString clsTableCollection::GetTableName(qint32& Item)
{
    try {
        // Positions run from 1 to the count. The throw lands in the catch below, so a bad position
        // shows a message and gives back an empty text.
        if (Item < 1 || Item > tables().count())
            throw core::RuntimeError(core::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return tables().item(int(Item)).toString();
    } catch (const core::RuntimeError& e) {
        core::msgBox(e.description(), core::vbCritical | core::vbOKOnly, QStringLiteral("GetTableName Function"));
        return {};
    }
}

qint32 clsTableCollection::CountTableCollection()
{
    try {
        return qint32(tables().count());
    } catch (const core::RuntimeError& e) {
        core::msgBox(e.description(), core::vbCritical | core::vbOKOnly,
                     QStringLiteral("CountTableCollection Function"));
        return 0;
    }
}

// AddTable and RemoveTable both end here on an error. The value is shown as the caller gave it,
// without added quotes.
void clsTableCollection::ReportTableError(qint64 errorNumber, const QString& value)
{
    if (errorNumber == core::err::DuplicateKey)
        core::msgBox(LoadResString(166) + value + LoadResString(171) + kLineBreak + LoadResString(172),
                     core::vbCritical | core::vbOKOnly, QStringLiteral("AddTable Method"));
    else if (errorNumber == core::err::InvalidProcedureCall)
        core::msgBox(LoadResString(166) + value + LoadResString(173) + kLineBreak + LoadResString(174),
                     core::vbCritical | core::vbOKOnly, QStringLiteral("AddTable Method"));
}
