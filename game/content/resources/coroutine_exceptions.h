#pragma once
// The errors of the library's routine scheduler. Each message text is a constant of its class.
#include <stdexcept>
#include <string>

#include "game/content/resources/coroutine_state.h"
#include "game/content/resources/enumerator.h"

namespace game::resources {

/// The same enumerator object was started while it is still in the scheduler's list.
class DuplicateEnumeratorException : public std::runtime_error {
 public:
  static constexpr const char* ExceptionMsg = "Can't add same enumerator twice";
  explicit DuplicateEnumeratorException(EnumeratorPtr enumerator)
      : std::runtime_error(ExceptionMsg), Enumerator(std::move(enumerator)) {}
  EnumeratorPtr Enumerator;
};

/// Pause or Resume of a finished routine.
class CoroutineWrongStateException : public std::runtime_error {
 public:
  static constexpr const char* ErrorMessage = "Can't change coroutine state from ";
  CoroutineWrongStateException(CoroutineState from, CoroutineState to)
      : std::runtime_error(std::string(ErrorMessage) + CoroutineStateName(from) + " to " + CoroutineStateName(to)) {}
};

/// A routine yielded one of the engine's own waits.
class EngineYieldInstructionNotSupportedException : public std::runtime_error {
 public:
  static constexpr const char* ExceptionMsg = "Coroutine manager doesn't support: {0}. Use Crow analogue {1}";
  /// `instruction`: full class name of the refused wait; `replacement`: the library's own (or "").
  EngineYieldInstructionNotSupportedException(std::string instruction, const std::string& replacement)
      : std::runtime_error(Format(instruction, replacement)), Instruction(std::move(instruction)) {}
  std::string Instruction;

 private:
  static std::string Format(const std::string& a, const std::string& b) {
    std::string m = ExceptionMsg;
    m.replace(m.find("{0}"), 3, a);
    m.replace(m.find("{1}"), 3, b);
    return m;
  }
};

/// A routine yielded a processor.
class UsingCoroutineProcessorInYieldingException : public std::runtime_error {
 public:
  static constexpr const char* ExceptionMsg =
      "You are not allow use IProcessor in yieldinig. Looks like you don't understand what you doing";
  UsingCoroutineProcessorInYieldingException() : std::runtime_error(ExceptionMsg) {}
};

}  // namespace game::resources
