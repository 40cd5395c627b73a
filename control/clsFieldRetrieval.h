#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"

#include <QObject>
#include <memory>

// Lists every column of a set of tables as [table].[column] entries, through
// a private connection opened with the given connection's string and the
// stored user name and password.
class clsFieldRetrieval : public QObject {
    Q_OBJECT
public:
    explicit clsFieldRetrieval(QObject* parent = nullptr);
    ~clsFieldRetrieval() override;

    // The column entries, each keyed by itself, in table order and then in
    // the schema's column order; nullptr when the private connection cannot
    // be opened or an entry is too short to name a table.
    std::shared_ptr<core::Collection> FieldCollection(const ado::ConnectionPtr& Connection,
                                                      const core::Collection& TableCollection);

signals:
    // Every failure but a table the database does not list.
    void FieldCollectionError(QString& ErrorDescription);

private:
    std::shared_ptr<core::Collection> ListFieldsOfTables(const core::Collection& tables);
    // The columns of the table (in the schema, when one is given), each
    // entered as tablePart, a point and the quoted column.
    void ListFieldsOfTable(const QString& schema, const QString& table, const QString& tablePart);
    void raiseError(const QString& description);

    ado::ConnectionPtr oRetrieveConnection;
    ado::RecordsetPtr rsColumnSchema;
    std::shared_ptr<core::Collection> colRetrievedFields;
};
