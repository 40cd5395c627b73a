#pragma once

// A child process run one file-system call at a time: it can be killed
// before any call that changes files, or that call made to fail, and then
// the parent looks at what the child left on the disk. A kill between two
// calls that change nothing on the disk leaves what a kill before the next
// call that does leaves, so those are the places worth stopping at.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

class TracedChild {
public:
    // Forks; the child stops before work() runs and then ends with its result.
    explicit TracedChild(const std::function<int()>& work)
    {
        m_pid = fork();
        if (m_pid == 0) {
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
            _exit(work());
        }
        EXPECT_GT(m_pid, 0);
        int status = 0;
        waitpid(m_pid, &status, 0);
        EXPECT_TRUE(WIFSTOPPED(status)) << status;
        ptrace(PTRACE_SETOPTIONS, m_pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    }
    ~TracedChild()
    {
        if (m_running)
            kill();
    }
    TracedChild(const TracedChild&) = delete;
    TracedChild& operator=(const TracedChild&) = delete;

    // Runs the child until it is about to make its next call that changes
    // files, and stops it there; false when it ended first.
    bool next()
    {
        while (resume(0)) {
            if (m_info.op == PTRACE_SYSCALL_INFO_ENTRY && changesFiles()) {
                ++m_calls;
                return true;
            }
        }
        return false;
    }
    // Runs it to just before its n-th call that changes files (from 1);
    // false when it ended first.
    bool stopBefore(int n)
    {
        while (m_calls < n)
            if (!next())
                return false;
        return true;
    }
    // The number of the call it stopped before.
    unsigned long long call() const { return m_info.entry.nr; }
    // How many calls that change files it made or was about to make.
    int calls() const { return m_calls; }

    void kill()
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_running = false;
        m_exit = -SIGKILL;
    }

    // The call it stopped before is not made and answers the error instead.
    // False where the machine's registers are not known to this test.
    static bool canFailCalls()
    {
#if defined(__x86_64__)
        return true;
#else
        return false;
#endif
    }
    void failCall(int error)
    {
#if defined(__x86_64__)
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, m_pid, nullptr, &regs);
        regs.orig_rax = static_cast<unsigned long long>(-1);   // no such call: the kernel skips it
        ptrace(PTRACE_SETREGS, m_pid, nullptr, &regs);
        while (resume(0) && m_info.op != PTRACE_SYSCALL_INFO_EXIT) {
        }
        ptrace(PTRACE_GETREGS, m_pid, nullptr, &regs);
        regs.rax = static_cast<unsigned long long>(-error);
        ptrace(PTRACE_SETREGS, m_pid, nullptr, &regs);
#else
        (void)error;
        ADD_FAILURE() << "calls cannot be made to fail on this machine";
#endif
    }

    // Runs it to its end: the result of work(), or minus the signal that
    // ended it.
    int finish()
    {
        while (resume(0)) {
        }
        return m_exit;
    }

private:
    // Runs to the next stop at a call's entry or exit; false once it ended.
    bool resume(int signal)
    {
        if (!m_running)
            return false;
        for (;;) {
            ptrace(PTRACE_SYSCALL, m_pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
            int status = 0;
            if (waitpid(m_pid, &status, 0) != m_pid || WIFEXITED(status) || WIFSIGNALED(status)) {
                m_running = false;
                m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return false;
            }
            if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                ptrace(PTRACE_GET_SYSCALL_INFO, m_pid, reinterpret_cast<void*>(sizeof m_info), &m_info);
                return true;
            }
            signal = WSTOPSIG(status);   // the child's own signal, passed on
        }
    }

    bool changesFiles() const
    {
        const auto nr = m_info.entry.nr;
        const auto writable = [](unsigned long long flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; };
        switch (nr) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_fsync:
        case SYS_fdatasync:
        case SYS_ftruncate:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_unlinkat:
        case SYS_linkat:
        case SYS_mkdirat:
#if defined(SYS_rename)
        case SYS_rename:
        case SYS_unlink:
        case SYS_link:
        case SYS_mkdir:
        case SYS_rmdir:
        case SYS_creat:
#endif
            return true;
        case SYS_openat:
            return writable(m_info.entry.args[2]);
#if defined(SYS_open)
        case SYS_open:
            return writable(m_info.entry.args[1]);
#endif
        default:
            return false;
        }
    }

    pid_t m_pid = -1;
    bool m_running = true;
    int m_exit = 0;
    int m_calls = 0;
    __ptrace_syscall_info m_info{};
};

inline bool isRename(unsigned long long nr)
{
#if defined(SYS_rename)
    if (nr == SYS_rename)
        return true;
#endif
    return nr == SYS_renameat || nr == SYS_renameat2;
}
