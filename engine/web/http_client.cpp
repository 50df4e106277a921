/*
 * Carries web requests between the main thread and a libcurl transfer thread. Send checks a
 * request and queues a job; the thread's loop turns jobs into transfers or cache loads, drives
 * them, and decodes the bodies there, so that Pump only has to hand over finished results. The
 * mutex guards the queues both threads touch (jobs, aborts, completions) and the stop flag, while
 * the table of running transfers belongs to the transfer thread until it has been joined. Each
 * transfer leaves through one path: detach from curl, destroy, queue the completion.
 */
#include "engine/web/http_client.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_cache.h"
#include "engine/web/http_client_core.h"
#include "engine/image/texture2d.h"

namespace eng {
namespace detail {
namespace {

// Runs once per process, before the first transfer thread exists. SIGPIPE is ignored only when its
// handler is still the default, so a handler the program installed stays in place.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
  });
}

struct CurlErrorText {
  CURLcode code;
  const char* text;
};

// The texts a request reports for the transfer errors.
constexpr std::array<CurlErrorText, 15> kCurlErrorTexts{{
    {CURLE_OPERATION_TIMEDOUT, "Request timeout"},
    {CURLE_COULDNT_RESOLVE_HOST, "Cannot resolve destination host"},
    {CURLE_COULDNT_RESOLVE_PROXY, "Cannot resolve proxy"},
    {CURLE_COULDNT_CONNECT, "Cannot connect to destination host"},
    {CURLE_PEER_FAILED_VERIFICATION, "Unable to verify the server certificate"},
    {CURLE_SSL_CACERT_BADFILE, "Cannot read the CA certificate bundle"},
    {CURLE_SSL_CONNECT_ERROR, "Unable to complete SSL connection"},
    {CURLE_TOO_MANY_REDIRECTS, "Redirect limit exceeded"},
    {CURLE_PARTIAL_FILE, "Connection closed before the whole response arrived"},
    {CURLE_GOT_NOTHING, "Server returned nothing"},
    {CURLE_RECV_ERROR, "Failed to receive data"},
    {CURLE_SEND_ERROR, "Failed to send data"},
    {CURLE_UNSUPPORTED_PROTOCOL, "Unsupported protocol"},
    {CURLE_URL_MALFORMAT, "Malformed URL"},
    {CURLE_BAD_CONTENT_ENCODING, "Unrecognized content encoding"},
}};

// A code missing from the table keeps "Network error". Curl's own detail follows in brackets
// without its trailing line breaks: CURLE_GOT_NOTHING with the detail "Empty reply" gives "Server
// returned nothing (Empty reply)".
std::string CurlErrorMessage(CURLcode code, const char* detail) {
  std::string text = "Network error";
  for (const CurlErrorText& e : kCurlErrorTexts)
    if (e.code == code) text = e.text;
  if (detail && *detail) {
    std::string d = detail;
    while (!d.empty() && (d.back() == '\n' || d.back() == '\r')) d.pop_back();
    text += " (" + d + ")";
  }
  return text;
}

WebResponse NetworkError(std::string text) {
  WebResponse r;
  r.result = WebRequestResult::NetworkError;
  r.error = std::move(text);
  return r;
}

/// The last path segment of a URL, without query or fragment.
std::string BundleNameFromUrl(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = path.find("://");
  // The search starts past "://" so that the slashes of the scheme are not taken for the path. A
  // path of /a/b.bundle?v=2 gives "b.bundle"; a URL with no path, or one ending in a slash, is
  // returned whole.
  const size_t hostEnd = path.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (hostEnd == std::string::npos) return url;
  std::string name = path.substr(path.rfind('/') + 1);
  return name.empty() ? url : name;
}

/// Why a request cannot be sent as configured; empty when it can.
std::string CheckSettings(const WebRequestSettings& s) {
  // The first problem found is the one reported. This runs in Send, before the job reaches curl.
  if (!IsValidHttpUrl(s.url)) return "Malformed URL (" + s.url + ")";
  if (!IsValidHttpMethod(s.method)) return "Invalid request method";
  for (const auto& [name, value] : s.headers) {
    if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) return "Invalid request header '" + name + "'";
    // The client frames the body itself; a caller's framing header would contradict it.
    if (HeaderNameEquals(name, "Content-Length") || HeaderNameEquals(name, "Transfer-Encoding"))
      return "The request header '" + name + "' is set by the client";
  }
  return {};
}

}  // namespace

