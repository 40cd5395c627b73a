/*
 * Builds the runtime's exceptions, joining number and description into UTF-8 once, so that what()
 * can return a pointer into stored bytes.
 */
#include "ErrorInfo.h"

namespace core {

RuntimeError::RuntimeError(qint64 number, QString description, QString source)
    : RuntimeError(ErrorInfo{number, std::move(description), std::move(source)})
{
}

// m_info is declared before m_what, so it is already filled when the text is made from it.
RuntimeError::RuntimeError(ErrorInfo info)
    : m_info(std::move(info))
    , m_what((QString::number(m_info.number) + u' ' + m_info.description).toUtf8())
{
}

RuntimeError objectVariableNotSet()
{
    return RuntimeError(err::ObjectVariableNotSet, QStringLiteral("Object variable or With block variable not set"));
}

RuntimeError overflow(QString source)
{
    return RuntimeError(err::Overflow, QStringLiteral("Overflow"), std::move(source));
}

} // namespace core
