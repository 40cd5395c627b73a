#include "savedqueries/SavedQueryFiles.h"

#include "control/ConnectionStringSeal.h"
#include "platform/core/ErrorInfo.h"
#include "platform/shell/DataProtection.h"
#include "querymodel/QueryModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace savedqueries {

namespace {

constexpr qint64 kPathSize = 2000;
constexpr qint64 kListSize = 255;

const QString kQueryValuesSuffix = QStringLiteral("rsQueryValues.dat");

const QStringList kListColumns = {QStringLiteral("Tables"),    QStringLiteral("UnselTables"),
                                  QStringLiteral("RemoveTables"), QStringLiteral("Fields"),
                                  QStringLiteral("SelFields"), QStringLiteral("UnselFields")};

QStringList QueryValues::*const kLists[] = {&QueryValues::tables,      &QueryValues::unselTables,
                                            &QueryValues::removeTables, &QueryValues::fields,
                                            &QueryValues::selFields,   &QueryValues::unselFields};

QString tooLong(const QString& what, qint64 size)
{
    return QStringLiteral("%1 is longer than its %2 characters.").arg(what).arg(size);
}

void checkLength(const QString& value, qint64 size, const QString& what)
{
    if (value.size() > size)
        throw SaveError(tooLong(what, size));
}

bool hasRows(const ado::RecordsetPtr& rs)
{
    try {
        return rs && rs->state() == ado::adStateOpen && rs->recordCount() > 0;
    } catch (const core::RuntimeError&) {
        return false;
    }
}

// A name in the target's folder that nothing holds yet, so that the old file
// stays untouched until the new one is complete.
QString temporaryNameFor(const QString& target)
{
    const QFileInfo info(target);
    for (;;) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                   QLatin1Char('0')));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

struct PendingFile {
    QString target;
    QString temporary;
};

void removeTemporaries(const QList<PendingFile>& files)
{
    for (const PendingFile& f : files)
        QFile::remove(f.temporary);
}

void deleteAllRows(ado::Recordset& rs)
{
    while (rs.recordCount() > 0) {
        rs.moveFirst();
        rs.deleteCurrent();
    }
}

// The entries of list that tables does not hold, in order.
QStringList without(const QStringList& list, const QStringList& tables)
{
    QStringList kept;
    for (const QString& t : list)
        if (!tables.contains(t))
            kept.append(t);
    return kept;
}

} // namespace

const QString kQueryValuesColumn = QStringLiteral("rsOrvQueryValues");

const QList<SideFile>& sideFiles()
{
    static const QList<SideFile> files = {
        {QStringLiteral("rsWhere"), QStringLiteral("rsWhere.dat"), true},
        {QStringLiteral("rsGroupBy"), QStringLiteral("rsGroupBy.dat"), false},
        {QStringLiteral("rsOrderBy"), QStringLiteral("rsOrderBy.dat"), false},
        {QStringLiteral("rsCalcFields"), QStringLiteral("rsCalcFields.dat"), false},
        {kQueryValuesColumn, kQueryValuesSuffix, true},
        {QStringLiteral("rsJoins"), QStringLiteral("rsJoins.dat"), false},
        {QStringLiteral("rsJoinTable"), QStringLiteral("rsJoinTable.dat"), false},
        {QStringLiteral("rsJoinTablesUsed"), QStringLiteral("rsJoinTablesUsed.dat"), false},
        {QStringLiteral("rsAlias"), QStringLiteral("rsAlias.dat"), false},
    };
    return files;
}

