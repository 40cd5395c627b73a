#include "savedqueries/SavedQueryFiles.h"

#include "control/ConnectionStringSeal.h"
#include "platform/core/ErrorInfo.h"
#include "platform/shell/DataProtection.h"
#include "querymodel/QueryModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace savedqueries {

namespace {

// Serves both as the limit checked before a save and as the size of the path columns, so a path
// that passes the check fits its column.
constexpr qint64 kPathSize = 2000;
constexpr qint64 kListSize = 255;

const QString kQueryValuesSuffix = QStringLiteral("rsQueryValues.dat");

// Runs in step with kLists: the same index gives a column here and the member with its entries
// there. newQueryValues() walks both by index, so a list added or moved in one needs the same
// change in the other, or entries land in the wrong column.
const QStringList kListColumns = {QStringLiteral("Tables"),    QStringLiteral("UnselTables"),
                                  QStringLiteral("RemoveTables"), QStringLiteral("Fields"),
                                  QStringLiteral("SelFields"), QStringLiteral("UnselFields")};

// The options' columns, after the lists' in the values recordset.
struct OptionColumn {
    QString name;
    ado::DataType type;
    qint64 size;
};
const OptionColumn kOptionColumns[] = {{QStringLiteral("Distinct"), ado::adSmallInt, 0},
                                       {QStringLiteral("Topx"), ado::adVarChar, kListSize},
                                       {QStringLiteral("Percent"), ado::adSmallInt, 0}};

QStringList QueryValues::*const kLists[] = {&QueryValues::tables,      &QueryValues::unselTables,
                                            &QueryValues::removeTables, &QueryValues::fields,
                                            &QueryValues::selFields,   &QueryValues::unselFields};

QString tooLong(const QString& what, qint64 size)
{
    return QStringLiteral("%1 is longer than its %2 characters.").arg(what).arg(size);
}

// A value exactly at the limit passes: 255 characters fit a size of 255, and 256 throw. QString
// counts UTF-16 units, so a character outside the basic plane counts as two.
void checkLength(const QString& value, qint64 size, const QString& what)
{
    if (value.size() > size)
        throw SaveError(tooLong(what, size));
}

// Null, closed and empty recordsets, and those whose state or count cannot be read, all give
// false, so an optional side file is left out instead of the save failing.
bool hasRows(const ado::RecordsetPtr& rs)
{
    try {
        return rs && rs->state() == ado::adStateOpen && rs->recordCount() > 0;
    } catch (const core::RuntimeError&) {
        return false;
    }
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// How long a save, open or delete waits for a save of this program that is
// writing in the same folder, in another window or process.
constexpr auto kLockWait = std::chrono::seconds(5);
// Temporaries of the kind earlier versions wrote are theirs only once they
// are this old: an earlier version saving in the folder takes no lock.
constexpr auto kEarlierLeftoverAge = std::chrono::minutes(5);

// The query's folder, locked for one save, open or delete. The lock goes
// with the process, so a save that was killed holds none: whatever working
// files stand in the folder while the lock is held are what an interrupted
// save left. Without locks in the folder's file system nothing waits.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                m_busy = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another save is still writing here.
    bool busy() const { return m_busy; }
    // The folder's entries on the disk; the system's error, or 0.
    int flush() const { return m_fd >= 0 && ::fsync(m_fd) != 0 ? errno : 0; }

private:
    int m_fd;
    bool m_busy = false;
};

// A file or link under that name; a folder there is none of ours.
bool standsThere(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

// The names of one query's files, by their place in the save: 0 the main
// file, 1 to 9 the side files in the order of sideFiles(). A save writes
// file i as ".<base>~n<i>~", keeps the file it replaces or drops as
// ".<base>~o<i>~" until it is complete, and names its journal
// ".<base>~j~". Hidden, and no longer than the longest final name
// (base & "rsJoinTablesUsed.dat"), also with the data layer's ".<8 hex>.part"
// around a new one: whenever the final names fit, so do the working names.
class QueryFileNames {
public:
    static constexpr int kCount = 10;

    explicit QueryFileNames(const QString& basePath)
    {
        const QFileInfo info(basePath);
        m_folder = info.absolutePath();
        m_base = info.fileName();
        m_basePath = basePath;
        const QString base = QRegularExpression::escape(m_base);
        m_working.setPattern(QStringLiteral(R"(^\.(?:%1~[no]\d~|%1~j~|\.%1~n\d~\.[0-9a-f]{8}\.part)$)").arg(base));
        QStringList endings;
        for (int i = 0; i < kCount; ++i)
            endings << QRegularExpression::escape(ending(i));
        m_earlier.setPattern(
            QStringLiteral(R"(^\.(?:%1(?:%2)\.[0-9a-f]{8}\.tmp|\.%1(?:%2)\.[0-9a-f]{8}\.tmp\.[0-9a-f]{8}\.part)$)")
                .arg(base, endings.join(QLatin1Char('|'))));
    }
    const QString& folder() const { return m_folder; }
    const QString& base() const { return m_base; }

    static QString ending(int i) { return i == 0 ? QStringLiteral(".orv") : sideFiles()[i - 1].suffix; }
    QString target(int i) const { return m_basePath + ending(i); }
    QString fresh(int i) const { return working(QStringLiteral("~n%1~").arg(i)); }
    QString kept(int i) const { return working(QStringLiteral("~o%1~").arg(i)); }
    QString journal() const { return working(QStringLiteral("~j~")); }

    // Every name a save of this query may leave behind: its working files
    // and the data layer's temporaries of the new ones.
    bool isWorkingName(const QString& name) const { return m_working.match(name).hasMatch(); }
    // The temporaries of earlier versions: ".<final name>.<8 hex>.tmp" and
    // the data layer's temporary of that.
    bool isEarlierTemporary(const QString& name) const { return m_earlier.match(name).hasMatch(); }

private:
    QString working(const QString& tag) const { return m_folder + QStringLiteral("/.") + m_base + tag; }

    QString m_folder, m_base, m_basePath;
    QRegularExpression m_working, m_earlier;
};

// The journal names, one a line, the endings of the files the save makes
// where none stood, which undoing it removes. Written whole and flushed
// before the first rename; a line cut short by a crash names nothing, and
// nothing was renamed then.
QList<int> readJournal(const QueryFileNames& names)
{
    QFile f(names.journal());
    QList<int> created;
    if (!f.open(QIODevice::ReadOnly))
        return created;
    const QList<QByteArray> lines = f.read(4096).split('\n');
    for (qsizetype l = 0; l + 1 < lines.size(); ++l)
        for (int i = 0; i < QueryFileNames::kCount; ++i)
            if (QString::fromUtf8(lines[l]) == QueryFileNames::ending(i))
                created.append(i);
    return created;
}

int writeJournal(const QueryFileNames& names, const QList<int>& created)
{
    QByteArray text;
    for (int i : created)
        text += QueryFileNames::ending(i).toUtf8() + '\n';
    const QByteArray path = QFile::encodeName(names.journal());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    errno = 0;
    if (::write(fd, text.constData(), size_t(text.size())) != text.size())
        error = errno ? errno : EIO;   // a short write sets none
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.constData());
    return error;
}

// Undoes a save that did not complete: every kept file back under its name,
// every file the save made removed, its journal last. The system's error, or
// 0; the journal stays when the files could not be put back, so that the
// next try does it again.
int undoSave(const QueryFileNames& names, const FolderLock& lock)
{
    const QList<int> created = readJournal(names);
    int error = 0;
    for (int i = 0; i < QueryFileNames::kCount; ++i) {
        if (standsThere(names.kept(i))) {
            if (const int e = renameFile(names.kept(i), names.target(i)))
                error = e;
        } else if (created.contains(i) && !standsThere(names.fresh(i))) {
            QFile::remove(names.target(i));
        }
        QFile::remove(names.fresh(i));
    }
    if (error == 0)
        error = lock.flush();
    if (error == 0 && ::unlink(QFile::encodeName(names.journal()).constData()) != 0 && errno != ENOENT)
        error = errno;
    lock.flush();
    return error;
}

// What an interrupted save of the query left: undone, and its working files
// removed. Only with the folder's lock held. The system's error of an undo
// that failed, or 0.
int recoverLocked(const QueryFileNames& names, const FolderLock& lock)
{
    if (standsThere(names.journal()))
        if (const int error = undoSave(names, lock))
            return error;
    const QDateTime earlierBefore =
        QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(kEarlierLeftoverAge).count());
    const QFileInfoList entries =
        QDir(names.folder()).entryInfoList({QStringLiteral(".*")},
                                           QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (names.isWorkingName(name)
            || (names.isEarlierTemporary(name) && entry.lastModified().toUTC() < earlierBefore))
            QFile::remove(entry.filePath());
    }
    return 0;
}

