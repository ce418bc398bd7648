// Finding the caller's connection on Windows: the socket a board names in
// DOOR32.SYS, inherited, and re-created for this process, since the inherited
// handle takes reads but not send, getsockopt or getpeername everywhere.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/door/door_platform.h"
#include "platform/door/reach_caller.h"

namespace door {

namespace {

// What a handle that is no socket is.
std::string NotASocket(HANDLE handle) {
  SetLastError(NO_ERROR);
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return "a file";
    case FILE_TYPE_CHAR:
      return "a character device";
    case FILE_TYPE_PIPE:
      return "a pipe";
    default:
      return GetLastError() != NO_ERROR ? "not open" : "not a socket";
  }
}

// A caller who reset the connection before the door started: their hang-up.
bool PeerGone(SOCKET socket) {
  char byte;
  const int got = recv(socket, &byte, 1, MSG_PEEK);
  const int error = WSAGetLastError();
  return got == 0 || (got < 0 && (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAETIMEDOUT));
}

// Empty when the socket is a connected stream (or one whose caller is gone).
std::string NotACaller(SOCKET socket) {
  int type = 0;
  BOOL listening = FALSE;
  int length = sizeof type;
  if (getsockopt(socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) != 0)
    return "a socket that cannot be asked its type";
  if (type == SOCK_DGRAM) return "a datagram socket";
  if (type != SOCK_STREAM) return "a socket that is not a stream";
  length = sizeof listening;
  if (getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening), &length) == 0 && listening)
    return "a listening socket";
  struct sockaddr_storage peer;
  length = sizeof peer;
  if (getpeername(socket, reinterpret_cast<struct sockaddr*>(&peer), &length) != 0 && !PeerGone(socket))
    return "a socket with no peer";
  return "";
}

std::string Peer(SOCKET socket) {
  struct sockaddr_storage peer;
  int length = sizeof peer;
  if (getpeername(socket, reinterpret_cast<struct sockaddr*>(&peer), &length) != 0) return ", the caller gone already";
  char address[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    auto* in = reinterpret_cast<struct sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
    return std::string(" from ") + address + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (peer.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<struct sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &in6->sin6_addr, address, sizeof address);
    return std::string(" from [") + address + "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return " from a local socket";
}

// The inherited socket as one of this process's own, or INVALID_SOCKET.
SOCKET Recreated(SOCKET inherited) {
  WSAPROTOCOL_INFOW info;
  if (WSADuplicateSocketW(inherited, GetCurrentProcessId(), &info) != 0) return INVALID_SOCKET;
  return WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, WSA_FLAG_OVERLAPPED);
}

SOCKET ConnectToPort(int port) {
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) return socket;
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    closesocket(socket);
    WSASetLastError(error);
    return INVALID_SOCKET;
  }
  return socket;
}

std::string SocketError() {
  char text[256] = "";
  const int error = WSAGetLastError();
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error),
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr) == 0)
    return "Windows socket error " + std::to_string(error);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

bool ReachCaller(const Options& options, const DropFile& drop, CallerConnection* caller, std::string* fault,
                 int* status) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    *fault = "cannot start Windows sockets";
    *status = kStatusUnavailable;
    return false;
  }
  if (options.port > 0) {
    const SOCKET socket = ConnectToPort(options.port);
    if (socket == INVALID_SOCKET) {
      *fault = "cannot connect to 127.0.0.1:" + std::to_string(options.port) + ": " + SocketError();
      *status = kStatusUnavailable;
      return false;
    }
    caller->input = caller->output = static_cast<int>(socket);
    caller->telnet = true;
    caller->where = "127.0.0.1:" + std::to_string(options.port);
    return true;
  }
  // A Windows board hands over its caller as a socket; the local and serial
  // comm types, and standard I/O, are not there yet.
  if (drop.format != DropFormat::kDoor32 || drop.commType != 2 || drop.handle < 0) {
    *fault = "the Windows door takes the caller's socket: DOOR32.SYS with comm type 2 and its handle";
    *status = kStatusUsage;
    return false;
  }
  const std::string named = "line 2: the comm handle " + std::to_string(drop.handle) + " is ";
  const SOCKET inherited = static_cast<SOCKET>(drop.handle);
  const SOCKET socket = Recreated(inherited);
  if (socket == INVALID_SOCKET) {
    *fault = named + NotASocket(reinterpret_cast<HANDLE>(inherited)) + ", not the caller's connected socket";
    *status = kStatusUsage;
    return false;
  }
  // Non-blocking from here on, so that asking whether the caller is gone waits for nothing.
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  if (const std::string what = NotACaller(socket); !what.empty()) {
    closesocket(socket);
    *fault = named + what + ", not the caller's connected socket";
    *status = kStatusUsage;
    return false;
  }
  caller->input = caller->output = static_cast<int>(socket);
  caller->telnet = true;
  caller->where = "socket " + std::to_string(drop.handle) + Peer(socket);
  return true;
}

}  // namespace door
