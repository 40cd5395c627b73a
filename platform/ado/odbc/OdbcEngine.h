#pragma once

#include "platform/ado/Engine.h"

namespace ado::odbc {

// The engine behind the "SQL Server" kind: unixODBC with the driver
// registered under the name the connection string gives.
std::unique_ptr<Engine> open(const ConnectParams& params);

// How rows come from the driver: in blocks of bound rows where the driver
// allows it, or one cell at a time, what the engine falls back to otherwise.
// The second is there for tests that read the same through both.
enum class RowFetch { Blocks, Cells };
std::unique_ptr<Engine> open(const ConnectParams& params, RowFetch fetch);

} // namespace ado::odbc
