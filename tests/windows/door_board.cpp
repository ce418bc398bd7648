// A Windows board's side of a socket door call, for the wine tests: a caller
// accepted on 127.0.0.1, the socket made inheritable, its handle written into
// DOOR32.SYS, the door started with the handles inherited, its status reported.
//
// usage: door_board.exe [--small-buffers | --after-hang-up] TEMPLATE DROPFILE DOOR [ARGUMENT...]
// TEMPLATE is the drop file's text with HANDLE where the socket's number goes;
// --small-buffers gives the caller's socket a send buffer of 2 KiB, so that a
// slow caller holds the door back soon; --after-hang-up starts the door only
// once the caller has closed or reset the connection.
// Prints "port N" once it listens and "status N" once the door has ended.
#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t slashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, L'\\');
  return quoted + L"\"";
}

int Fail(const char* what) {
  fprintf(stderr, "door_board: %s (error %lu, socket error %d)\n", what, GetLastError(), WSAGetLastError());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool small = argc > 1 && strcmp(argv[1], "--small-buffers") == 0;
  const bool afterHangUp = argc > 1 && strcmp(argv[1], "--after-hang-up") == 0;
  if (small || afterHangUp) {
    --argc;
    ++argv;
  }
  if (argc < 4) return Fail("usage: door_board.exe TEMPLATE DROPFILE DOOR [ARGUMENT...]");
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail("WSAStartup");
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return Fail("cannot listen");
  printf("port %d\n", ntohs(address.sin_port));
  fflush(stdout);
  const SOCKET caller = accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) return Fail("accept");
  closesocket(listener);
  const int size = 2048;
  if (small && setsockopt(caller, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size) != 0)
    return Fail("SO_SNDBUF");
  char byte;
  if (afterHangUp)
    while (recv(caller, &byte, 1, MSG_PEEK) > 0) Sleep(10);
  if (!SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return Fail("SetHandleInformation");

  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string drop = text.str();
  const size_t at = drop.find("HANDLE");
  if (at != std::string::npos) drop.replace(at, 6, std::to_string(static_cast<unsigned long long>(caller)));
  std::ofstream(argv[2], std::ios::binary) << drop;

  std::wstring command = Quoted(Wide(argv[3]));
  for (int i = 4; i < argc; ++i) command += L" " + Quoted(Wide(argv[i]));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return Fail("CreateProcessW");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  printf("status %lu\n", status);
  fflush(stdout);
  closesocket(caller);
  return 0;
}
