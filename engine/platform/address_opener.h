#pragma once
// Opening a web address in the player's browser. Only http and https addresses are opened; any
// other scheme (file:, javascript:, a bare path, ...) is refused, since addresses come from
// downloaded data.
//
// The desktop version runs `xdg-open <address>` as a child process with an argument vector (no
// shell, so nothing in the address is interpreted); the child is reaped on later calls or by
// WaitForChildren. Threading: main thread.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace eng {

/// An absolute http or https address (scheme in any case) with a host, at most 8 KiB, without
/// spaces, control characters or backslashes.
bool IsWebAddress(std::string_view address);

class AddressOpener {
 public:
  virtual ~AddressOpener() = default;
  /// False (with a warning logged) when refused or when it could not be started.
  virtual bool Open(const std::string& address) = 0;
};

struct XdgOpenSettings {
  /// The program run with the address as its one argument (looked up on PATH).
  std::string program = "xdg-open";
};

class XdgOpenAddressOpener final : public AddressOpener {
 public:
  explicit XdgOpenAddressOpener(XdgOpenSettings settings = {}) : settings_(std::move(settings)) {}
  ~XdgOpenAddressOpener() override;
  bool Open(const std::string& address) override;
  /// Waits for every child started so far; returns how many of those reaped since the last call
  /// exited with status 0.
  int WaitForChildren();

 private:
  void Reap();
  XdgOpenSettings settings_;
  std::vector<pid_t> children_;
  int exitedOk_ = 0;
};

/// A fake that records the addresses it accepted (refusing what the desktop version refuses).
class RecordingAddressOpener final : public AddressOpener {
 public:
  bool Open(const std::string& address) override;
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace eng