const QList<MainColumn>& mainColumns()
{
    static const QList<MainColumn> columns = {
        {QStringLiteral("rsWhere"), kPathSize},
        {QStringLiteral("rsGroupBy"), kPathSize},
        {QStringLiteral("rsOrderBy"), kPathSize},
        {QStringLiteral("rsCalcFields"), kPathSize},
        {QStringLiteral("rsJoins"), kPathSize},
        {kQueryValuesColumn, kPathSize},
        {QStringLiteral("ConnectionString"), 2000},
        {QStringLiteral("ConnectionTimeout"), 4},
        {QStringLiteral("CommandTimeout"), 4},
        {QStringLiteral("PassWord"), 255},
        {QStringLiteral("UserId"), 255},
        {QStringLiteral("rsAlias"), kPathSize},
        {QStringLiteral("rsJoinTablesUsed"), kPathSize},
        {QStringLiteral("rsJoinTable"), kPathSize},
    };
    return columns;
}

ado::RecordsetPtr newMainRecord()
{
    auto rs = ado::Recordset::create();
    for (const MainColumn& c : mainColumns())
        rs->fields().append(c.name, ado::adVarChar, c.size, ado::adFldUnspecified);
    rs->open();
    return rs;
}

ado::RecordsetPtr newQueryValues(const QueryValues& values)
{
    checkLength(values.topx, kListSize, QStringLiteral("The TOP value"));
    for (int i = 0; i < kListColumns.size(); ++i)
        for (const QString& entry : values.*kLists[i])
            checkLength(entry, kListSize, QStringLiteral("The entry \"%1\" of %2").arg(entry, kListColumns[i]));

    auto rs = ado::Recordset::create();
    ado::Fields& f = rs->fields();
    for (const QString& name : kListColumns)
        f.append(name, ado::adVarChar, kListSize, ado::adFldUnspecified);
    f.append(QStringLiteral("Distinct"), ado::adSmallInt, 0, ado::adFldUnspecified);
    f.append(QStringLiteral("Topx"), ado::adVarChar, kListSize, ado::adFldUnspecified);
    f.append(QStringLiteral("Percent"), ado::adSmallInt, 0, ado::adFldUnspecified);
    rs->open();

    // The options row comes first: the reader takes it as the first row.
    rs->addNew();
    rs->setValue(QStringLiteral("Topx"), values.topx);
    rs->setValue(QStringLiteral("Percent"), int(values.percent));
    rs->setValue(QStringLiteral("Distinct"), int(values.distinct));
    rs->update();
    QueryValues stored = values;
    stored.unselTables = without(values.unselTables, values.tables);
    for (int i = 0; i < kListColumns.size(); ++i) {
        for (const QString& entry : stored.*kLists[i]) {
            rs->addNew();
            rs->setValue(kListColumns[i], entry);
            rs->update();
        }
    }
    return rs;
}

