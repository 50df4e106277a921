#include "engine/web/web_operation.h"

#include <utility>

namespace eng {

void WebOperation::SetOnComplete(Callback callback) {
  if (done_) {
    // Already complete: run it now rather than never.
    SafeInvoke(callback, *this);
    return;
  }
  callback_ = std::move(callback);
}

void WebOperation::Complete(std::string error) {
  if (done_) return;
  error_ = std::move(error);
  if (error_.empty()) progress_ = 1.0f;
  done_ = true;
  Callback callback = std::move(callback_);
  callback_ = nullptr;
  SafeInvoke(callback, *this);
}

}  // namespace eng
