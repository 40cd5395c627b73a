#pragma once

#include <QtGlobal>

// The data layer's enumerations, with the numbers the rest of the system
// stores and compares (type numbers are kept in saved queries and returned by
// the field type probe, so they must stay as they are).
namespace ado {

enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum FieldAttribute : int {
    adFldUnspecified = -1,
    adFldMayDefer = 0x2,
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldKeyColumn = 0x8000,
};

enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };

enum CursorType : int {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockType : int {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CursorLocation : int { adUseServer = 2, adUseClient = 3 };

enum CommandType : int {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
    adCmdFile = 256,
    adCmdTableDirect = 512,
};

enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20 };

// How a connection may use its database; adModeRead opens it read-only.
enum ConnectMode : int { adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };

enum AffectEnum : int { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };

enum PersistFormat : int { adPersistADTG = 0, adPersistXML = 1 };

// Error numbers that callers test for, as the data layer raises them.
namespace err {
constexpr qint64 BofOrEof = 3021;            // no current record
constexpr qint64 ArgumentsWrongType = 3001;
constexpr qint64 ItemNotFound = 3265;         // no field of that name or position
constexpr qint64 CannotUpdate = 3251;         // read-only recordset
constexpr qint64 ObjectAlreadyInCollection = 3367;
constexpr qint64 ObjectClosed = 3704;         // operation not allowed when the object is closed
constexpr qint64 ObjectOpen = 3705;           // operation not allowed when the object is open
constexpr qint64 ConnectionUnusable = 3709;   // the connection cannot be used
constexpr qint64 NotAllowedInContext = 3219;
constexpr qint64 ProviderError = -2147467259;           // unspecified provider failure (E_FAIL)
constexpr qint64 StatementRejected = -2147217900;       // syntax error or access violation
constexpr qint64 RowDeleted = -2147217885;              // row handle referred to a deleted row
constexpr qint64 MultipleStepErrors = -2147217887;      // e.g. a text longer than its column
constexpr qint64 LoginFailed = -2147217843;
constexpr qint64 FileNotRecordset = -2147287038;        // file missing or not a persisted recordset
                                                        // (Recordset::open of a file reports 3709, as the
                                                        // saved-query reader expects)
constexpr qint64 ProviderNotFound = 3706;               // no engine for the connection string
constexpr qint64 FileExists = 58;                       // Save onto a file that exists
constexpr qint64 Timeout = -2147217871;                 // the command timeout ran out
constexpr qint64 OutOfMemory = -2147024882;             // a result beyond the memory budget (E_OUTOFMEMORY)
} // namespace err

} // namespace ado
