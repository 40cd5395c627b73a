/*
 * Looks up numbered user-interface texts in a table compiled into the program. The constant array
 * is turned into a hash on the first lookup, and the lookups share that hash from then on.
 * resourceText adds the language base from the shared globals, checks the sum against the 16-bit
 * range and hands it to resourceTextById, which throws when nothing is stored under it.
 * hasResourceText asks the same hash without throwing. No fallback text stands in for a missing
 * number, so callers must be ready for the exception.
 */
#include "control/ResourceStrings.h"

#include "control/TesseraIdentifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "platform/core/ErrorInfo.h"

#include <QHash>
#include <limits>

namespace {

// One row of the table: the number to ask for and a pointer to a UTF-16 literal. Literals live as
// long as the program, so a row owns nothing and the array can be constexpr. A number belongs in
// one row only, because the hash built from the rows keeps the last text inserted under a key.
struct Text {
    int number;
    const char16_t* text;
};

// The library's numbered texts, in English (United Kingdom). Captions keep
// their access-key marks ("&", "&&" for one ampersand); texts that end or
// start with a blank keep it, since they are joined to other text.
constexpr Text kTexts[] = {
    {101, u"Select the Tables you wish to include in your Query"},
    {102, u"Available Tables"},
    {103, u"Selected Tables"},
    {104, u"Create a Join from left Table && Field"},
    {105, u"And Join to right Table && Field"},
    {106, u"Table && Field to Join From"},
    {107, u"Field && Table to Join To"},
    {108, u"Created Joins"},
    {109, u"Select the Fields you wish to include in your output"},
    {110, u"Available Fields"},
    {111, u"Output Fields"},
    {112, u"Options"},
    {113, u"Criteria"},
    {114, u"&Where"},
    {115, u"&Group"},
    {116, u"&Order"},
    {117, u"Query"},
    {118, u"Execute"},
    {119, u"Query Fields"},
    {120, u"Operators"},
    {121, u"Value"},
    {122, u"SQL Window"},
    {123, u"Having"},
    {124, u"+ Split"},
    {125, u"- Split"},
    {126, u"Query Results"},
    {127, u"Sort / Split Results"},
    {128, u"Export to :"},
    {129, u"Select Tables"},
    {130, u"Build Joins"},
    {131, u"Select Fields"},
    {132, u"Build Query"},
    {133, u"Query Results"},
    {134, u"'Double-Click' list item to select it"},
    {135, u"Function Types"},
    {136, u"Fields"},
    {137, u"Operators"},
    {138, u"Text"},
    {139, u"Date"},
    {140, u"Math"},
    {141, u"Logical"},
    {142, u"Criteria"},
    {143, u"Clear"},
    {144, u"Show Calculated Field in Query Results"},
    {145, u"Calculated Field Alias:"},
    {146, u"Calculated Fields"},
    {147, u"Build Field Value Criteria"},
    {148, u"Fields"},
    {149, u"Order"},
    {150, u"Output"},
    {151, u"Alias :"},
    {152, u"1: All records from right and left Tables that match."},
    {153, u"2: All records from left table and only those records from the right Table that match"},
    {154, u"3: All records from right table and only those records from the left Table that match."},
    {155, u"Join Properties"},
    {156, u"Edit Field Values"},
    {157, u"&Where Field Values"},
    {158, u"&Having Field Values"},
    {159, u"Do you want to include"},
    {160, u" as an Output Field ?"},
    {161, u"Please confirm that you wish to delete Query:"},
    {162, u"Delete Query"},
    {163, u"Value Search not possible."},
    {164, u"Selected Field is a Calculated or Group Field."},
    {165, u"Value Search"},
    {166, u"Table : '"},
    {167, u"' unknown to database"},
    {168, u"No database connection has been established."},
    {169, u"You must make a connection before you can alter the Table Collection."},
    {170, u"Changes to Table Collection were unsuccessful."},
    {171, u"' already exists in Collection."},
    {172, u"Unable to add Table."},
    {173, u"' does not exist in Collection."},
    {174, u"Unable to remove Table."},
    {175, u"Alias already exists."},
    {176, u"All Alias must be unique."},
    {177, u"Are you sure you want to Delete selected Field ?"},
    {178, u"Delete Field"},
    {179, u"Connection method has failed."},
    {180, u"1 of 4 errors has been made."},
    {181, u"1. Invalid or unsupported connection attempted."},
    {182, u"2. Connection has not been set."},
    {183, u"3. Selected Tables are invalid."},
    {184, u"4. No Tables have been selected."},
    {185, u"Any Errors must be resolved before proceeding."},
    {186, u"Export error: This function requires Excel 2000 or above,"},
    {187, u"Unable to complete this operation."},
    {188, u"If you are running Excel 97 a solution exists by calling method 'OrvExcel97ConnectionDetails'."},
    {189, u"Please contact the person responsible for this application and quote this error."},
    {190, u"Export Error:"},
    {191, u"Unable to complete Excel export."},
    {192, u"Excel Export Error"},
    {193, u"Only 1 Table can be selected at a time."},
    {194, u"Please de-select selected Table first."},
    {195, u"Warning"},
    {196, u"Value search not possible."},
    {197, u"Selected Field is a Calculated or Group Field"},
    {198, u"Find Field value"},
    {199, u"Query "},
    {200, u"can not be found at the specified location."},
    {201, u"The file may be missing or corrupt."},
    {202, u"Error Opening Query :"},
    {203, u"Are you sure you want to reset the SQL ?"},
    {204, u"Reset SQL"},
    {205, u"No SELECT fields specified."},
    {206, u"Unable to execute the SQL."},
    {207, u"SQL SELECT Error"},
    {208, u"Unable to make a connection to the database."},
    {209, u"Connection string:"},
    {210, u"Connection Error"},
    {211, u"You have chosen to close"},
    {212, u"Do you want to Save your changes before closing ?"},
    {213, u"Closing"},
    {214, u"Multi-field joins are not supported."},
    {215, u"This operation is not allowed."},
    {216, u"Table Joins"},
    {217, u"Neither table refers to an existing join."},
    {218, u"This operation is not allowed."},
    {219, u"You can not join a table to itself."},
    {220, u"You must declare both tables and fields before a join can be created."},
    {221, u"Table join Error"},
    {222, u"Are you sure that you want to delete this join ?"},
    {223, u"Table does not exist in the database."},
    {224, u"Table Selection Error"},
    {230, u"&Cancel"},
    {231, u"&OK"},
    {232, u"&Save "},
    {233, u"&Delete"},
    {234, u"&Reset"},
    {235, u"Delete Join"},
    {236, u"Join Type"},
    {237, u"Add Join"},
    {238, u"Edit Where / Having values"},
    {239, u"Edit Group Fields"},
    {240, u"Edit Order Fields"},
    {241, u"Edit Calculated Fields"},
    {242, u"Search for Field Values"},
    {243, u"Add Criteria"},
    {244, u"Remove Field"},
    {245, u"Create a Calculated Field"},
    {246, u"Where"},
};

// Gives the hash from number to text, which the lambda fills from kTexts on the first call. The
// language initialises a function-local static once even when several threads arrive together, and
// later calls only read it, so the reference can be used without a lock.
const QHash<int, QString>& table()
{
    static const QHash<int, QString> t = [] {
        QHash<int, QString> h;
        // Without a length, fromUtf16 reads up to the literal's terminating zero and makes its own
        // copy. A blank at the end, as in "Query " under 199, is therefore kept.
        for (const Text& e : kTexts)
            h.insert(e.number, QString::fromUtf16(e.text));
        return h;
    }();
    return t;
}

} // namespace

