#include "engine/webserver/local_web_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <stdexcept>

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>

#include "engine/core/log.h"

namespace eng {
namespace {

/// Bytes written to the socket at a time when a body is sent in pieces.
constexpr size_t kPieceBytes = 64 * 1024;

struct ContentTypeEntry {
  std::string_view extension;
  std::string_view type;
};

// Extensions must be in lower case with their dot, as ContentTypeFor lowers the file's extension
// and then compares exactly.
constexpr ContentTypeEntry kContentTypes[] = {
    {".txt", "text/plain; charset=utf-8"},
    {".json", "application/json"},
    {".html", "text/html; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gzip", "application/gzip"},
    {".gz", "application/gzip"},
};

// Only the last extension counts: "a.JSON" is looked up as ".json", "a.tar.gz" as ".gz". A missing
// or unknown extension gives the general binary type.
std::string ContentTypeFor(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const ContentTypeEntry& e : kContentTypes)
    if (e.extension == ext) return std::string(e.type);
  return "application/octet-stream";
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so equal() never reads past the end of the shorter name.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string ServedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameNameNoCase(n, name)) return v;
  return {};
}

// A protocol that is switched off leaves its server null and its thread unstarted. Both threads
// must be joined before this is destroyed, since destroying a joinable std::thread ends the
// process; Stop keeps that order.
struct LocalWebServer::Servers {
  std::unique_ptr<httplib::Server> http;
  std::unique_ptr<httplib::SSLServer> https;
  std::thread httpThread;
  std::thread httpsThread;
  std::atomic<int> listenersEnded{0};
};

