// One running copy per user: a flock()ed lock file, and beside it a socket on which
// the holder hears "raise" requests of later copies.
#include "platform/backend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sys {
namespace {

int g_lockFd = -1;
std::string g_lockPath;
int g_listenFd = -1;
std::string g_socketPath;
pid_t g_listenerPid = 0;  // a forked child must not remove its parent's socket

// A request is read over several pumps: the writer may not have written yet when the
// connection is accepted.
struct Pending {
  int fd;
  std::string received;
};
std::vector<Pending> g_pending;

std::string base_name(const char* class_name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && ::access(runtime, W_OK) == 0)
    return std::string(runtime) + "/" + class_name;
  return std::string("/tmp/") + class_name + "-" + std::to_string(::getuid());
}

bool socket_address(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void close_listener() {
  for (Pending& p : g_pending) ::close(p.fd);
  g_pending.clear();
  if (g_listenFd >= 0) {
    ::close(g_listenFd);
    if (g_listenerPid == ::getpid()) ::unlink(g_socketPath.c_str());
  }
  g_listenFd = -1;
  g_socketPath.clear();
}

void release() {
  close_listener();
  if (g_lockFd >= 0) ::close(g_lockFd);
  g_lockFd = -1;
  g_lockPath.clear();
}

// Without the socket the lock still works; only the raise request is lost.
void open_listener(const std::string& path) {
  sockaddr_un address;
  if (!socket_address(path, &address)) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  ::unlink(path.c_str());  // a socket left by a holder that died; the lock is ours now
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0) {
    ::close(fd);
    return;
  }
  g_listenFd = fd;
  g_socketPath = path;
  g_listenerPid = ::getpid();
}

}  // namespace

bool claim_single_instance(const char* class_name) {
  if (!class_name) return false;
  const std::string base = base_name(class_name);
  const std::string lock_path = base + ".lock";
  if (g_lockFd >= 0 && g_lockPath == lock_path) return true;
  release();

  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No place for a lock: better run twice than not at all.
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lockFd = fd;
  g_lockPath = lock_path;
  open_listener(base + ".sock");
  return true;
}

bool raise_other_instance(const char* class_name) {
  if (!class_name) return false;
  sockaddr_un address;
  if (!socket_address(base_name(class_name) + ".sock", &address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    static const char kRequest[] = "raise\n";
    sent = ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(sizeof kRequest - 1);
  }
  ::close(fd);
  return sent;
}

namespace detail {

void poll_instance_requests() {
  if (g_listenFd < 0) return;
  for (;;) {
    int fd = ::accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    g_pending.push_back({fd, {}});
  }
  bool raise = false;
  for (size_t i = 0; i < g_pending.size();) {
    Pending& p = g_pending[i];
    bool done = false;
    char buffer[64];
    for (;;) {
      ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        p.received.append(buffer, static_cast<size_t>(n));
        if (p.received.size() > 64) done = true;  // not one of ours
        if (p.received.find("raise\n") != std::string::npos) {
          raise = true;
          done = true;
        }
        if (done) break;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      done = true;  // closed or failed
      break;
    }
    if (done) {
      ::close(p.fd);
      g_pending.erase(g_pending.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (raise) {
    trace("raise");
    backend().raise_requested(main_window());
  }
}

}  // namespace detail
}  // namespace sys
