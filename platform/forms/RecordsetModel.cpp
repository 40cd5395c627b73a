#include "RecordsetModel.h"

#include "platform/core/Locale.h"

#include <QScopedValueRollback>

#include <climits>

namespace forms {

namespace {

bool isTextType(ado::DataType type)
{
    switch (type) {
    case ado::adBSTR: case ado::adChar: case ado::adWChar: case ado::adVarChar:
    case ado::adLongVarChar: case ado::adVarWChar: case ado::adLongVarWChar: case ado::adVariant:
        return true;
    default:
        return false;
    }
}

// Row numbers of a view are ints; a recordset beyond that shows its first
// rows, with one row kept for the new-row line.
int clampedCount(qint64 n)
{
    return int(std::min<qint64>(n, INT_MAX - 1));
}

} // namespace

RecordsetModel::RecordsetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RecordsetModel::~RecordsetModel()
{
    if (m_rs)
        m_rs->removeListener(m_listener);
}

void RecordsetModel::bind(const ado::RecordsetPtr& recordset)
{
    beginResetModel();
    if (m_rs)
        m_rs->removeListener(m_listener);
    m_rs = recordset;
    m_listener = m_rs ? m_rs->addListener([this] { onRecordsetChanged(); }) : 0;
    readShape();
    endResetModel();
}

void RecordsetModel::unbind()
{
    bind(nullptr);
}

void RecordsetModel::readShape()
{
    m_columns = columnNames();
    m_records = m_columns.isEmpty() ? 0 : clampedCount(m_rs->visibleRowCount());
}

QStringList RecordsetModel::columnNames() const
{
    QStringList names;
    if (!m_rs || m_rs->state() != ado::adStateOpen)
        return names;
    const ado::Fields& fields = m_rs->fields();
    names.reserve(fields.count());
    for (int i = 0; i < fields.count(); ++i)
        names.append(fields.item(i).name());
    return names;
}

void RecordsetModel::onRecordsetChanged()
{
    if (m_writing)
        return;
    const QStringList columns = columnNames();
    const int records = columns.isEmpty() ? 0 : clampedCount(m_rs->visibleRowCount());
    if (columns != m_columns || (records != m_records && records != m_records + 1)) {
        // Rows went or the columns changed: which ones, the notice does not say.
        beginResetModel();
        m_columns = columns;
        m_records = records;
        endResetModel();
    } else if (records == m_records + 1) {
        // An appended record stands at the end of every order, before the new-row line.
        beginInsertRows({}, m_records, m_records);
        m_records = records;
        endInsertRows();
    } else {
        // A value or the order changed; the view repaints only what it shows.
        repaintRecords();
    }
    emit recordsetChanged();
}

void RecordsetModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    setLineFlag(m_readOnly, readOnly);
    repaintRecords();
}

void RecordsetModel::repaintRecords()
{
    if (m_records > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_records - 1, int(m_columns.size()) - 1));
}

bool RecordsetModel::isReadOnly() const
{
    return m_readOnly || (m_rs && m_rs->state() == ado::adStateOpen && m_rs->lockType() == ado::adLockReadOnly);
}

void RecordsetModel::setAllowAddNew(bool allow)
{
    if (allow != m_allowAddNew)
        setLineFlag(m_allowAddNew, allow);
}

void RecordsetModel::setLineFlag(bool& flag, bool value)
{
    const bool hadLine = hasNewRowLine();
    flag = value;
    if (hasNewRowLine() == hadLine)
        return;
    // The view hears of the line coming or going with the old row count in place.
    flag = !value;
    if (hadLine)
        beginRemoveRows({}, m_records, m_records);
    else
        beginInsertRows({}, m_records, m_records);
    flag = value;
    if (hadLine)
        endRemoveRows();
    else
        endInsertRows();
}

bool RecordsetModel::hasNewRowLine() const
{
    return m_allowAddNew && !m_columns.isEmpty() && !isReadOnly();
}

