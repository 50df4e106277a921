/*
 * Advances a list of routines, one Update per live entry on each tick of the time provider. The
 * start methods check their input, wrap the enumerator in a processor and insert an entry;
 * HandleFrameUpdate later steps it through UpdateEntry, which also routes exceptions. Stopping
 * only acts on the processor, and HandleFrameUpdate alone erases entries, so routines may start or
 * stop others during the walk. A time provider must be set before a routine is started.
 */
#include "game/content/resources/coroutine_manager.h"

#include <algorithm>

#include "game/content/resources/coroutine_exceptions.h"
#include "game/content/resources/platform_errors.h"

namespace game::resources {

namespace {
// Built from the manager's address, so Remove can name the subscription made by Add without a
// stored token.
eng::HandlerKey TickKey(const CoroutineManager* m) { return eng::HandlerKey::Of(0x7e1c, m); }
}  // namespace

// The subscribed lambda captures this, so it has to be removed before the manager goes away.
CoroutineManager::~CoroutineManager() { SetTimeProvider(nullptr); }

void CoroutineManager::SetTimeProvider(ITimeProvider* provider) {
  // Must be read before providerLife_ is reset below. A provider that is not an engine object has
  // no life record and counts as still existing, so it must outlive its subscription.
  const bool oldGone = providerLife_ && !providerLife_->alive;
  if (_timeProvider && !oldGone) _timeProvider->OnUpdate().Remove(TickKey(this));
  _timeProvider = provider;
  providerLife_.reset();
  if (auto* object = dynamic_cast<const eng::Object*>(provider)) providerLife_ = object->life();
  if (_timeProvider) _timeProvider->OnUpdate().Add(TickKey(this), [this] { HandleFrameUpdate(); });
}

void CoroutineManager::CheckStart(const WeakObject& target) const {
  if (!_timeProvider) throw NullReferenceException("TimeProvider");
  if (target.empty()) throw NullReferenceException("parameter 'target'");
}

std::shared_ptr<EnumeratorCoroutineProcessor> CoroutineManager::MakeProcessor(const EnumeratorPtr& enumerator) {
  if (!enumerator) throw NullReferenceException("parameter 'enumerator'");
  // Enumerators are compared by pointer, and a finished entry still counts until a tick has erased
  // it.
  for (const Entry& e : _coroutines)
    if (e.Enumerator == enumerator) throw DuplicateEnumeratorException(enumerator);
  return std::make_shared<EnumeratorCoroutineProcessor>(_timeProvider, enumerator);
}

std::shared_ptr<ICoroutineProcessorPausable> CoroutineManager::StartCoroutine(const WeakObject& target,
                                                                              EnumeratorPtr enumerator,
                                                                              CoroutineErrorHandler handlerError,
                                                                              bool putFirst) {
  CheckStart(target);
  auto processor = MakeProcessor(enumerator);
  // The processor has to be made before this line, which moves the enumerator away.
  Entry entry{target, target.isEngineObject(), std::move(handlerError), std::move(enumerator), processor};
  // During a tick, an entry put first lies behind the walk and waits for the next tick, whereas an
  // appended one is still reached in the current pass.
  if (putFirst) _coroutines.push_front(std::move(entry));
  else _coroutines.push_back(std::move(entry));
  return processor;
}

std::shared_ptr<ICoroutineProcessorPausable> CoroutineManager::StartCoroutineBefore(
    const WeakObject& target, EnumeratorPtr enumerator, const std::shared_ptr<ICoroutineProcessor>& before,
    CoroutineErrorHandler handlerError) {
  CheckStart(target);
  auto processor = MakeProcessor(enumerator);
  // A null `before` matches no entry and so ends in the same ArgumentException.
  auto it = std::find_if(_coroutines.begin(), _coroutines.end(), [&](const Entry& e) {
    return before && static_cast<const ICoroutineProcessor*>(e.CoroutineProcessor.get()) == before.get();
  });
  if (it == _coroutines.end()) throw ArgumentException("There's no such element in coroutines list", "before");
  _coroutines.insert(it, Entry{target, target.isEngineObject(), std::move(handlerError), std::move(enumerator),
                               processor});
  return processor;
}

std::shared_ptr<ICoroutineProcessorPausable> CoroutineManager::CreateProcessor(EnumeratorPtr enumerator) {
  // The processor is not put in the list, so ticks do not advance it; the caller has to drive it,
  // for example through StartProcessorImmediate.
  return MakeProcessor(enumerator);
}

void CoroutineManager::StartProcessorImmediate(const WeakObject& target,
                                               const std::shared_ptr<ICoroutineProcessor>& processor,
                                               CoroutineErrorHandler handlerError) {
  try {
    if (!processor) throw NullReferenceException("parameter 'processor'");
    // Completion is tested before the limit, so a processor that finishes on update number 100000
    // still succeeds.
    for (int i = 0; !processor->IsCompleted(); ++i) {
      if (i == kMaxImmediateUpdates)
        throw InvalidOperationException("The processor does not complete without later ticks");
      processor->Update();
    }
  } catch (...) {
    // The null check and the update limit throw inside the try as well, so a given handler
    // receives those errors too and the call returns normally.
    if (!handlerError) throw;
    handlerError(target, std::current_exception());
  }
}

void CoroutineManager::StopAllCoroutinesForTarget(const WeakObject& target) {
  if (target.empty()) throw NullReferenceException("Object reference not set to an instance of an object.");
  // Entries are not erased here, since a routine may call this during the walk and erasing could
  // invalidate the iterator HandleFrameUpdate holds.
  for (Entry& e : _coroutines)
    if (e._targetReference == target) e.CoroutineProcessor->Stop();
}

void CoroutineManager::StopAllCoroutines() {
  for (Entry& e : _coroutines) e.CoroutineProcessor->Stop();
}

void CoroutineManager::Dispose() {
  SetTimeProvider(nullptr);
  onError_.Clear();
  StopAllCoroutines();
}

void CoroutineManager::UpdateEntry(Entry& entry) {
  try {
    entry.CoroutineProcessor->Update();
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    // State and exception are set before any handler runs, so a handler that looks at the
    // processor sees the final outcome.
    entry.CoroutineProcessor->SetState(CoroutineState::Stopped);
    entry.CoroutineProcessor->SetException(error);
    const WeakObject target = entry._targetReference.alive() ? entry._targetReference : WeakObject();
    if (entry.HandlerError) {
      CoroutineErrorHandler handler = entry.HandlerError;
      handler(target, error);
    } else if (!onError_.empty()) {
      onError_.Invoke(target, error);
    } else {
      // The stopped entry stays in the list here; the first check of the next tick's walk erases
      // it.
      throw;
    }
  }
}

void CoroutineManager::HandleFrameUpdate() {
  for (auto it = _coroutines.begin(); it != _coroutines.end();) {
    // Catches routines that were stopped since their last step, so they are not updated again.
    if (it->CoroutineProcessor->IsCompleted()) {
      it = _coroutines.erase(it);
      continue;
    }
    if (it->IsAlive()) UpdateEntry(*it);
    else it->CoroutineProcessor->Stop();
    // The next position is taken only after the update, so entries the routine has just inserted
    // behind itself are included.
    if (it->CoroutineProcessor->IsCompleted()) it = _coroutines.erase(it);
    else ++it;
  }
}

}  // namespace game::resources
