#pragma once
// Internals shared by HttpClient and WebRequest; not for other users.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/web/http_client.h"

namespace eng::detail {

/// The outcome of a transfer, built on the transfer thread and applied on the main thread.
struct WebResponse {
  WebRequestResult result = WebRequestResult::NetworkError;
  std::string error;
  int responseCode = 0;
  HttpHeaderList headers;
  std::vector<std::uint8_t> body;
  std::shared_ptr<Texture2D> texture;
  std::shared_ptr<AssetBundle> bundle;
  bool fromCache = false;
};

/// The shared state of one client: queues between the main thread and the transfer thread.
class HttpClientCore {
 public:
  HttpClientCore(HttpClientSettings settings, WebClock clock, std::shared_ptr<AssetBundleCache> cache);
  ~HttpClientCore();

  struct Job {
    std::shared_ptr<WebRequest> request;
    WebRequestSettings settings;
    std::uint64_t id = 0;
    /// Set when the bundle can come from the cache without a request.
    std::optional<std::filesystem::path> cachedBundle;
    std::string cacheName;
  };
  struct Completion {
    std::shared_ptr<WebRequest> request;
    WebResponse response;
  };

  void Start();
  /// Stops the thread; returns every request that had not been handed to Pump.
  std::vector<std::shared_ptr<WebRequest>> Stop();

  void Add(Job job);
  void Abort(std::uint64_t id);
  /// A request completed without a transfer (invalid settings).
  void PostCompletion(Completion completion);
  std::deque<Completion> TakeCompleted();
  std::size_t completedCount();
  std::uint64_t NextId() { return nextId_++; }

 private:
  struct Transfer;
  void Run();
  void StartTransfer(Job& job);
  void FinishTransfer(Transfer& transfer, int curlCode);
  void FinishWith(Transfer& transfer, WebResponse response);
  void RemoveTransfer(Transfer& transfer);
  void RunCachedBundle(Job& job);
  void Process(const Job& job, WebResponse& response);
  void Complete(std::shared_ptr<WebRequest> request, WebResponse response);

  const HttpClientSettings settings_;
  const WebClock clock_;
  const std::shared_ptr<AssetBundleCache> cache_;
  std::uint64_t nextId_ = 1;  // main thread only

  std::mutex mutex_;
  std::vector<Job> toAdd_;
  std::vector<std::uint64_t> toAbort_;
  std::deque<Completion> completed_;
  std::uint64_t completedBytes_ = 0;
  bool stop_ = false;

  // Transfer thread only.
  void* multi_ = nullptr;
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::thread thread_;
};

}  // namespace eng::detail
