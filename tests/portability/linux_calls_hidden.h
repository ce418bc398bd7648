// Forced in front of every native source by check_hidden_calls.py: the calls and
// flags that Linux has and other POSIX systems (macOS, the BSDs) lack become
// errors, so the programs keep to what POSIX gives. The headers that declare them
// come first, so that only our own uses are caught.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#undef SOCK_CLOEXEC
#undef SOCK_NONBLOCK
#undef MSG_NOSIGNAL
#undef O_TMPFILE
#undef O_PATH
#undef TEMP_FAILURE_RETRY
#pragma GCC poison ppoll pipe2 accept4 dup3 SOCK_CLOEXEC SOCK_NONBLOCK MSG_NOSIGNAL O_TMPFILE O_PATH
#pragma GCC poison signalfd eventfd timerfd_create epoll_create epoll_create1 epoll_wait inotify_init
#pragma GCC poison prctl get_current_dir_name program_invocation_name TEMP_FAILURE_RETRY