// Expects the final number, with any language base already added, just as resourceTextById does.
// For example 224 gives true, while 225 falls in the gap before 230 and gives false.
bool hasResourceText(int id)
{
    return table().contains(id);
}

QString resourceTextById(int id)
{
    // One search serves both the check and the result. Reading with value() instead would turn an
    // unknown number into an empty string, and the caller would never get the error raised below.
    const auto it = table().constFind(id);
    if (it == table().constEnd())
        throw core::RuntimeError(326, QStringLiteral("Resource with identifier '%1' not found").arg(id),
                                 tessera::kComponentName);
    return *it;
}

// Adds the language base to the number and returns the text stored under the sum. With a base of
// 0, number 179 looks up 179; with a base of 1000 it would look up 1179, which has no row and ends
// in error 326.
QString resourceText(int number)
{
    // The number and the language base add up as 16-bit integers: a sum
    // outside that range overflows rather than wrapping round.
    const int id = int(kel().iLanguageBase) + number;
    // The sum is formed in int so that it can leave the 16-bit range and be noticed. With a base
    // of 0, 32768 is above the upper limit and overflows, while 32767 passes and then fails as an
    // unknown number.
    if (id < std::numeric_limits<qint16>::min() || id > std::numeric_limits<qint16>::max())
        throw core::overflow(tessera::kComponentName);
    return resourceTextById(id);
}
