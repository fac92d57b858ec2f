// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A screensaver's helper that escapes from its screensaver, as daemons and
// badly written programs do: "NAME WAY PROGRAM ARGS..." leaves its parent's
// process group as WAY says, appends its process id to the file named by
// $ESCAPEES and becomes PROGRAM. WAY is "setsid" (a session of its own),
// "setpgid" (a group of its own) or "double-fork" (the first child ends at
// once, so that the program is orphaned); "-deaf" after it ignores SIGTERM
// too.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string way = argv[1];
    if (way.size() > 5 && way.compare(way.size() - 5, 5, "-deaf") == 0) {
        std::signal(SIGTERM, SIG_IGN);
        way.resize(way.size() - 5);
    }
    if (way == "setsid") {
        // A group leader cannot start a session: the child does.
        if (::getpgrp() == ::getpid() && ::fork() != 0)
            return 0;
        if (::setsid() < 0)
            return 3;
    } else if (way == "setpgid") {
        if (::setpgid(0, 0) != 0)
            return 3;
    } else if (way == "double-fork") {
        const pid_t child = ::fork();
        if (child != 0)
            return child < 0 ? 3 : 0;
    } else {
        return 2;
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
    if (const char* file = std::getenv("ESCAPEES")) {
        const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
        const std::string line = std::to_string(::getpid()) + "\n";
        if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 3;
        ::close(fd);
    }
    ::execvp(argv[2], argv + 2);
    return 127;
}
