#pragma once
// `BaseRequest`: the long-lived object behind one command of the game-server protocol. `Protocol`
// makes one per command and keeps it for the whole run; game code calls `Request` or subscribes to
// `onGetResponce` and `onGetFailResponce`:
//
//   auto& opening = protocol.initiateChestOpeningRequest();
//   opening.onGetResponce().Remove(this, &Chests::OnOpeningStarted);   // persistent subscriber
//   opening.onGetResponce().Add(this, &Chests::OnOpeningStarted);
//   opening.Request(std::make_shared<Protocol::IdProxy>(slotId),
//                   {eng::HandlerKey::Of("chest-widget"), [](auto chest) { ... }},   // one-shot
//                   {this, &ChestWidget::OnOpeningFailed});                           // one-shot
//
// Answers are not matched to requests: the first answer on the command ends every outstanding request
// of this object. It cancels every pending timeout, reaches the persistent subscribers and every
// one-shot response callback given since the previous answer (or timeout), in subscription order, and
// drops all those one-shot callbacks. A timeout likewise reaches the persistent failure subscribers
// and every one-shot failure callback, and drops every one-shot callback. A server event is an object
// of the same class without a send action: only its response side is used.
//
// Callbacks are eng::Callback values with identity (object + member function, or an explicit key).
// A one-shot callback is subscribed with remove-then-add, so a callback given twice is subscribed once,
// and one equal to a persistent subscriber takes that subscriber's place until it is dropped.
//
// One at a time: while an answer is awaited, an object with `onlyOneRequestInTime` and a timeout
// refuses `Request` with the error "Request {0} is waiting for responce. Request ignored." and calls
// only the refused call's failure callback. Timeouts run on real time through TimeHelper, so they go on
// while the game is paused; each accepted request arms a timer of its own ("{0} request timeout!").
//
// A `Request` made from inside a response or failure handler belongs to the next answer: its one-shot
// callbacks are not dropped by the answer or timeout being raised.
//
// Main thread only.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "game/core/time_helper.h"
#include "game/core/type_name.h"
#include "game/online/requests/event_access.h"
#include "game/physics/extensions.h"

namespace game {

template <class TRequestProxy, class TResponceProxy>
class BaseRequest {
 public:
  /// The payload sent; not used after the send action has written it.
  using RequestData = std::shared_ptr<const TRequestProxy>;
  /// The payload received, shared by every subscriber of one answer.
  using ResponceData = std::shared_ptr<TResponceProxy>;
  using SendAction = eng::Callback<RequestData>;
  using ResponceCallback = eng::Callback<ResponceData>;
  using FailCallback = eng::Callback<>;
  /// The protocol's receive slot of this command: raised with each parsed answer.
  using ReceiveSlot = eng::Event<ResponceData>;

  /// `request`: the send action, empty for a server event. `responce`: the receive slot; this object's
  /// response handler is attached to it exactly once and detached again when this object goes.
  BaseRequest(SendAction request, ReceiveSlot& responce, bool onlyOneRequestInTime = true, float timeout = 7.0f);
  virtual ~BaseRequest();
  BaseRequest(const BaseRequest&) = delete;
  BaseRequest& operator=(const BaseRequest&) = delete;

  /// Sends one request with `requestData`; the two callbacks are one-shot (see the file comment).
  void Request(RequestData requestData, ResponceCallback responceCallback = {}, FailCallback failCallback = {});

  /// Persistent subscription to the answers (one-shot response callbacks are listed here too).
  EventAccess<ResponceData> onGetResponce() { return EventAccess<ResponceData>(onGetResponce_); }
  /// Persistent subscription to the timeouts (one-shot failure callbacks are listed here too).
  EventAccess<> onGetFailResponce() { return EventAccess<>(onGetFailResponce_); }

  /// Set by an accepted Request, cleared by any answer or any timeout.
  bool isWaitingForResponce() const { return isWaitingForResponce_; }
  /// The class name used in log lines ("InitiateChestOpeningRequest").
  std::string name() const { return TypeSimpleName(typeid(*this)); }

  /// Time allowed for an answer, s of real time; 0 or less: never timed out.
  float timeout;
  /// Refuse a new request while an answer is awaited; only effective while timeout > 0.
  bool onlyOneRequestInTime;
  /// Logs each request ("{0} request: {1}") and each answer ("{0} got responce: {1}") at information level.
  bool debugMode = false;

 protected:
  /// Run by the scheduler when one of this object's timers is due.
  void OnRequestTimeout();
  /// Drops the one-shot callbacks in `ended` from their event, except those given again since
  /// (listed again in callbacksToRemove / failCallbacksToRemove).
  void ClearSuccessCallbacks(const std::vector<ResponceCallback>& ended);
  void ClearFailCallbacks(const std::vector<FailCallback>& ended);

