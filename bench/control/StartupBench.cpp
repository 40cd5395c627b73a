// Times whole process starts of the benchmark host: creating the control by
// its ProgID and reading a full property bag, against the same host creating
// nothing. Prints both and their difference (the control's share).
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Spawns the host as a child process for each step and takes the wall time from spawn to exit. The
// children inherit the environment that main sets up, which points them at a temporary directory,
// so main must set it before the first spawn. Registering and writing the bag come first, then
// timed pairs of create and nothing, whose medians are subtracted.
extern char** environ;

namespace {

// Returns milliseconds, or -1 when the host cannot be spawned, is killed by a signal or exits with
// a nonzero code; callers test for a negative value.
double runOnce(const QByteArray& mode, const QByteArray& arg)
{
    const QByteArray host = BENCH_HOST;
    char* argv[] = {const_cast<char*>(host.constData()), const_cast<char*>(mode.constData()),
                    const_cast<char*>(arg.constData()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, host.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "host %s failed\n", mode.constData());
        return -1;
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes its own copy to sort, so the caller's order stays. An even count gives the upper middle
// value: 30 runs pick index 15. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    QTemporaryDir dir;
    qputenv("TESSERA_COMPONENT_REGISTRY", QDir(dir.path()).filePath(QStringLiteral("components.ini")).toLocal8Bit());
    qputenv("TESSERA_SECRET_KEY_FILE", QDir(dir.path()).filePath(QStringLiteral("secret.key")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QByteArray bag = QDir(dir.path()).filePath(QStringLiteral("host.bag")).toLocal8Bit();
    if (runOnce("register", TESSERA_COMPONENT_LIBRARY) < 0 || runOnce("write-bag", bag) < 0)
        return 1;
    runOnce("create", bag);   // warm the file cache
    runOnce("nothing", bag);

    std::vector<double> create, nothing;
    for (int i = 0; i < runs; ++i) {
        // Alternating the two modes lets a slow spell of the machine fall on both.
        create.push_back(runOnce("create", bag));
        nothing.push_back(runOnce("nothing", bag));
        if (create.back() < 0 || nothing.back() < 0)
            return 1;
    }
    const double c = median(create);
    const double n = median(nothing);
    std::printf("host creating the control and reading a full bag: %.1f ms (median of %d)\n", c, runs);
    std::printf("host creating nothing:                            %.1f ms (median of %d)\n", n, runs);
    std::printf("creating the control by ProgID and reading the bag: %.1f ms (limit 50 ms)\n", c - n);
    return 0;
}
