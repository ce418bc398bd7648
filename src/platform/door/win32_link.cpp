// The caller's link on Windows: the caller's socket, non-blocking through one
// event (WSAEventSelect) that its reads, its room and its close all signal.
#include <winsock2.h>

#include "platform/door/link.h"

namespace door {

struct Link::System {
  SOCKET socket = INVALID_SOCKET;
  WSAEVENT event = WSA_INVALID_EVENT;
};

Link::Link(int input, int output, bool telnet)
    : input_(input), output_(output), telnet_(telnet), system_(new System) {
  system_->socket = static_cast<SOCKET>(input_);
  system_->event = WSACreateEvent();
  // Makes the socket non-blocking: a send takes what fits, and FD_WRITE comes
  // once the caller has drained it.
  WSAEventSelect(system_->socket, system_->event, FD_READ | FD_WRITE | FD_CLOSE);
}

Link::~Link() {
  GiveBack();
  WSACloseEvent(system_->event);
}

// A socket has no terminal modes to set.
bool Link::TakeTerminal() { return true; }

// Blocking again, for whatever the board does on the socket after the door.
void Link::GiveBack() {
  if (system_->event == WSA_INVALID_EVENT) return;
  WSAEventSelect(system_->socket, nullptr, 0);
  u_long blocking = 0;
  ioctlsocket(system_->socket, FIONBIO, &blocking);
}

// Input and room are the one event: the live host's system waits on it once.
host::WaitHandle Link::Input() const { return {inputEnded_ ? -1 : reinterpret_cast<intptr_t>(system_->event)}; }
host::WaitHandle Link::Output() const { return {reinterpret_cast<intptr_t>(system_->event)}; }

bool Link::InputWaiting() const {
  u_long waiting = 0;
  return ioctlsocket(system_->socket, FIONREAD, &waiting) != 0 || waiting > 0;
}

long Link::ReadSome(uint8_t* bytes, size_t length) {
  // The event down again; what it stood for is read or sent next.
  WSANETWORKEVENTS events;
  WSAEnumNetworkEvents(system_->socket, system_->event, &events);
  const int got = recv(system_->socket, reinterpret_cast<char*>(bytes), static_cast<int>(length), 0);
  if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  if (got == 0) return kInputEnded;  // the caller's half-close
  return got < 0 ? -1 : got;         // a reset
}

long Link::WriteSome(const char* bytes, size_t length) {
  // With the input ended no read takes the event down: it is taken down before
  // the send, so that the FD_WRITE after a full socket is the next to raise it.
  WSANETWORKEVENTS events;
  if (inputEnded_) WSAEnumNetworkEvents(system_->socket, system_->event, &events);
  const int written = send(system_->socket, bytes, static_cast<int>(length), 0);
  if (written >= 0) return written;
  return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void Link::WaitForRoom(int milliseconds) {
  WSANETWORKEVENTS events;
  if (WaitForSingleObject(system_->event, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0)
    WSAEnumNetworkEvents(system_->socket, system_->event, &events);
}

// Only a telnet client tells a socket's size.
bool Link::TerminalSize(int*, int*) const { return false; }

}  // namespace door
