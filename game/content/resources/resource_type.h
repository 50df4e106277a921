#pragma once
// A requested resource type, as the type-erased loader operations receive it: the type, its
// full name for messages, and the makers of its loading operations.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "game/content/resources/loading_operation.h"
#include "game/core/type_name.h"

namespace game::resources {

struct ResourceType {
  std::type_index type = typeid(void);
  std::string fullName;
  /// A pending operation for the owner and address with the given cancel action.
  std::function<LoadingOperationPtr(const WeakObject&, const std::string&,
                                    std::function<void(const LoadingOperationPtr&)>)>
      makeOperation;
  /// A completed operation holding a resource (seen as this type; none when of another type).
  std::function<LoadingOperationPtr(const WeakObject&, const std::string&, const AnyResource&)> makeCompleted;
  /// A completed operation holding an error.
  std::function<LoadingOperationPtr(const WeakObject&, const std::string&, Error)> makeFailed;

  template <class T>
  static const ResourceType& Of() {
    static const ResourceType t{
        typeid(T), TypeFullName<T>(),
        [](const WeakObject& owner, const std::string& uri, std::function<void(const LoadingOperationPtr&)> cancel) {
          return LoadingOperationPtr(std::make_shared<LoadingOperation<T>>(owner, uri, std::move(cancel)));
        },
        [](const WeakObject& owner, const std::string& uri, const AnyResource& r) {
          return LoadingOperationPtr(LoadingOperation<T>::GetCompletedLoadingOperation(owner, uri, r.As<T>()));
        },
        [](const WeakObject& owner, const std::string& uri, Error e) {
          return LoadingOperationPtr(LoadingOperation<T>::GetFailedLoadingOperation(owner, uri, std::move(e)));
        }};
    return t;
  }
};

}  // namespace game::resources
