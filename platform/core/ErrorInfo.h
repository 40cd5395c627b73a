#pragma once

#include <QString>
#include <exception>

namespace core {

// The runtime's error object: what a failing call reports.
struct ErrorInfo {
    qint64 number = 0;
    QString description;
    QString source;
    // What a database driver said besides its text: the five-character
    // SQLSTATE ("42S01") and its own number, "" and 0 where none was given.
    QString sqlState = {};
    qint64 nativeError = 0;

    bool isError() const { return number != 0; }
};

// A failing call raises this; handlers test number() as the runtime's
// handlers test Err.Number.
class RuntimeError : public std::exception {
public:
    RuntimeError(qint64 number, QString description, QString source = {});
    explicit RuntimeError(ErrorInfo info);

    qint64 number() const { return m_info.number; }
    const QString& description() const { return m_info.description; }
    const QString& source() const { return m_info.source; }
    const QString& sqlState() const { return m_info.sqlState; }
    qint64 nativeError() const { return m_info.nativeError; }
    const ErrorInfo& info() const { return m_info; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ErrorInfo m_info;
    QByteArray m_what;
};

// Runtime error numbers of the language itself.
namespace err {
constexpr qint64 InvalidProcedureCall = 5;
constexpr qint64 Overflow = 6;
constexpr qint64 SubscriptOutOfRange = 9;
constexpr qint64 TypeMismatch = 13;
constexpr qint64 ObjectVariableNotSet = 91;
constexpr qint64 InvalidUseOfNull = 94;
constexpr qint64 DuplicateKey = 457;
} // namespace err

// Error 91 as the runtime raises it for an object variable that holds nothing.
RuntimeError objectVariableNotSet();

// Error 6: a number that the type it goes into cannot hold.
RuntimeError overflow(QString source = {});

} // namespace core
