#pragma once

#include "platform/ado/Engine.h"

namespace ado::odbc {

// The engine behind the "SQL Server" kind: unixODBC with the driver
// registered under the name the connection string gives.
std::unique_ptr<Engine> open(const ConnectParams& params);

} // namespace ado::odbc
