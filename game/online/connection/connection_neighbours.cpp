/*
 * Implements the masking of user ids, the thin link from the login's dictionary source to the game
 * dictionary service, and the scripted answers of the recording neighbours. The recorder notes
 * each host or dictionary request before it answers.
 */
#include "game/online/connection/connection_neighbours.h"

#include <utility>

#include "game/content/db.h"

namespace game {

// The length is kept and the two characters at each end stay visible: "abcdefg" gives "ab***fg".
// Ids of up to six characters are starred whole.
std::string MaskUserId(const std::string& userId) {
  if (userId.size() <= 6) return std::string(userId.size(), '*');
  return userId.substr(0, 2) + std::string(userId.size() - 4, '*') + userId.substr(userId.size() - 2);
}

void DBDictionarySource::LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor) {
  db_.LoadDictionaries(dictVersion, std::move(dictionaryUrl), useLocalDBFileInEditor);
}

eng::Event<>& DBDictionarySource::onLoadDictionaries() { return db_.onLoadDictionaries; }

void RecordingConnectionNeighbours::LoadDictionaries(int, std::string url, bool) {
  dictionaryUrls.push_back(std::move(url));
  if (dictionaryLoadsAtOnce) dictionaryLoaded_.Invoke();
}

void RecordingConnectionNeighbours::GetHostAsync(HostType, const std::optional<ServerHostParams>& failedHost,
                                                 std::function<void(const ServerHostParams&)> callback) {
  failedHostsAsked.push_back(failedHost);
  if (forcedHost) {
    callback(*forcedHost);
    return;
  }
  if (holdHostChoice) {
    pendingHostCallback = std::move(callback);
    return;
  }
  if (hosts.empty()) return;
  // `nextHost_` keeps counting past the end, so the index is clamped: with two hosts, three calls
  // give hosts 0, 1 and 1.
  const ServerHostParams host = hosts[std::min(nextHost_, hosts.size() - 1)];
  ++nextHost_;
  callback(host);
}

ServerHostParams RecordingConnectionNeighbours::NextHostAfter(const ServerHostParams& host) const {
  for (std::size_t i = 0; i < hosts.size(); ++i)
    if (hosts[i].id == host.id) return hosts[(i + 1) % hosts.size()];
  return hosts.empty() ? host : hosts.front();
}

}  // namespace game