// State of one running request. Curl holds raw pointers to this object and to its error buffer,
// header list and body, so it lives on the heap and must not move or die while its easy handle is
// in use.
struct HttpClientCore::Transfer {
  Job job;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::vector<std::uint8_t> data;
  std::size_t uploadPos = 0;
  ResponseHeaderReader responseHeaders;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Set when the transfer is created, so time spent waiting for a free connection counts towards
  // the request's time-out.
  std::chrono::nanoseconds start{};
  // This flag and the next record why a callback stopped the transfer; curl itself would report
  // only a general write or callback error.
  bool tooLarge = false;
  bool downgrade = false;
  bool reachedHttps = false;
  std::uint64_t maxBytes = 0;

  ~Transfer() {
    // The handle goes first because it still refers to the header list, which curl does not copy.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t OnWrite(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before the bytes are stored, so the buffer never passes the limit. With a limit of
    // 100 and 90 stored, 10 more are accepted and 11 fail the transfer.
    if (t->data.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // fails the transfer with a write error
    }
    t->data.insert(t->data.end(), ptr, ptr + n);
    // Relaxed order is enough: the counter is only a progress figure, and the body itself is
    // handed over under the mutex.
    t->job.request->downloaded_.store(t->data.size(), std::memory_order_relaxed);
    return n;
  }

  static size_t OnHeader(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(ptr, n);
    // Curl passes the status line through this callback like any header line, which is how the
    // start of another response is noticed.
    if (line.size() >= 5 && HeaderNameEquals(line.substr(0, 5), "HTTP/")) {
      // A new response (after a redirect): its body starts over.
      t->data.clear();
      t->job.request->downloaded_.store(0, std::memory_order_relaxed);
    }
    t->responseHeaders.AddLine(line);
    return n;
  }

  static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::vector<std::uint8_t>& body = t->job.settings.body;
    // Copies no more than curl's buffer holds or the body has left. Once everything is sent this
    // gives 0, which curl takes as the end of the body.
    const size_t n = std::min(size * count, body.size() - t->uploadPos);
    std::memcpy(buffer, body.data() + t->uploadPos, n);
    t->uploadPos += n;
    return n;
  }

  // Runs before every request of the transfer goes out, redirects included.
  static int OnPrerequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    char* url = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
    const std::string_view u = url ? url : "";
    const bool https = u.size() >= 8 && HeaderNameEquals(u.substr(0, 8), "https://");
    // The flag stays set once an https address is seen: http to https is allowed, http to https to
    // http is refused at the last step, before that request is sent.
    if (t->reachedHttps && !https) {
      t->downgrade = true;
      return CURL_PREREQFUNC_ABORT;
    }
    t->reachedHttps = t->reachedHttps || https;
    return CURL_PREREQFUNC_OK;
  }

  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    float p = 0.0f;
    // Curl gives a total of 0 while the length is unknown; progress then stays at 0 instead of
    // dividing by zero.
    if (dltotal > 0) p = static_cast<float>(static_cast<double>(dlnow) / static_cast<double>(dltotal));
    // 1 is kept for a completed request.
    p = std::clamp(p, 0.0f, 0.999f);
    t->job.request->progress_.store(p, std::memory_order_relaxed);
    return 0;
  }
};

HttpClientCore::HttpClientCore(HttpClientSettings settings, WebClock clock, std::shared_ptr<AssetBundleCache> cache)
    : settings_(std::move(settings)), clock_(std::move(clock)), cache_(std::move(cache)) {}

HttpClientCore::~HttpClientCore() {
  // Destroying a std::thread that is still joinable would end the program.
  if (thread_.joinable()) Stop();
}

void HttpClientCore::Start() {
  GlobalInit();
  // The multi handle must exist before the thread starts, since Run reads it at once and Add wakes
  // it.
  multi_ = curl_multi_init();
  // At least 1, because curl reads 0 as "no limit".
  curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_MAX_TOTAL_CONNECTIONS,
                    static_cast<long>(std::max(1, settings_.maxConnections)));
  thread_ = std::thread([this] { Run(); });
}

// Ends the thread and returns the requests that were not delivered: running, queued to start, or
// finished but not yet taken. The caller has to complete them.
std::vector<std::shared_ptr<WebRequest>> HttpClientCore::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // Without the wake-up the thread could sleep out its poll, up to half a second, before seeing
  // the flag.
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  if (thread_.joinable()) thread_.join();
  std::vector<std::shared_ptr<WebRequest>> orphans;
  // The thread has been joined, so its table can be read here without the lock. Easy handles leave
  // the multi handle before they are destroyed, and the multi handle is cleaned up last.
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    orphans.push_back(t->job.request);
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  multi_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Job& job : toAdd_) orphans.push_back(job.request);
  for (Completion& c : completed_) orphans.push_back(c.request);
  toAdd_.clear();
  completed_.clear();
  completedBytes_ = 0;
  return orphans;
}

