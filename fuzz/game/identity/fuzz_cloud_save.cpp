// A saved game's bytes as the cloud record: decoded as UTF-8 text and read; a record that reads
// writes a text that reads back to the same record, and its entries can be looked up.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/text_decoding.h"
#include "game/identity/games_service_cloud_saver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  using Saver = game::GamesServiceCloudSaver;
  const std::string text =
      eng::DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(data), size), "cloud save");
  auto record = Saver::ParseRecordText(text);
  if (!record) return 0;
  (void)record.value().GetValue(Saver::USER_ID_KEY);
  const std::string written = eng::WriteRecordText(record.value());
  auto again = Saver::ParseRecordText(written);
  if (!again) std::abort();
  if (eng::WriteRecordText(again.value()) != written) std::abort();
  return 0;
}