namespace {
/// Runs a bound server's listen loop on its own thread; `ended` counts loops that returned.
std::thread StartListening(httplib::Server* server, std::atomic<int>& ended) {
  return std::thread([server, &ended] {
    // Blocks until the server is stopped or its loop fails. The port was bound earlier, in Start,
    // so the port number does not depend on this thread.
    server->listen_after_bind();
    ended.fetch_add(1);
  });
}

/// Waits until every server is in its listen loop (a stop before that would not reach the loop and
/// the join would hang) or a loop has ended by itself; false when that took longer than `limit`.
bool WaitUntilListening(std::initializer_list<httplib::Server*> servers, const std::atomic<int>& ended,
                        std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool all = true;
    // Null entries stand for a protocol that is switched off and do not hold up the wait.
    for (httplib::Server* s : servers)
      if (s && !s->is_running()) all = false;
    if (all) return true;
    // A loop that has ended will not come up again, so this gives up at once instead of using the
    // whole limit.
    if (ended.load() > 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

// Being nested gives these static functions access to the server's private members, while the
// header needs only a forward declaration and no HTTP library type.
struct LocalWebServer::Handler {
  static void Handle(LocalWebServer& self, const httplib::Request& req, httplib::Response& res, bool https);
  static void Configure(LocalWebServer& self, httplib::Server& server, bool https);
  static void SetBody(httplib::Response& res, std::shared_ptr<const std::string> body, const std::string& contentType,
                      const ServeBehaviour& behaviour);
  // For bytes that belong to one answer, such as an echoed request or a failure text: they move
  // into a shared string that the provider keeps alive.
  static void SetBody(httplib::Response& res, std::string body, const std::string& contentType,
                      const ServeBehaviour& behaviour) {
    SetBody(res, std::make_shared<const std::string>(std::move(body)), contentType, behaviour);
  }
  static void SetFile(httplib::Response& res, const std::filesystem::path& file, const std::string& contentType);
};

void LocalWebServer::Handler::Configure(LocalWebServer& self, httplib::Server& server, bool https) {
  // A setting of zero or less still gives one worker, as a pool without workers would answer
  // nothing.
  const int threads = std::max(1, self.settings_.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server.set_read_timeout(self.settings_.ioTimeoutSeconds, 0);
  server.set_write_timeout(self.settings_.ioTimeoutSeconds, 0);
  // One request per connection, so that stopping never waits on an idle kept-alive connection.
  server.set_keep_alive_max_count(1);
  server.set_payload_max_length(self.settings_.maxRequestBodyBytes);
  auto handler = [&self, https](const httplib::Request& req, httplib::Response& res) { Handle(self, req, res, https); };
  // httplib sends HEAD requests to the Get handlers, so HEAD needs no registration of its own.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
}

// Chooses how the body travels: a cut wins over chunked, and with neither the body goes out with
// its length in pieces. Every provider captures `shared`, which keeps the bytes alive even if the
// path's behaviour is replaced while the answer is being sent.
void LocalWebServer::Handler::SetBody(httplib::Response& res, std::shared_ptr<const std::string> shared,
                                      const std::string& contentType, const ServeBehaviour& behaviour) {
  if (behaviour.cutAfterBytes >= 0) {
    // With 1000 bytes and cutAfterBytes 300 the header declares 1000, the first call writes 300
    // and the next, at offset 300, returns false. A cut beyond the size is lowered to the size, so
    // the whole body is sent.
    const size_t cut = std::min(shared->size(), static_cast<size_t>(behaviour.cutAfterBytes));
    res.set_content_provider(shared->size(), contentType, [shared, cut](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset < cut) {
        sink.write(shared->data() + offset, cut - offset);
        return true;
      }
      return false;  // closes the connection with the body unfinished
    });
    return;
  }
  if (behaviour.chunked) {
    res.set_chunked_content_provider(contentType, [shared](size_t offset, httplib::DataSink& sink) {
      // Each call sends at most 16 KiB: 40000 bytes go as 16384, 16384 and 7232, and the call at
      // offset 40000 ends the body through done(). Without done() the client would keep waiting
      // for more chunks.
      if (offset < shared->size()) {
        sink.write(shared->data() + offset, std::min<size_t>(16 * 1024, shared->size() - offset));
      } else {
        sink.done();
      }
      return true;
    });
    return;
  }
  if (shared->empty()) {
    res.set_content(std::string(), contentType);
    return;
  }
  // httplib calls again with a higher offset until the declared length is reached: 150000 bytes go
  // as 65536, 65536 and 18928.
  res.set_content_provider(shared->size(), contentType, [shared](size_t offset, size_t length, httplib::DataSink& sink) {
    sink.write(shared->data() + offset, std::min({length, kPieceBytes, shared->size() - offset}));
    return true;
  });
}

// The size is read once and declared as the length, so bytes appended to the file later are not
// sent. The provider shares the open stream and keeps it until the answer is finished.
void LocalWebServer::Handler::SetFile(httplib::Response& res, const std::filesystem::path& file, const std::string& contentType) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  // An empty file is answered here with its type, since a provider would have no bytes to hand
  // out.
  if (!ec && *in && size == 0) {
    res.set_content(std::string(), contentType);
    return;
  }
  if (ec || !*in) {
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
    return;
  }
  res.set_content_provider(size_t(size), contentType, [in](size_t offset, size_t length, httplib::DataSink& sink) {
    char piece[kPieceBytes];
    // Each piece seeks to the offset asked for and reads at most 64 KiB, so memory use does not
    // grow with the file.
    in->seekg(std::streamoff(offset));
    in->read(piece, std::streamsize(std::min(length, sizeof piece)));
    const auto n = in->gcount();
    if (n <= 0) return false;  // the file shrank: the connection closes with the body unfinished
    sink.write(piece, size_t(n));
    return true;
  });
}

// The first matching case decides: failure, redirect, set body, echo, then file. So a failStatus
// hides a redirect, and both hide a body. The request is logged before any wait, which lets a
// caller see through WaitForRequests that a request has arrived while its answer is still held.
void LocalWebServer::Handler::Handle(LocalWebServer& self, const httplib::Request& req, httplib::Response& res,
                                     bool https) {
  {
    const LocalWebServerSettings& limits = self.settings_;
    // The enclosing block ends this lock before ServedFor and WaitHeld, which take the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> lock(self.mutex_);
    ++self.total_;
    // The limit only stops new paths from being added; a path already in the map goes on counting.
    if (auto it = self.counts_.find(req.path); it != self.counts_.end()) ++it->second;
    else if (self.counts_.size() < limits.countedPaths) self.counts_.emplace(req.path, 1);
    auto list = self.requests_.find(req.path);
    // With keptRequestsPerPath at 0 no list is created here, which also keeps the erase below from
    // running on an empty vector.
    if (list == self.requests_.end() && self.requests_.size() < limits.keptPaths && limits.keptRequestsPerPath > 0)
      list = self.requests_.emplace(req.path, std::vector<ServedRequest>{}).first;
    if (list != self.requests_.end()) {
      ServedRequest served;
      served.method = req.method;
      served.path = req.path;
      served.body = req.body.substr(0, limits.keptBodyBytes);
      served.https = https;
      for (const auto& [n, v] : req.headers) served.headers.emplace_back(n, v);
      // Drops the oldest entry to make room: with a limit of 64, the 65th request pushes out the
      // first. counts_ is not affected and shows 65.
      if (list->second.size() >= limits.keptRequestsPerPath) list->second.erase(list->second.begin());
      list->second.push_back(std::move(served));
    }
  }
  // Wakes WaitForRequests. Delayed and held answers wake too, but their own conditions send them
  // back to waiting.
  self.changed_.notify_all();

  // This is a copy taken under the lock, so a SetBehaviour or ClearBehaviours during the wait
  // below does not change this answer.
  const std::optional<Served> found = self.ServedFor(req.path);
  const ServeBehaviour behaviour = found ? found->behaviour : ServeBehaviour{};
  // False only means that the server is stopping. When maxHoldMs runs out the wait returns true
  // and the normal answer follows.
  if (!self.WaitHeld(behaviour.delayMs, behaviour.hold)) {
    res.status = 503;
    res.set_content("server stopping", "text/plain");
    return;
  }
  if (behaviour.failStatus > 0) {
    res.status = behaviour.failStatus;
    // The failure text goes through SetBody as well, so a failing answer can also be cut or
    // chunked.
    SetBody(res, behaviour.failBody, "text/plain; charset=utf-8", behaviour);
    return;
  }
  if (!behaviour.redirectTo.empty()) {
    res.set_redirect(behaviour.redirectTo, behaviour.redirectStatus);
    return;
  }
  // Applies to every registered method, so a POST to such a path gets the set body and no echo.
  // The pointer is tested, not the text, so a body set to the empty string still counts.
  if (found && found->body) {
    SetBody(res, found->body,
            behaviour.contentType.empty() ? std::string("application/octet-stream") : behaviour.contentType,
            behaviour);
    return;
  }
  if (req.method != "GET" && req.method != "HEAD") {
    const std::string type = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                            : std::string("application/octet-stream");
    SetBody(res, req.body, type, behaviour);
    return;
  }
  std::string contentType;
  std::optional<std::filesystem::path> file = self.FileFor(req.path, contentType);
  if (!file) {
    res.status = 404;
    res.set_content("not found: " + req.path, "text/plain; charset=utf-8");
    return;
  }
  // Cutting and chunking work on bytes in memory, so the whole file is read here; otherwise
  // SetFile reads it piece by piece.
  if (behaviour.cutAfterBytes >= 0 || behaviour.chunked) {
    std::ifstream in(*file, std::ios::binary);
    SetBody(res, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), contentType, behaviour);
    return;
  }
  SetFile(res, *file, contentType);
}

LocalWebServer::LocalWebServer(LocalWebServerSettings settings) : settings_(std::move(settings)) {}

LocalWebServer::~LocalWebServer() { Stop(); }

bool LocalWebServer::Start(std::string* error) {
  // Stop also takes down what was set up before the failure; threads that never started are not
  // joinable and are skipped there.
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    Log::Error("LocalWebServer: " + message);
    Stop();
    return false;
  };
  if (servers_) return fail("already started");
  // A client that hangs up mid-answer must not kill the process through SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An earlier Stop leaves the flag set, and with it every new request would get a 503.
    stopping_ = false;
  }
  servers_ = std::make_unique<Servers>();
  if (settings_.https) {
    IssuedCertificate issued;
    try {
      // Each start makes a new authority, so clients should ask for caCertificateFile() after
      // Start.
      authority_ = std::make_unique<TestCertificateAuthority>();
      issued = authority_->Issue(settings_.certificateHosts);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
    // The memory BIOs read the PEM text in place without copying it, so `issued` must stay alive
    // and unchanged until both reads are done.
    BIO* certBio = BIO_new_mem_buf(issued.certificatePem.data(), static_cast<int>(issued.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(issued.privateKeyPem.data(), static_cast<int>(issued.privateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO_free(keyBio);
    // A failed parse leaves a null pointer, no server is made and the check below reports it. Both
    // free functions accept null.
    if (cert && key) servers_->https = std::make_unique<httplib::SSLServer>(cert, key);
    // The server context holds its own references.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!servers_->https || !servers_->https->is_valid()) return fail("cannot set up the HTTPS server");
    Handler::Configure(*this, *servers_->https, true);
    // The system picks the port, and it is stored before any listener thread exists, so the URL
    // functions are ready when Start returns.
    httpsPort_ = servers_->https->bind_to_any_port("127.0.0.1");
    if (httpsPort_ <= 0) return fail("cannot bind the HTTPS port");
  }
  if (settings_.http) {
    servers_->http = std::make_unique<httplib::Server>();
    Handler::Configure(*this, *servers_->http, false);
    httpPort_ = servers_->http->bind_to_any_port("127.0.0.1");
    if (httpPort_ <= 0) return fail("cannot bind the HTTP port");
  }
  // Threads start only after every wanted port is bound, so a bind failure is handled with no
  // listener running.
  if (servers_->http) servers_->httpThread = StartListening(servers_->http.get(), servers_->listenersEnded);
  if (servers_->https) servers_->httpsThread = StartListening(servers_->https.get(), servers_->listenersEnded);
  if (!WaitUntilListening({servers_->http.get(), servers_->https.get()}, servers_->listenersEnded,
                          std::chrono::seconds(10)))
    return fail("the server did not begin listening");
  return true;
}

// The flag goes up before the servers stop because a listen loop ends only after its workers
// finish; a held answer would otherwise delay the join by up to maxHoldMs. A second call finds no
// servers and returns.
void LocalWebServer::Stop() {
  {
    // Setting the flag under the mutex keeps a waiter from testing it just before the change and
    // then sleeping through the notify.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (!servers_) return;
  if (servers_->http) servers_->http->stop();
  if (servers_->https) servers_->https->stop();
  if (servers_->httpThread.joinable()) servers_->httpThread.join();
  if (servers_->httpsThread.joinable()) servers_->httpsThread.join();
  servers_.reset();
}

// The path is appended unchanged, so it should begin with a slash. The port reads 0 until a bind
// has set it.
std::string LocalWebServer::httpUrl(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(httpPort_) + std::string(path);
}

std::string LocalWebServer::httpsUrl(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(httpsPort_) + std::string(path);
}

std::string LocalWebServer::httpsLocalhostUrl(std::string_view path) const {
  return "https://localhost:" + std::to_string(httpsPort_) + std::string(path);
}

const std::filesystem::path& LocalWebServer::caCertificateFile() {
  // Gives the returned reference something lasting to point at when no authority has been made.
  static const std::filesystem::path none;
  return authority_ ? authority_->certificateFile() : none;
}

// Replaces everything set for the path before. The body moves into a shared string and leaves the
// behaviour, so the copy ServedFor makes for each request carries a pointer and not the bytes.
void LocalWebServer::SetBehaviour(const std::string& path, ServeBehaviour behaviour) {
  Served served;
  if (behaviour.body) served.body = std::make_shared<const std::string>(std::move(*behaviour.body));
  behaviour.body.reset();
  served.behaviour = std::move(behaviour);
  std::lock_guard<std::mutex> lock(mutex_);
  behaviours_[path] = std::move(served);
}

void LocalWebServer::ClearBehaviours() {
  std::lock_guard<std::mutex> lock(mutex_);
  behaviours_.clear();
}

// For "/r", 3 hops and "/end": "/r" leads to "/r/1", "/r/1" to "/r/2", and "/r/2" to "/end". With
// zero hops nothing is set.
void LocalWebServer::SetRedirectChain(const std::string& path, int hops, const std::string& finalPath) {
  std::string from = path;
  for (int i = 1; i <= hops; ++i) {
    ServeBehaviour b;
    b.redirectTo = i == hops ? finalPath : path + "/" + std::to_string(i);
    SetBehaviour(from, b);
    from = b.redirectTo;
  }
}

// Starts from a default behaviour, so a delay, hold or failure set earlier for the path is gone
// afterwards.
void LocalWebServer::SetContent(const std::string& path, std::string body, std::string contentType) {
  ServeBehaviour b;
  b.body = std::move(body);
  b.contentType = std::move(contentType);
  SetBehaviour(path, std::move(b));
}

void LocalWebServer::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A counter instead of a flag releases just the answers held now: a later one remembers the
    // new value and waits for the next call.
    ++releaseGeneration_;
  }
  changed_.notify_all();
}

int LocalWebServer::heldCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

// Delay and hold share one limit counted from entry: with maxHoldMs 10000 and a delay of 4000, a
// hold has at most 6000 ms left. A delay of 15000 is cut to 10000, and a hold after it ends at
// once.
bool LocalWebServer::WaitHeld(int delayMs, bool hold) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.maxHoldMs);
  if (delayMs > 0) {
    const auto until = std::min(limit, std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs));
    // Only a stop ends the delay early; ReleaseHeld and new requests do not shorten it.
    changed_.wait_until(lock, until, [this] { return stopping_; });
  }
  if (hold && !stopping_) {
    const std::uint64_t generation = releaseGeneration_;
    ++held_;
    changed_.notify_all();
    changed_.wait_until(lock, limit, [&] { return stopping_ || releaseGeneration_ != generation; });
    --held_;
  }
  return !stopping_;
}

