#pragma once
// The main() of every benchmark that drives widgets: a QApplication on the
// offscreen platform (unless the caller chose another, to watch it under a
// display) around one Google Benchmark run.

#include <functional>

namespace bench {

// Runs the benchmarks the command line asks for; beforeExit, when given,
// runs after them while the application still exists, for state that must
// go before the widgets' owner does.
int runQtBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {});

} // namespace bench
