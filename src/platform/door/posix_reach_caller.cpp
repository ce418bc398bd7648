// Finding the caller's connection and checking it is one.
#include "platform/door/reach_caller.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/door/door_platform.h"
namespace door {

namespace {

// A stream socket that was connected and whose caller is gone: a reset (or a
// time-out) before the door started, which getpeername no longer tells from a
// socket never connected. The caller's hang-up, not the board's mistake.
bool PeerGone(int fd) {
  char byte;
  const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && (errno == ECONNRESET || errno == ETIMEDOUT || errno == EPIPE));
}

// What a descriptor is, when it is not a connected stream socket (or one whose
// caller is gone); empty when it is.
std::string NotACaller(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return "not open";
  if (S_ISREG(info.st_mode)) return "a regular file";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (S_ISCHR(info.st_mode)) return isatty(fd) ? "a terminal" : "a character device";
  if (!S_ISSOCK(info.st_mode)) return "not a socket";
  int type = 0, listening = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return "a socket that cannot be asked its type";
  if (type == SOCK_DGRAM) return "a datagram socket";
  if (type != SOCK_STREAM) return "a socket that is not a stream";
  length = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening) return "a listening socket";
  struct sockaddr_storage peer;
  length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &length) != 0 && !PeerGone(fd))
    return "a socket with no peer";
  return "";
}

// The far end of a connected socket, as the log shows it.
std::string Peer(int fd) {
  struct sockaddr_storage peer;
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &length) != 0) return ", the caller gone already";
  char address[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
    return std::string(" from ") + address + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const struct sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &in6->sin6_addr, address, sizeof address);
    return std::string(" from [") + address + "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return " from a local socket";
}

bool IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

int ConnectToPort(int port) {
  // Close-on-exec set apart, as SOCK_CLOEXEC is not everywhere; the door starts no
  // thread that could exec in between.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

bool ReachCaller(const Options& options, const DropFile& drop, CallerConnection* caller, std::string* fault,
                 int* status) {
  if (options.port > 0) {
    caller->input = caller->output = ConnectToPort(options.port);
    if (caller->input < 0) {
      *fault = "cannot connect to 127.0.0.1:" + std::to_string(options.port) + ": " + strerror(errno);
      *status = kStatusUnavailable;
      return false;
    }
    caller->telnet = true;
    caller->where = "127.0.0.1:" + std::to_string(options.port);
    return true;
  }
  // DOOR32.SYS's telnet with a handle: that socket (-1, as ENiGMA½ writes it, is standard I/O).
  if (drop.format == DropFormat::kDoor32 && drop.commType == 2 && drop.handle >= 0) {
    const std::string what = drop.handle > 65535 ? "not open" : NotACaller(static_cast<int>(drop.handle));
    if (!what.empty()) {
      *fault = "line 2: the comm handle " + std::to_string(drop.handle) + " is " + what +
               ", not the caller's connected socket";
      *status = kStatusUsage;
      return false;
    }
    caller->input = caller->output = static_cast<int>(drop.handle);
    caller->telnet = true;
    caller->where = "socket " + std::to_string(drop.handle) + Peer(caller->input);
    return true;
  }
  caller->input = STDIN_FILENO;
  caller->output = STDOUT_FILENO;
  caller->where = "standard input and output";
  // A socket on standard input (inetd, systemd, socat) carries the client's telnet.
  if (IsSocket(STDIN_FILENO)) {
    const std::string what = NotACaller(STDIN_FILENO);
    if (!what.empty()) {
      *fault = "standard input is " + what + ", not a caller's connection";
      *status = kStatusUnavailable;
      return false;
    }
    caller->telnet = true;
    caller->where += ", a socket" + Peer(STDIN_FILENO);
  }
  return true;
}

}  // namespace door
