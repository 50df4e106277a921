/*
 * Advances routines and decides when each kind of wait is over. A routine's update loop turns the
 * yielded value into one inner processor, updates it, asks whether it is completed and, if so,
 * drops it and goes back to the routine. Completion is found by polling: the waits raise
 * OnComplete from inside IsCompleted, whereas a routine raises it from SetState.
 */
#include "game/content/resources/coroutine_processor.h"

#include "game/content/resources/coroutine_exceptions.h"
#include "game/core/type_name.h"

namespace game::resources {

bool WaitForSecondsCoroutineProcessor::IsCompleted() {
  if (_currentTimer > 0) return false;
  onComplete_.Invoke(this);
  return true;
}

// The event marks the change from not done to done, judged against the answer remembered from the
// last call or the constructor, so polling a finished operation again raises nothing.
bool AsyncOperationProcessor::IsCompleted() {
  const bool done = _asyncOperation->isDone();
  if (done != _isComplete) {
    _isComplete = done;
    if (done) onComplete_.Invoke(this);
  }
  return _isComplete;
}

bool EngineCustomYieldCoroutineProcessor::IsCompleted() {
  const bool complete = !_customInstruction->keepWaiting();
  if (complete != _isComplete) {
    _isComplete = complete;
    if (complete) onComplete_.Invoke(this);
  }
  return !_customInstruction->keepWaiting();
}

void EnumeratorCoroutineProcessor::SetState(CoroutineState state) {
  if (state == _state) return;
  _state = state;
  onStateChange_.Invoke(state);
  if (IsFinished(state)) onComplete_.Invoke(this);
}

void EnumeratorCoroutineProcessor::Pause() {
  if (IsFinished(_state)) throw CoroutineWrongStateException(_state, CoroutineState::Paused);
  SetState(CoroutineState::Paused);
}

void EnumeratorCoroutineProcessor::Resume() {
  if (IsFinished(_state)) throw CoroutineWrongStateException(_state, CoroutineState::InProgress);
  SetState(CoroutineState::InProgress);
}

void EnumeratorCoroutineProcessor::Update() {
  bool firstPass = true;
  for (;;) {
    // Assigned directly instead of through SetState, so starting raises no OnStateChange.
    if (_state == CoroutineState::NotStarted) _state = CoroutineState::InProgress;
    if (_state != CoroutineState::InProgress) return;
    if (!_innerCoroutineProcessor) {
      if (!_enumerator->MoveNext()) {
        SetState(CoroutineState::Completed);
        return;
      }
      const YieldValue& v = _enumerator->Current();
      switch (v.kind()) {
        case YieldValue::Kind::WaitForSeconds:
          // With a tick of 0.1, a 1 s wait yielded on a later pass starts at 1.1 and stands at 1.0
          // after the Update below; on the first pass it starts at 1.0 and drops to 0.9.
          _innerCoroutineProcessor = std::make_shared<WaitForSecondsCoroutineProcessor>(
              v.seconds() + (firstPass ? 0.0 : double(_timeProvider->deltaTime())), _timeProvider);
          break;
        case YieldValue::Kind::CustomYield:
          _innerCoroutineProcessor = std::make_shared<EngineCustomYieldCoroutineProcessor>(v.wait());
          break;
        case YieldValue::Kind::Enumerator:
          _innerCoroutineProcessor = std::make_shared<EnumeratorCoroutineProcessor>(_timeProvider, v.nested());
          break;
        case YieldValue::Kind::AsyncOperation:
          _innerCoroutineProcessor = std::make_shared<AsyncOperationProcessor>(v.async());
          break;
        case YieldValue::Kind::EngineTimedWait:
          throw EngineYieldInstructionNotSupportedException(v.engineName(),
                                                            TypeFullName<CoroutineSystemWaitForSeconds>());
        case YieldValue::Kind::EngineInstruction:
          throw EngineYieldInstructionNotSupportedException(v.engineName(), "");
        case YieldValue::Kind::Processor:
          throw UsingCoroutineProcessorInYieldingException();
        case YieldValue::Kind::None:
          // No inner processor is left behind, so the next Update calls MoveNext again: a wait of
          // one tick.
          return;
      }
    }
    _innerCoroutineProcessor->Update();
    if (!_innerCoroutineProcessor->IsCompleted()) return;
    _innerCoroutineProcessor.reset();
    firstPass = false;
  }
}

}  // namespace game::resources