QString withOrvSuffix(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.endsWith(QStringLiteral(".orv"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".orv");
}

void writeSavedQuery(const SaveRequest& request, ado::Recordset& mainRecord)
{
    const QString mainPath = request.basePath + QStringLiteral(".orv");

    // Which files the query needs, and every value checked before a byte is
    // written.
    struct Side {
        QString column;
        QString target;   // "" when the query has no such file
        ado::RecordsetPtr rs;
    };
    QList<Side> sides;
    for (const SideFile& file : sideFiles()) {
        Side side{file.column, QString(), file.column == kQueryValuesColumn ? request.queryValues
                                                                             : request.recordsets.value(file.column)};
        bool needed = file.always ? side.rs != nullptr : hasRows(side.rs);
        // Before the query fields are known the criteria grid has no columns
        // and no file to be written.
        if (needed && file.column == QStringLiteral("rsWhere"))
            needed = side.rs->fields().count() > 0;
        if (needed)
            side.target = request.basePath + file.suffix;
        checkLength(side.target, kPathSize, QStringLiteral("The path %1").arg(side.target));
        sides.append(side);
    }
    if (sides[4].target.isEmpty())
        throw SaveError(QStringLiteral("The query's values could not be gathered."));

    const ConnectionValues& c = request.connection;
    const SealedConnectionString sealedConnection = sealConnectionStringPasswords(c.connectionString);
    if (sealedConnection.failure)
        throw SaveError(QStringLiteral("The connection string's password could not be protected: %1")
                            .arg(sealedConnection.failure->description));
    QString sealedPassword;
    if (!c.password.isEmpty()) {
        try {
            sealedPassword = shell::DataProtection::seal(c.password);
        } catch (const core::RuntimeError& e) {
            throw SaveError(QStringLiteral("The password could not be protected: %1").arg(e.description()));
        }
    }
    const QString connectTimeout = QString::number(c.connectTimeout);
    const QString commandTimeout = QString::number(c.commandTimeout);
    checkLength(sealedConnection.text, 2000, QStringLiteral("The connection string"));
    checkLength(connectTimeout, 4, QStringLiteral("The connection timeout %1").arg(connectTimeout));
    checkLength(commandTimeout, 4, QStringLiteral("The command timeout %1").arg(commandTimeout));
    checkLength(sealedPassword, 255, QStringLiteral("The protected password"));
    checkLength(c.userName, 255, QStringLiteral("The user name"));

    // A folder standing where a file must go would stop the last step, after
    // other files were replaced: refuse it first.
    QStringList targets = {mainPath};
    for (const Side& side : sides)
        if (!side.target.isEmpty())
            targets.append(side.target);
    for (const QString& target : targets)
        if (QFileInfo(target).isDir())
            throw SaveError(QStringLiteral("%1: a folder of that name is in the way.").arg(target));

    QHash<QString, QString> values;
    for (const Side& side : sides)
        values.insert(side.column, side.target);
    values.insert(QStringLiteral("ConnectionString"), sealedConnection.text);
    values.insert(QStringLiteral("ConnectionTimeout"), connectTimeout);
    values.insert(QStringLiteral("CommandTimeout"), commandTimeout);
    values.insert(QStringLiteral("PassWord"), sealedPassword);
    values.insert(QStringLiteral("UserId"), c.userName);

    deleteAllRows(mainRecord);
    mainRecord.addNew();
    for (const MainColumn& column : mainColumns())
        mainRecord.setValue(column.name, values.value(column.name));
    mainRecord.update();

    // Side files first, the main file last: until the main file is in place
    // the old query reads as it did.
    QList<PendingFile> pending;
    const auto writeTemporary = [&](const ado::Recordset& rs, const QString& target) {
        const PendingFile file{target, temporaryNameFor(target)};
        try {
            rs.save(file.temporary, ado::adPersistADTG);
        } catch (const core::RuntimeError& e) {
            removeTemporaries(pending);
            throw SaveError(QStringLiteral("%1: %2").arg(target, e.description()));
        }
        pending.append(file);
    };
    for (const Side& side : sides)
        if (!side.target.isEmpty())
            writeTemporary(*side.rs, side.target);
    writeTemporary(mainRecord, mainPath);

    for (int i = 0; i < pending.size(); ++i) {
        if (std::rename(QFile::encodeName(pending[i].temporary).constData(),
                        QFile::encodeName(pending[i].target).constData())
            != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            removeTemporaries(pending.mid(i));
            throw SaveError(QStringLiteral("%1: %2").arg(pending[i].target, reason));
        }
    }

    // The side files an earlier version of the query had and this one has not.
    for (const SideFile& file : sideFiles()) {
        const QString old = request.basePath + file.suffix;
        if (values.value(file.column).isEmpty() && QFileInfo(old).isFile())
            QFile::remove(old);
    }
    mainRecord.close();
}

ado::RecordsetPtr openPersisted(const QString& path)
{
    auto rs = ado::Recordset::create();
    rs->open(core::Variant(path));
    return rs;
}

namespace {

bool hasColumns(ado::Recordset& rs, const QStringList& names)
{
    if (rs.fields().count() != names.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        if (rs.field(i).name().compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

bool isMainRecord(ado::Recordset& rs)
{
    QStringList names;
    for (const MainColumn& c : mainColumns())
        names.append(c.name);
    return hasColumns(rs, names) && rs.recordCount() == 1;
}

bool isSideRecordset(const QString& column, ado::Recordset& rs)
{
    if (column == kQueryValuesColumn)
        return hasColumns(rs, kListColumns + QStringList{QStringLiteral("Distinct"), QStringLiteral("Topx"),
                                                         QStringLiteral("Percent")});
    if (column == QStringLiteral("rsWhere")) {
        for (int i = 0; i < rs.fields().count(); ++i)
            if (rs.field(i).type() != ado::adVarChar)
                return false;
        return rs.fields().count() > 0;
    }
    const QStringList fixed = querymodel::modelColumnNames(column);
    return !fixed.isEmpty() && hasColumns(rs, fixed);
}

std::optional<ConnectionValues> readConnectionValues(ado::Recordset& mainRecord)
{
    try {
        const auto text = [&](const QString& name) {
            const core::Variant v = mainRecord.value(name);
            if (!v.hasValue())
                throw core::RuntimeError(94, QStringLiteral("Invalid use of Null"));
            return v.toString();
        };
        const auto whole = [&](const QString& name) {
            bool ok = false;
            const qint64 n = text(name).trimmed().toLongLong(&ok);
            if (!ok)
                throw core::RuntimeError(13, QStringLiteral("Type mismatch"));
            return n;
        };
        ConnectionValues c;
        const OpenedConnectionString opened = unsealConnectionStringPasswords(text(QStringLiteral("ConnectionString")));
        if (!opened.whole)
            return std::nullopt;
        c.connectionString = opened.text;
        c.connectTimeout = whole(QStringLiteral("ConnectionTimeout"));
        c.commandTimeout = whole(QStringLiteral("CommandTimeout"));
        c.userName = text(QStringLiteral("UserId"));
        const QString password = text(QStringLiteral("PassWord"));
        c.password = shell::DataProtection::isSealed(password) ? shell::DataProtection::unseal(password) : password;
        return c;
    } catch (const core::RuntimeError&) {
        return std::nullopt;
    }
}

QueryValues readQueryValues(ado::Recordset& rs)
{
    QueryValues values;
    const auto pass = [&](const QString& column, QStringList& into) {
        try {
            rs.moveFirst();
            while (!rs.eof()) {
                const core::Variant v = rs.value(column);
                if (v.hasValue() && !v.toString().isEmpty())
                    into.append(v.toString());
                rs.moveNext();
            }
        } catch (const core::RuntimeError&) {
        }
    };
    pass(QStringLiteral("Tables"), values.tables);
    pass(QStringLiteral("RemoveTables"), values.removeTables);
    pass(QStringLiteral("Fields"), values.fields);
    pass(QStringLiteral("SelFields"), values.selFields);
    pass(QStringLiteral("UnSelFields"), values.unselFields);
    pass(QStringLiteral("UnSelTables"), values.unselTables);

    const QStringList chosen = without(values.tables, values.unselTables);
    if (!chosen.isEmpty())
        values.tables = chosen;
    values.unselTables = without(values.unselTables, values.tables);
    return values;
}

QStringList savedQueryFiles(const QString& mainPath)
{
    const QString base = mainPath.left(mainPath.size() - 4);
    QStringList files = {mainPath};
    for (const char* suffix : {"rsCalcFields.dat", "rsGroupBy.dat", "rsJoins.dat", "rsOrderBy.dat",
                               "rsQueryValues.dat", "rsWhere.dat", "rsAlias.dat", "rsJoinTable.dat",
                               "rsJoinTablesUsed.dat"})
        files.append(base + QLatin1String(suffix));
    return files;
}

QStringList deleteSavedQueryFiles(const QString& mainPath)
{
    QStringList failures;
    for (const QString& path : savedQueryFiles(mainPath)) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        QFile file(path);
        if (!file.remove())
            failures.append(QStringLiteral("%1: %2").arg(path, info.isDir() ? QStringLiteral("it is a folder")
                                                                            : file.errorString()));
    }
    return failures;
}

} // namespace savedqueries