  SendAction request;
  /// One-shot response callbacks registered and not yet dropped; may list one callback twice.
  std::vector<ResponceCallback> callbacksToRemove;
  /// One-shot failure callbacks, likewise.
  std::vector<FailCallback> failCallbacksToRemove;

 private:
  /// The response handler attached to the receive slot.
  void OnGetResponce(ResponceData responce);

  template <class P>
  static std::string PayloadText(const P* payload);

  ReceiveSlot* slot_;
  eng::Event<ResponceData> onGetResponce_;
  eng::Event<> onGetFailResponce_;
  bool isWaitingForResponce_ = false;
};

// ---------------------------------------------------------------------------------------------

template <class TReq, class TRes>
BaseRequest<TReq, TRes>::BaseRequest(SendAction request, ReceiveSlot& responce, bool onlyOneRequestInTime,
                                     float timeout)
    : timeout(timeout), onlyOneRequestInTime(onlyOneRequestInTime), request(std::move(request)), slot_(&responce) {
  slot_->Remove(this, &BaseRequest::OnGetResponce);
  slot_->Add(this, &BaseRequest::OnGetResponce);
}

template <class TReq, class TRes>
BaseRequest<TReq, TRes>::~BaseRequest() {
  TimeHelper::RemoveCallback(this, &BaseRequest::OnRequestTimeout);
  slot_->Remove(this, &BaseRequest::OnGetResponce);
}

template <class TReq, class TRes>
void BaseRequest<TReq, TRes>::Request(RequestData requestData, ResponceCallback responceCallback,
                                      FailCallback failCallback) {
  if (isWaitingForResponce_ && onlyOneRequestInTime && timeout > 0.0f) {
    eng::Log::Error("Request " + name() + " is waiting for responce. Request ignored.");
    Extensions::SafeCall(failCallback);
    return;
  }
  if (responceCallback) {
    onGetResponce_.Remove(responceCallback);
    onGetResponce_.Add(responceCallback);
    callbacksToRemove.push_back(std::move(responceCallback));
  }
  if (failCallback) {
    onGetFailResponce_.Remove(failCallback);
    onGetFailResponce_.Add(failCallback);
    failCallbacksToRemove.push_back(std::move(failCallback));
  }
  if (timeout > 0.0f) TimeHelper::AddCallback(timeout, this, &BaseRequest::OnRequestTimeout);
  isWaitingForResponce_ = true;
  if (debugMode) eng::Log::Info(name() + " request: " + PayloadText(requestData.get()));
  Extensions::SafeCall(request, requestData);
}

template <class TReq, class TRes>
void BaseRequest<TReq, TRes>::OnGetResponce(ResponceData responce) {
  if (debugMode) eng::Log::Info(name() + " got responce: " + PayloadText(responce.get()));
  isWaitingForResponce_ = false;
  TimeHelper::RemoveCallback(this, &BaseRequest::OnRequestTimeout);
  // The one-shot callbacks that this answer ends; a Request made by a handler lists new ones.
  std::vector<ResponceCallback> endedSuccess = std::exchange(callbacksToRemove, {});
  std::vector<FailCallback> endedFail = std::exchange(failCallbacksToRemove, {});
  Extensions::SafeCall(onGetResponce_, responce);
  ClearSuccessCallbacks(endedSuccess);
  ClearFailCallbacks(endedFail);
}

template <class TReq, class TRes>
void BaseRequest<TReq, TRes>::OnRequestTimeout() {
  isWaitingForResponce_ = false;
  eng::Log::Error(name() + " request timeout!");
  std::vector<ResponceCallback> endedSuccess = std::exchange(callbacksToRemove, {});
  std::vector<FailCallback> endedFail = std::exchange(failCallbacksToRemove, {});
  Extensions::SafeCall(onGetFailResponce_);
  ClearFailCallbacks(endedFail);
  ClearSuccessCallbacks(endedSuccess);
}

template <class TReq, class TRes>
void BaseRequest<TReq, TRes>::ClearSuccessCallbacks(const std::vector<ResponceCallback>& ended) {
  for (const ResponceCallback& callback : ended) {
    if (std::find(callbacksToRemove.begin(), callbacksToRemove.end(), callback) == callbacksToRemove.end())
      onGetResponce_.Remove(callback);
  }
}

template <class TReq, class TRes>
void BaseRequest<TReq, TRes>::ClearFailCallbacks(const std::vector<FailCallback>& ended) {
  for (const FailCallback& callback : ended) {
    if (std::find(failCallbacksToRemove.begin(), failCallbacksToRemove.end(), callback) ==
        failCallbacksToRemove.end())
      onGetFailResponce_.Remove(callback);
  }
}

template <class TReq, class TRes>
template <class P>
std::string BaseRequest<TReq, TRes>::PayloadText(const P* payload) {
  if (!payload) return "none";
  try {
    return payload->ToString();
  } catch (const std::exception& e) {
    // A debug line never changes what the request does.
    return std::string("<unprintable: ") + e.what() + ">";
  }
}

}  // namespace game