void deleteAllRows(ado::Recordset& rs)
{
    // Goes back to the first row each time, as a deleted row cannot be deleted again. The loop
    // ends because the count falls with each deletion.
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

// The position of the values entry matters: writeSavedQuery() finds it at index 4, so an entry
// inserted before it means changing that index. Its column, rsOrvQueryValues, also differs from
// its file ending, rsQueryValues.dat.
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

// Nine columns hold side-file paths and five hold connection values. writeSavedQuery() fills the
// row by these names, so a column added here needs a matching entry in its values hash.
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
    // All columns are text, the two timeouts included, which is why readConnectionValues() has to
    // parse those back into numbers.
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
    for (const OptionColumn& c : kOptionColumns)
        f.append(c.name, c.type, c.size, ado::adFldUnspecified);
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
    // An empty name stays empty, so it does not become a file called ".orv". "Sales.ORV" is kept
    // as typed.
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

    const QueryFileNames names(request.basePath);
    const FolderLock lock(names.folder());
    if (lock.busy())
        throw SaveError(QStringLiteral("%1: another save is still writing in its folder.").arg(mainPath));
    if (const int error = recoverLocked(names, lock))
        throw SaveError(QStringLiteral("%1: an interrupted save of the query could not be undone: %2")
                            .arg(mainPath, systemReason(error)));

    // A folder standing where a file must go would stop a rename part way:
    // refuse it first.
    QList<std::pair<int, const ado::Recordset*>> writes;   // the file's place, what it holds
    for (int i = 0; i < sides.size(); ++i)
        if (!sides[i].target.isEmpty())
            writes.append({i + 1, sides[i].rs.get()});
    writes.append({0, &mainRecord});
    for (const auto& [i, rs] : writes)
        if (QFileInfo(names.target(i)).isDir())
            throw SaveError(QStringLiteral("%1: a folder of that name is in the way.").arg(names.target(i)));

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

    // Every new file whole on the disk under its working name; the old files
    // untouched so far.
    const auto removeFresh = [&] {
        for (const auto& [i, rs] : writes)
            QFile::remove(names.fresh(i));
    };
    for (const auto& [i, rs] : writes) {
        try {
            rs->save(names.fresh(i), ado::adPersistADTG);
        } catch (const core::RuntimeError& e) {
            removeFresh();
            throw SaveError(QStringLiteral("%1: %2").arg(names.target(i), e.description()));
        }
    }

    // The journal, on the disk before the first rename, lets the next save,
    // open or delete of this name undo whatever part of the renames below
    // happened, so that the query reads as the old one or as the new one.
    QList<int> created, dropped;
    for (const auto& [i, rs] : writes)
        if (!standsThere(names.target(i)))
            created.append(i);
    for (int i = 1; i < QueryFileNames::kCount; ++i)
        if (sides[i - 1].target.isEmpty() && QFileInfo(names.target(i)).isFile())
            dropped.append(i);
    // One flush of the folder puts the new files' names and the journal's on
    // the disk together.
    int error = writeJournal(names, created);
    if (error == 0)
        error = lock.flush();
    if (error != 0) {
        ::unlink(QFile::encodeName(names.journal()).constData());
        removeFresh();
        throw SaveError(QStringLiteral("%1: %2").arg(mainPath, systemReason(error)));
    }

    // Each old file steps aside under its kept name and the new one takes its
    // name, the side files before the main file; the side files this query
    // no longer has step aside too.
    const auto move = [&](const QString& from, const QString& to, int i) {
        if (const int e = renameFile(from, to)) {
            undoSave(names, lock);
            throw SaveError(QStringLiteral("%1: %2").arg(names.target(i), systemReason(e)));
        }
    };
    for (const auto& [i, rs] : writes) {
        if (!created.contains(i))
            move(names.target(i), names.kept(i), i);
        move(names.fresh(i), names.target(i), i);
    }
    for (int i : dropped)
        move(names.target(i), names.kept(i), i);

    // The save is complete once its journal is gone; the kept files go after.
    error = lock.flush();
    if (error == 0 && ::unlink(QFile::encodeName(names.journal()).constData()) != 0)
        error = errno;
    if (error != 0) {
        undoSave(names, lock);
        throw SaveError(QStringLiteral("%1: %2").arg(mainPath, systemReason(error)));
    }
    lock.flush();
    for (int i = 0; i < QueryFileNames::kCount; ++i)
        QFile::remove(names.kept(i));
    mainRecord.close();
}

