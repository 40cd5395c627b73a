/*
 * Fills in the platform variable before QApplication reads it, then brackets the benchmark run so
 * that beforeExit comes ahead of the application's destruction at return.
 */
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace bench {

int runQtBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace bench
