#pragma once

#include "control/clsFieldRetrieval.h"

#include <QObject>
#include <QVariant>
#include <memory>

// The public view of the table list colTables. Every instance works on the
// same shared list; a table is added only once the database lists a column
// of it. Failures are shown in message boxes, never raised to the host.
class clsTableCollection : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{bb81a0d7-02d0-4030-971e-93b0b1518f7c}")
    Q_CLASSINFO("DefaultInterface", "_clsTableCollection")
    Q_CLASSINFO("DefaultInterfaceID", "{b3b83941-735e-437f-9e4f-8cd24625b8d3}")
    Q_CLASSINFO("DispId:AddTable", "0x60030001")
    Q_CLASSINFO("DispId:RemoveTable", "0x60030002")
    Q_CLASSINFO("DispId:GetTableName", "0x60030006")
    Q_CLASSINFO("DispId:CountTableCollection", "0x68030000")
    Q_PROPERTY(qint32 CountTableCollection READ CountTableCollection)
public:
    explicit clsTableCollection(QObject* parent = nullptr);
    ~clsTableCollection() override;

    Q_INVOKABLE void AddTable(QString& TableName);
    Q_INVOKABLE void RemoveTable(QVariant& TableIndex);
    Q_INVOKABLE QString GetTableName(qint32& Item);
    qint32 CountTableCollection();

private:
    void ReportTableError(qint64 errorNumber, const QString& value);

    std::unique_ptr<clsFieldRetrieval> oRetrieveField;
    std::unique_ptr<core::Collection> colCheckTable;
};
