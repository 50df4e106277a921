#pragma once
// The states of a routine in the library's scheduler; Stopped and Completed are the finished ones.
namespace game::resources {

enum class CoroutineState { NotStarted = 0, InProgress = 1, Paused = 2, Stopped = 3, Completed = 4 };

inline const char* CoroutineStateName(CoroutineState s) {
  switch (s) {
    case CoroutineState::NotStarted: return "NotStarted";
    case CoroutineState::InProgress: return "InProgress";
    case CoroutineState::Paused: return "Paused";
    case CoroutineState::Stopped: return "Stopped";
    case CoroutineState::Completed: return "Completed";
  }
  return "";
}

inline bool IsFinished(CoroutineState s) { return s == CoroutineState::Stopped || s == CoroutineState::Completed; }

}  // namespace game::resources