void HttpClientCore::Add(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    toAdd_.push_back(std::move(job));
  }
  // curl_multi_wakeup may be called from another thread while the multi handle is in use, so the
  // transfer thread does all the other work on it.
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Only leaves the id for the transfer thread; the transfer is removed on the loop's next round.
void HttpClientCore::Abort(std::uint64_t id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    toAbort_.push_back(id);
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClientCore::PostCompletion(Completion completion) {
  Complete(std::move(completion.request), std::move(completion.response));
}

std::deque<HttpClientCore::Completion> HttpClientCore::TakeCompleted() {
  std::deque<Completion> out;
  std::lock_guard<std::mutex> lock(mutex_);
  // The swap keeps the lock short whatever the queue holds. The byte count is reset under the same
  // lock, so it stays equal to the bodies still queued.
  out.swap(completed_);
  completedBytes_ = 0;
  return out;
}

std::size_t HttpClientCore::completedCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return completed_.size();
}

// Reached from the transfer thread and, through PostCompletion, from the main thread. A result
// that does not fit is still queued, as an error without a body, so its request completes all the
// same.
void HttpClientCore::Complete(std::shared_ptr<WebRequest> request, WebResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t bytes = response.body.size();
  // The min keeps the unsigned subtraction from wrapping, since a single large result may exceed
  // the bound. With a bound of 100 and 150 bytes queued the room is 0; with 60 queued it is 40.
  const std::uint64_t room = settings_.maxQueuedResultBytes - std::min(completedBytes_, settings_.maxQueuedResultBytes);
  const bool fits = completed_.empty() || (completed_.size() < settings_.maxQueuedResults && bytes <= room);
  if (!fits) {
    response = NetworkError("Too many results waiting");  // frees the body
    Log::Warning("HttpClient: the result of " + request->url() + " dropped: " + std::to_string(completed_.size()) +
                 " results (" + std::to_string(completedBytes_) + " bytes) wait for Pump");
  }
  completedBytes_ += response.body.size();
  completed_.push_back(Completion{std::move(request), std::move(response)});
}

// Body of the transfer thread. Each round takes the queued work, lets curl move data, finishes
// completed transfers, expires late ones and then sleeps.
void HttpClientCore::Run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    std::vector<Job> adds;
    std::vector<std::uint64_t> aborts;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      // Both lists are taken under one lock and handled after it is released, so Add and Abort do
      // not wait for transfers or file loads.
      adds.swap(toAdd_);
      aborts.swap(toAbort_);
    }
    // Jobs start before aborts are handled, so a request sent and aborted within the same round is
    // found in the table.
    for (Job& job : adds) {
      if (job.cachedBundle)
        RunCachedBundle(job);
      else
        StartTransfer(job);
    }
    for (std::uint64_t id : aborts) {
      auto it = transfers_.find(id);
      if (it == transfers_.end()) continue;  // finished already; the main thread reports the abort
      FinishWith(*it->second, NetworkError("Request aborted"));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    while (CURLMsg* msg = curl_multi_info_read(multi, &running)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      // The result is read from the message before the call, because FinishTransfer removes the
      // handle and the message is no longer valid after that.
      if (t) FinishTransfer(*t, msg->data.result);
    }

    // Time-outs, on the client's clock.
    bool timed = false;
    const std::chrono::nanoseconds now = clock_();
    // Collected first: FinishWith erases from transfers_, which would break the loop running over
    // it.
    std::vector<Transfer*> expired;
    for (auto& [id, t] : transfers_) {
      const int limit = t->job.settings.timeoutSeconds;
      if (limit <= 0) continue;
      timed = true;
      // A limit of 5 on a transfer started at 10 s expires at the first check at or after 15 s. A
      // limit of 0 or less never expires.
      if (now - t->start >= std::chrono::seconds(limit)) expired.push_back(t.get());
    }
    for (Transfer* t : expired) FinishWith(*t, NetworkError("Request timeout"));

    // Sleep until there is socket activity, a wake-up, or the next time-out check.
    curl_multi_poll(multi, nullptr, 0, timed ? 20 : 500, nullptr);
  }
}

