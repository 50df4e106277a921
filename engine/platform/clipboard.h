#pragma once
// The system clipboard (text) and quitting the application. Main thread only.
//
// SystemClipboard uses the desktop's clipboard through SDL while SDL's video subsystem is up (the
// window exists); before that, and in headless runs, it keeps the text itself so copy and paste
// still work within the run.
#include <string>

namespace eng {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() = 0;
};

class SystemClipboard final : public Clipboard {
 public:
  void SetText(const std::string& text) override;
  std::string GetText() override;

 private:
  std::string own_;
};

/// A fake clipboard.
class MemoryClipboard final : public Clipboard {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  std::string GetText() override { return text_; }

 private:
  std::string text_;
};

class Quitter {
 public:
  virtual ~Quitter() = default;
  virtual void Quit() = 0;
};

/// Quits the current world (OnApplicationQuit everywhere, then the real-time loop ends).
class WorldQuitter final : public Quitter {
 public:
  void Quit() override;
};

/// A fake that counts.
class RecordingQuitter final : public Quitter {
 public:
  void Quit() override { ++count_; }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace eng
