#pragma once

#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

namespace forms {

// The rows of a bound recordset as a table model: one row per record in the
// recordset's current order, one column per field, headed by its name, and,
// when asked for, an empty new-row line after the last record on which an
// edit appends a record.
//
// The model follows every change notice of the recordset, also those that a
// clone over the same rows causes: an appended record is inserted, any other
// change repaints, a change of the row count or of the columns reads the
// recordset anew. Binding costs the same for a thousand rows as for a
// hundred thousand: cells are read only when the view asks for them.
//
// Writes through setData are the view's edits; code writes to the recordset
// itself. The model never sorts: a sorted grid is a recordset with a sort.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);
    ~RecordsetModel() override;

    // Binding again, also to the same recordset, reads its columns anew.
    void bind(const ado::RecordsetPtr& recordset);
    void unbind();
    const ado::RecordsetPtr& recordset() const { return m_rs; }
    bool isBound() const { return m_rs != nullptr; }

    // Read-only: no cell takes an edit and there is no new-row line. A
    // read-only recordset makes the model read-only whatever is set here.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setAllowAddNew(bool allow);
    bool allowAddNew() const { return m_allowAddNew; }

    int recordCount() const { return m_records; }
    bool hasNewRowLine() const;
    bool isNewRowLine(int row) const { return hasNewRowLine() && row == m_records; }

    // The row of the recordset's current record, -1 when it has none (BOF,
    // EOF, a deleted record, closed or unbound).
    int currentRecordRow() const;
    // Makes the record of a row the recordset's current record; the new-row
    // line and rows past the end leave it at EOF.
    void setCurrentRecordRow(int row);

    // The text a cell shows: Null and Empty as nothing, dates as the
    // runtime's general date, booleans as True and False.
    static QString displayText(const core::Variant& value);

    // Counts the writes that reached the recordset, so that a view tells an
    // edit from a commit that changed nothing; the error of the last write
    // that the recordset refused, cleared by the next one that succeeds.
    quint64 writeCount() const { return m_writes; }
    const core::ErrorInfo& lastWriteError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // After the model has followed a change notice of the recordset.
    void recordsetChanged();

private:
    void onRecordsetChanged();
    void setLineFlag(bool& flag, bool value);   // a flag that may bring or take the new-row line
    void readShape();                  // columns and record count from the recordset
    QStringList columnNames() const;
    bool cellsEditable() const;
    core::Variant valueFromEdit(int column, const QVariant& value) const;
    void repaintRecords();             // every record's cells; the new-row line has none
    // Runs a write of ours, keeping the count and the error it ends with.
    bool writeToRecordset(const std::function<void()>& write);
    bool writeCell(int row, int column, const core::Variant& value);
    bool appendRecord(int column, const core::Variant& value);

    ado::RecordsetPtr m_rs;
    int m_listener = 0;
    QStringList m_columns;             // empty while unbound or closed
    int m_records = 0;
    bool m_readOnly = false;
    bool m_allowAddNew = false;
    bool m_writing = false;            // our own write: its notice is answered precisely
    quint64 m_writes = 0;
    core::ErrorInfo m_lastError;
};

} // namespace forms
