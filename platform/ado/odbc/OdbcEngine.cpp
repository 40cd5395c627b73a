#include "OdbcEngine.h"

#include "platform/ado/AdoTypes.h"
#include "platform/core/ErrorInfo.h"

namespace ado::odbc {

std::unique_ptr<Engine> open(const ConnectParams&)
{
    throw core::RuntimeError(3706, QStringLiteral("Provider cannot be found. It may not be properly installed."),
                             QStringLiteral("ADODB.Connection"));
}

} // namespace ado::odbc