bool RecordsetModel::cellsEditable() const
{
    return !m_columns.isEmpty() && !isReadOnly();
}

int RecordsetModel::currentRecordRow() const
{
    if (m_columns.isEmpty())
        return -1;
    const qint64 position = m_rs->absolutePosition();
    return position >= 1 && position <= m_records ? int(position - 1) : -1;
}

void RecordsetModel::setCurrentRecordRow(int row)
{
    if (m_columns.isEmpty())
        return;
    if (row >= 0 && row < m_records) {
        if (m_rs->absolutePosition() != row + 1)
            m_rs->setAbsolutePosition(row + 1);
        return;
    }
    if (m_rs->eof())
        return;
    m_rs->moveLast();
    if (!m_rs->eof())
        m_rs->moveNext();
}

QString RecordsetModel::displayText(const core::Variant& value)
{
    if (value.hasValue() && value.qvariant().typeId() == QMetaType::QDateTime)
        return core::formatDate(value.qvariant().toDateTime(), QString());
    return value.toString();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_records + (hasNewRowLine() ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!index.isValid() || index.row() >= m_records || index.column() >= m_columns.size())
        return role == Qt::EditRole && index.isValid() ? QVariant(QString()) : QVariant();
    try {
        return displayText(m_rs->valueAt(index.row(), index.column()));
    } catch (const core::RuntimeError&) {
        return {};   // a notice is on its way; the next paint reads the new rows
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section)) : QVariant();
    return isNewRowLine(section) ? QVariant(QStringLiteral("*")) : QVariant(QString());
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cellsEditable())
        f |= Qt::ItemIsEditable;
    return f;
}

core::Variant RecordsetModel::valueFromEdit(int column, const QVariant& value) const
{
    const QString text = value.toString();
    // An emptied cell of a number or date column holds no value; "" is not a number.
    if (text.isEmpty() && !isTextType(m_rs->field(column).type()))
        return core::Variant::null();
    return text;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !cellsEditable())
        return false;
    const int row = index.row();
    const int column = index.column();
    if (column >= m_columns.size() || row > m_records)
        return false;
    if (row == m_records) {
        // Opening the new-row line and leaving it empty adds nothing.
        if (!isNewRowLine(row) || value.toString().isEmpty())
            return false;
        return appendRecord(column, valueFromEdit(column, value));
    }
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;   // no change, no write: the record keeps a Null as Null
    return writeCell(row, column, valueFromEdit(column, value));
}

bool RecordsetModel::writeToRecordset(const std::function<void()>& write)
{
    const QScopedValueRollback<bool> writing(m_writing, true);
    try {
        write();
    } catch (const core::RuntimeError& e) {
        m_lastError = e.info();
        return false;
    }
    m_lastError = {};
    ++m_writes;
    return true;
}

bool RecordsetModel::writeCell(int row, int column, const core::Variant& value)
{
    if (!writeToRecordset([&] { m_rs->setValueAt(row, column, value); }))
        return false;
    emit dataChanged(index(row, column), index(row, column));
    emit recordsetChanged();
    return true;
}

bool RecordsetModel::appendRecord(int column, const core::Variant& value)
{
    const int row = m_records;
    const bool appended = writeToRecordset([&] {
        m_rs->addNew();
        try {
            m_rs->setValueAt(row, column, value);
            m_rs->update();
        } catch (const core::RuntimeError&) {
            // A value the column refuses leaves no half-made record behind.
            try {
                m_rs->deleteCurrent();
            } catch (const core::RuntimeError&) {
            }
            throw;
        }
    });
    if (!appended)
        return false;
    // The line being edited becomes the record, so the view's current cell
    // and editor stay on it, and a new line follows it.
    beginInsertRows({}, row + 1, row + 1);
    m_records = row + 1;
    endInsertRows();
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row + 1);
    emit recordsetChanged();
    return true;
}

} // namespace forms
