// Outside bytes as text: the result is always UTF-8, decoding it again changes nothing (but a second
// byte-order mark), and valid input comes back unchanged; the lone surrogate rewrite keeps the
// length and leaves nothing lone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const eng::DecodedText d = eng::DecodeUtf8Text(bytes);
  const eng::DecodedText again = eng::DecodeUtf8Text(d.text);
  if (again.replaced != 0) std::abort();
  if (!again.hadByteOrderMark && again.text != d.text) std::abort();  // a second mark may follow the first
  if (d.replaced == 0 && !d.hadByteOrderMark && d.text != bytes) std::abort();
  if (d.text.size() > 3 * size) std::abort();
  std::string json(bytes);
  const std::size_t lone = eng::CountLoneSurrogateEscapes(json);
  if (eng::ReplaceLoneSurrogateEscapes(json) != lone || json.size() != size) std::abort();
  if (eng::CountLoneSurrogateEscapes(json) != 0) std::abort();
  return 0;
}