void recoverSavedQuery(const QString& mainPath)
{
    const QueryFileNames names(mainPath.left(mainPath.size() - 4));
    const FolderLock lock(names.folder());
    if (!lock.busy())
        recoverLocked(names, lock);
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
    if (column == kQueryValuesColumn) {
        QStringList names = kListColumns;
        for (const OptionColumn& c : kOptionColumns)
            names.append(c.name);
        return hasColumns(rs, names);
    }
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
        // Null counts as a missing value and throws, while an empty string is a valid one, so an
        // empty user name can be read. The throw ends in the catch below and makes the whole
        // result empty.
        const auto text = [&](const QString& name) {
            const core::Variant v = mainRecord.value(name);
            if (!v.hasValue())
                throw core::RuntimeError(94, QStringLiteral("Invalid use of Null"));
            return v.toString();
        };
        // Surrounding blanks are dropped: " 30 " gives 30, but "30s" or an empty text throws, and
        // no connection values are returned.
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
        // A password that isSealed() does not recognise is taken as it stands. An error from
        // unseal() discards the other values as well.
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
    // The path has to end in the four characters of ".orv", which are cut off here: Sales.orv
    // leads to SalesrsWhere.dat. The names do not depend on the main record, so they can be listed
    // even when that file is unreadable.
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
    const QueryFileNames names(mainPath.left(mainPath.size() - 4));
    const FolderLock lock(names.folder());
    if (!lock.busy())
        recoverLocked(names, lock);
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