std::optional<LocalWebServer::Served> LocalWebServer::ServedFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = behaviours_.find(path);
  if (it == behaviours_.end()) return std::nullopt;
  return it->second;
}

// Fills contentType only when a file is returned. Paths are checked twice, first as text and then
// after links are resolved: "/a/../b.txt" becomes "b.txt" and passes, while "/../x" keeps its ".."
// and is refused.
std::optional<std::filesystem::path> LocalWebServer::FileFor(const std::string& path, std::string& contentType) const {
  namespace fs = std::filesystem;
  if (settings_.root.empty() || path.empty() || path.front() != '/') return std::nullopt;
  // A backslash separates folders on some systems and a null character ends a C string, so either
  // could make the file system see another path than the one checked here.
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
  const fs::path relative = fs::path(path.substr(1)).lexically_normal();
  for (const fs::path& part : relative)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(settings_.root, ec);
  if (ec) return std::nullopt;
  // An absolute right side replaces the root: "//etc/x" leaves "/etc/x" here, and the comparison
  // below refuses it. A missing file is no error at this point and is caught by the
  // is_regular_file test.
  const fs::path full = fs::weakly_canonical(root / relative, ec);
  if (ec) return std::nullopt;
  // Symbolic links may not lead out of the root either.
  auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  // The comparison goes by path component, so a root "/srv/www" does not match "/srv/www2" as a
  // text prefix would. Folders are refused too, so "/" has no listing.
  if (rootEnd != root.end() || !fs::is_regular_file(full, ec)) return std::nullopt;
  contentType = ContentTypeFor(full);
  return full;
}

int LocalWebServer::RequestCount(std::string_view path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map's transparent comparison finds a string_view without building a std::string.
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int LocalWebServer::totalRequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

// Returns a copy made under the lock, so the caller can read it while new requests are being
// logged.
std::vector<ServedRequest> LocalWebServer::Requests(std::string_view path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(path);
  return it == requests_.end() ? std::vector<ServedRequest>{} : it->second;
}

// held_ stays as it is, because it tracks answers that are still waiting and will lower it
// themselves.
void LocalWebServer::ResetCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_.clear();
  requests_.clear();
  total_ = 0;
}

// Returns at once when enough requests are already counted. Counts start again at ResetCounts, and
// a path left out because countedPaths was reached can only time out.
bool LocalWebServer::WaitForRequests(std::string_view path, int count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    auto it = counts_.find(path);
    return it != counts_.end() && it->second >= count;
  });
}

}  // namespace eng
