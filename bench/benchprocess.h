#pragma once

// Other processes for the benchmarks: starting a program on a display, a
// private X server, and the CPU time another process has used.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tarvelink::Bench {

// Starts argv in a process group of its own on the given display; stderr goes
// to errFd. The child dies with the bench.
inline pid_t Spawn(const std::vector<std::string> &argv, const std::string &display, int errFd,
                   int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(errFd >= 0 ? errFd : devNull, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

inline void Stop(pid_t pid, int signal = SIGKILL) {
    kill(-pid, signal);
    waitpid(pid, nullptr, 0);
}

// User and system CPU seconds of a whole process, all its threads.
inline double ProcessCpu(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    // The name in parentheses may hold spaces; the fields follow its end.
    const char *at = std::strrchr(buffer, ')');
    if (!at)
        return 0;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A private Xvfb that picks a free display number itself.
class XServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                       "-br", "-nolisten", "tcp", "-noreset"},
                      "", -1, fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    ~XServer() {
        // Asked, not killed, so it removes its lock file and socket.
        if (m_pid > 0)
            Stop(m_pid, SIGTERM);
    }
    const std::string &Display() const { return m_display; }
    pid_t Pid() const { return m_pid; }
    double Cpu() const { return m_pid > 0 ? ProcessCpu(m_pid) : 0; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace Tarvelink::Bench
