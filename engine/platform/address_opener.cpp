/*
 * Checks an address and hands it to a child process without waiting for it. Each Open first
 * collects the children that have finished, so they do not pile up as zombies, and adds the
 * successful ones to a count that WaitForChildren later returns and resets. The recording version
 * shares the same check but starts nothing.
 */
#include "engine/platform/address_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

extern char** environ;

namespace eng {

bool IsWebAddress(std::string_view a) {
  if (a.size() > 8192) return false;
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (a.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = a[i];
      // Folds ASCII letters by hand, independent of the locale; the prefix must be given in lower
      // case.
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  std::size_t rest;
  if (startsWithNoCase("https://"))
    rest = 8;
  else if (startsWithNoCase("http://"))
    rest = 7;
  else
    return false;
  // The loop variable is unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count
  // as control characters.
  for (unsigned char c : a)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  // A host: at least one character before the path, query or fragment.
  return rest < a.size() && a[rest] != '/' && a[rest] != '?' && a[rest] != '#';
}

XdgOpenAddressOpener::~XdgOpenAddressOpener() { Reap(); }

void XdgOpenAddressOpener::Reap() {
  std::vector<pid_t> left;
  for (pid_t pid : children_) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // Zero means still running, so the child is kept; any other result drops it from the list.
    if (r == 0)
      left.push_back(pid);
    else if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      ++exitedOk_;
  }
  children_ = std::move(left);
}

int XdgOpenAddressOpener::WaitForChildren() {
  // Starts from the children Reap has already collected: one earlier success plus one success and
  // one failure here gives 2.
  int ok = exitedOk_;
  exitedOk_ = 0;
  for (pid_t pid : children_) {
    int status = 0;
    pid_t r;
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) ++ok;
  }
  children_.clear();
  return ok;
}

bool XdgOpenAddressOpener::Open(const std::string& address) {
  Reap();
  if (!IsWebAddress(address)) {
    Log::Warning("OpenURL refused: not an http or https address");
    return false;
  }
  // argv needs writable strings, hence the local copies.
  std::string program = settings_.program;
  std::string arg = address;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns its error code instead of setting errno, so strerror gets rc.
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("OpenURL: could not start " + program + ": " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

bool RecordingAddressOpener::Open(const std::string& address) {
  if (!IsWebAddress(address)) {
    Log::Warning("OpenURL refused: not an http or https address");
    return false;
  }
  opened_.push_back(address);
  return true;
}

}  // namespace eng
