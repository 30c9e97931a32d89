// Linked into the test programs and the helper programs of the ThreadSanitizer build only.
//
// Qt starts a program (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory until it executes the program. ThreadSanitizer's runtime cannot follow that
// child: GCC 12's loses the parent thread's synchronisation afterwards and reports races that
// are none, clang 14's stops with a failed check when other threads exist. Here such a child is
// started with an ordinary fork instead, which ThreadSanitizer handles; the child runs the same
// function, and the caller gets the same pid and process descriptor.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    int *parentTid = va_arg(rest, int *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);

    const int sharedMemoryChild = CLONE_VM | CLONE_VFORK;
    if ((flags & sharedMemoryChild) != sharedMemoryChild) {
        using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
        static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    }

    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn(arg));
    if (pid < 0 || !(flags & CLONE_PIDFD))
        return pid;
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        const int error = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        errno = error;
        return -1;
    }
    *parentTid = pidfd;
    return pid;
}