void HttpClientCore::StartTransfer(Job& job) {
  auto t = std::make_unique<Transfer>();
  // The job moves into the transfer first, so the settings read below are the copy that lives as
  // long as the handle.
  t->job = std::move(job);
  t->start = clock_();
  t->maxBytes = settings_.maxResponseBytes;
  const WebRequestSettings& s = t->job.settings;
  CURL* e = t->easy = curl_easy_init();
  if (!e) {
    Complete(t->job.request, NetworkError("Cannot start the transfer"));
    return;
  }
  curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // Negative limits become 0, which refuses every redirect; curl would read -1 as unlimited.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, s.redirectLimit)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caBundlePath.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caBundlePath.c_str());
  if (settings_.connectTimeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_PROXY, settings_.proxy.c_str());  // "" turns proxies off
  curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
  // Curl skips the progress callback unless this is switched off.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());

  // Method and body.
  const bool hasBody = !s.body.empty();
  const bool chunked = hasBody && s.chunkedTransfer;
  // With NOBODY curl does not wait for a body that a HEAD response only announces. A body set on
  // the request is not sent.
  if (s.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (hasBody) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    if (chunked) {
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::OnRead);
      curl_easy_setopt(e, CURLOPT_READDATA, t.get());
      t->headers = curl_slist_append(t->headers, "Transfer-Encoding: chunked");
    } else {
      // The size is given because the body may contain zero bytes. Curl keeps the pointer without
      // copying, so the body must stay unchanged in the job until the transfer ends.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.body.data());
    }
    // Replaces only the method word: a PUT with a body is sent the way a POST is, but named PUT.
    if (s.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, s.method.c_str());
  } else if (s.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
  } else if (s.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, s.method.c_str());
  }

  // Headers; an empty value needs curl's "Name;" form, and "Expect:" turns off the
  // 100-continue wait before a body.
  t->headers = curl_slist_append(t->headers, "Expect:");
  for (const auto& [name, value] : s.headers) {
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  // On failure the transfer was never in the table, so returning destroys it and frees its handle
  // and headers.
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    Complete(t->job.request, NetworkError("Cannot start the transfer"));
    return;
  }
  // Copied out before the pointer is moved in the call below.
  const std::uint64_t id = t->job.id;
  transfers_.emplace(id, std::move(t));
}

// The reference is dead once this returns. Curl requires a handle to leave the multi handle before
// it is cleaned up.
void HttpClientCore::RemoveTransfer(Transfer& transfer) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  transfers_.erase(transfer.job.id);  // destroys the transfer
}

void HttpClientCore::FinishWith(Transfer& transfer, WebResponse response) {
  // Keeps the request alive past the removal, which destroys the transfer and the job holding it.
  // The response must own its data for the same reason.
  std::shared_ptr<WebRequest> request = transfer.job.request;
  RemoveTransfer(transfer);
  Complete(std::move(request), std::move(response));
}

void HttpClientCore::FinishTransfer(Transfer& t, int curlCode) {
  const CURLcode code = static_cast<CURLcode>(curlCode);
  WebResponse r;
  if (code != CURLE_OK) {
    // The flags are checked before curl's code because they name the real cause.
    if (t.tooLarge) r = NetworkError("Response too large");
    else if (t.downgrade) r = NetworkError("Redirect from https to http refused");
    else r = NetworkError(CurlErrorMessage(code, t.errorBuffer));
    FinishWith(t, std::move(r));
    return;
  }
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.responseCode = static_cast<int>(status);
  r.headers = t.responseHeaders.headers();
  r.body = std::move(t.data);
  // An error status keeps its headers and body but skips Process, so an error page is not decoded
  // as an image or bundle. The text reads "HTTP 404 Not Found", or just "HTTP 404" when no reason
  // was sent.
  if (status >= 400) {
    r.result = WebRequestResult::HttpError;
    r.error = "HTTP " + std::to_string(status);
    if (!t.responseHeaders.reason().empty()) r.error += " " + t.responseHeaders.reason();
  } else {
    r.result = WebRequestResult::Success;
    Process(t.job, r);
  }
  FinishWith(t, std::move(r));
}

// Decodes on the transfer thread, so the frame loop does not wait for it. A failure turns the
// Success set by the caller into DataError and leaves the body in the response.
void HttpClientCore::Process(const Job& job, WebResponse& r) {
  switch (job.settings.downloadHandler) {
    case DownloadHandlerKind::Buffer: return;
    case DownloadHandlerKind::Texture: {
      auto texture = std::make_shared<Texture2D>(2, 2);
      if (!texture->LoadImage(r.body)) {
        r.result = WebRequestResult::DataError;
        r.error = "Failed to decode the downloaded image: " + texture->lastLoadError();
        return;
      }
      r.texture = std::move(texture);
      return;
    }
    case DownloadHandlerKind::AssetBundle: {
      std::string error;
      auto bundle = AssetBundle::LoadFromMemory(r.body, &error);
      if (!bundle) {
        r.result = WebRequestResult::DataError;
        r.error = "Failed to load the asset bundle: " + error;
        return;
      }
      // Only bytes that have just loaded as a bundle reach the cache. A failed store is logged and
      // the request still succeeds.
      if (job.settings.bundleVersion && cache_ && cache_->ready()) {
        if (!cache_->Store(job.cacheName, *job.settings.bundleVersion, r.body, error))
          Log::Warning("Asset bundle '" + job.cacheName + "' not cached: " + error);
      }
      r.bundle = std::move(bundle);
      return;
    }
  }
}

void HttpClientCore::RunCachedBundle(Job& job) {
  std::string error;
  auto bundle = AssetBundle::LoadFromFile(*job.cachedBundle, &error);
  if (!bundle) {
    // A damaged cache file: forget it and download again.
    Log::Warning("Cached asset bundle '" + job.cacheName + "' is unusable (" + error + "); downloading it again");
    // The name is used here before StartTransfer moves the job away. With cachedBundle cleared the
    // job runs as a plain download, and Process can store the fresh copy under the same name and
    // version.
    if (cache_) cache_->Remove(job.cacheName);
    job.cachedBundle.reset();
    StartTransfer(job);
    return;
  }
  WebResponse r;
  r.result = WebRequestResult::Success;
  r.bundle = std::move(bundle);
  r.fromCache = true;
  Complete(job.request, std::move(r));
}

}  // namespace detail

HttpClient::HttpClient(HttpClientSettings settings, WebClock clock, std::shared_ptr<AssetBundleCache> bundleCache)
    : settings_(std::move(settings)), bundleCache_(std::move(bundleCache)) {
  core_ = std::make_shared<detail::HttpClientCore>(settings_, std::move(clock), bundleCache_);
  core_->Start();
}

HttpClient::~HttpClient() {
  // Stop returns only after the thread has ended, so nothing else touches these requests. Clearing
  // the callback first keeps FinishAborted from running user code.
  for (const std::shared_ptr<WebRequest>& request : core_->Stop()) {
    if (!request || request->done_) continue;
    request->callback_ = nullptr;
    request->FinishAborted();
  }
}

bool HttpClient::Send(const std::shared_ptr<WebRequest>& request) {
  if (!request) {
    Log::Error("HttpClient.Send: no request");
    return false;
  }
  if (request->sent_ || request->done_) {
    Log::Error("HttpClient.Send: the request has already been sent (" + request->url() + ")");
    return false;
  }
  request->sent_ = true;
  request->id_ = core_->NextId();
  request->core_ = core_;
  // Counted even when the settings turn out invalid: that failure also passes through the
  // completion queue, where Pump takes the count back.
  ++active_;

  detail::HttpClientCore::Job job;
  job.request = request;
  job.settings = request->settings_;
  job.id = request->id_;
  if (const std::string problem = detail::CheckSettings(job.settings); !problem.empty()) {
    core_->PostCompletion({request, detail::NetworkError(problem)});
    return true;
  }
  if (job.settings.downloadHandler == DownloadHandlerKind::AssetBundle && job.settings.bundleVersion) {
    // The name is set whether or not the bundle is cached, since Process needs it to store the
    // download.
    job.cacheName = job.settings.bundleCacheName.empty() ? detail::BundleNameFromUrl(job.settings.url)
                                                         : job.settings.bundleCacheName;
    if (bundleCache_ && bundleCache_->ready() && bundleCache_->IsCached(job.cacheName, *job.settings.bundleVersion))
      job.cachedBundle = bundleCache_->PathFor(job.cacheName, *job.settings.bundleVersion);
  }
  core_->Add(std::move(job));
  return true;
}

int HttpClient::Pump() {
  int delivered = 0;
  for (detail::HttpClientCore::Completion& c : core_->TakeCompleted()) {
    // Lowered before the callback runs, so a callback that reads activeCount does not see its own
    // request. A request that is already done lowers the count too, but is neither finished again
    // nor included in the return value.
    --active_;
    if (c.request->done_) continue;
    c.request->Finish(std::move(c.response));
    ++delivered;
  }
  return delivered;
}

int HttpClient::activeCount() const { return active_; }

std::size_t HttpClient::queuedResults() const { return core_->completedCount(); }

}  // namespace eng
