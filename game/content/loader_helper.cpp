/*
 * Gets pictures from the web or the built-in resources and hands them to a raw image or a texture
 * callback. The public load methods only pick the arguments for one of two coroutines, except
 * LoadTextureToImage, which does its work before it returns. FromWeb tries the disk cache, then
 * the resource storage, and writes what it downloaded back to the cache; FromResources reads
 * through the "texture" loader registered at the end. Both may outlive the target image, so the
 * raw pointer travels with a WeakObject that is asked before each use.
 */
#include "game/content/loader_helper.h"

#include <fstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/safe_call.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/content/db.h"
#include "game/content/rs.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"

namespace game {

namespace {

using resources::WeakObject;

/// A built-in picture.
class TextureAsset final : public eng::ResourceAsset {
 public:
  static constexpr std::string_view kResourceKind = "texture";
  explicit TextureAsset(std::shared_ptr<eng::Texture2D> t) : texture(std::move(t)) {}
  std::shared_ptr<eng::Texture2D> texture;
};

void LogCaught(const std::exception& e) { eng::Log::Error(std::string(e.what()) + " "); }

// Callers reject an empty name first; with one, the result would be the cache folder followed by a
// bare slash.
std::string CachePath(const std::string& name) { return LoaderHelper::ImageCacheFolder() + "/" + name; }

/// The cached picture of that name, or none.
std::shared_ptr<eng::Texture2D> ReadImageCache(const std::string& name) {
  if (name.empty()) return nullptr;
  try {
    const std::string path = CachePath(name);
    if (!eng::Files::Exists(path)) return nullptr;
    std::vector<std::uint8_t> bytes = LoaderHelper::ReadAllBytes(path);
    auto texture = std::make_shared<eng::Texture2D>(2, 2);
    // A file that does not decode counts as a miss, so FromWeb goes on to download the picture and
    // writes the file anew. An exception below has the same effect.
    if (!texture->LoadImage(bytes)) return nullptr;
    return texture;
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
    return nullptr;
  }
}

void WriteImageCache(const std::string& name, const eng::Texture2D& texture) {
  if (name.empty()) return;
  try {
    const std::string folder = LoaderHelper::ImageCacheFolder();
    if (!eng::Files::DirectoryExists(folder)) {
      eng::Status made = eng::Files::CreateDirectory(folder);
      // Failed statuses are turned into exceptions so that every failure ends in the one handler
      // below, which logs it and lets the caller carry on without a cached file.
      if (!made) throw std::runtime_error(made.error());
    }
    // The texture is encoded again, not stored as downloaded, so a file cached as "red.jpg" holds
    // PNG data. Reading it back works on the bytes alone and does not look at the extension.
    std::vector<std::uint8_t> png = texture.EncodeToPNG();
    if (png.empty()) throw std::runtime_error("Could not encode the texture as PNG");
    const std::string path = CachePath(name);
    eng::Status written = eng::Files::WriteBytes(path, png);
    if (!written) throw std::runtime_error(written.error());
    eng::Log::Info("File save success!!! " + path);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

/// The web routine: image cache first, then the storage. `image` is used only while `owner`
/// (its object) is alive; without an image the callback gets the texture.
eng::Routine FromWeb(std::string url, eng::IImageTarget* image, WeakObject owner, LoaderHelper::ImageCallback toImage,
                     LoaderHelper::TextureCallback toTexture) {
  // The parameters are taken by value because the routine is suspended and resumed after its
  // caller has returned; references to the caller's strings or callbacks would dangle by then.
  if (url.empty()) {
    eng::Log::Error("iconPath is empty!");
    co_return;
  }
  co_await eng::NextFrame{};
  const std::string name = LoaderHelper::ImageCacheFileName(url);
  if (std::shared_ptr<eng::Texture2D> cached = ReadImageCache(name)) {
    cached->SetWrapMode(eng::TextureWrapMode::Clamp);
    if (image) {
      // At least one frame has passed since the caller gave the pointer, so the image may have
      // been destroyed meanwhile. In that case the routine ends without touching it and without a
      // callback.
      if (owner.alive()) {
        image->SetTexture(cached);
        eng::SafeCall(toImage, url, image);
      }
    } else {
      eng::SafeCall(toTexture, url, cached);
    }
    co_return;
  }
  resources::ResourceStorage* storage = RS::ResStorage();
  if (!storage) {
    eng::Log::Error("The resource storage is not set up; RS.Init was not called");
    co_return;
  }
  std::shared_ptr<resources::ILoadingOperation<eng::Texture2D>> request =
      storage->LoadResource<eng::Texture2D>(owner, url);
  // Without a request the routine ends here quietly: no callback and no log line of its own.
  if (!request) co_return;
  while (!request->IsCompleted()) co_await eng::NextFrame{};
  try {
    const std::shared_ptr<eng::Texture2D>& texture = request->Resource();
    // True only when an image was asked for and has since gone. A texture request passes a null
    // image, so this stays false for it and the texture alone decides the branch below.
    const bool imageGone = image && !owner.alive();
    if (!imageGone && texture) {
      texture->SetWrapMode(eng::TextureWrapMode::Clamp);
      if (image) {
        image->SetTexture(texture);
        eng::SafeCall(toImage, url, image);
      } else {
        eng::SafeCall(toTexture, url, texture);
      }
      // Caching comes after delivery, and WriteImageCache catches its own exceptions, so a full
      // disk cannot cost the caller the picture. A download whose image has gone takes the other
      // branch and is not cached.
      WriteImageCache(name, *texture);
    } else {
      if (imageGone) eng::Log::Error("iconImage = null!");
      if (!texture) eng::Log::Error("request.asset = null! path = " + url);
    }
  } catch (const std::exception& e) {
    LogCaught(e);
  }
}

// Gives null both for a missing asset and for one of another kind, so callers need a single check.
std::shared_ptr<eng::Texture2D> TextureOf(const std::shared_ptr<eng::ResourceAsset>& asset) {
  auto t = std::dynamic_pointer_cast<TextureAsset>(asset);
  return t ? t->texture : nullptr;
}

eng::Routine FromResources(std::string path, eng::IImageTarget* image, WeakObject owner,
                           LoaderHelper::ImageCallback callback) {
  if (path.empty()) {
    eng::Log::Error("iconPath is empty!");
    co_return;
  }
  co_await eng::NextFrame{};
  // Registering before the request means that no separate setup call is needed before the first
  // built-in picture is loaded.
  LoaderHelper::RegisterTextureResources();
  std::shared_ptr<eng::ResourceRequest> request = eng::Resources::LoadAsync(path, TextureAsset::kResourceKind);
  while (!request->isDone()) co_await eng::NextFrame{};
  try {
    std::shared_ptr<eng::Texture2D> texture = TextureOf(request->asset());
    if (owner.alive() && texture) {
      image->SetTexture(texture);
      eng::SafeCall(callback, path, image);
    } else {
      if (!owner.alive()) eng::Log::Error("iconImage = null! iconPath=" + path);
      if (!texture) eng::Log::Error("request.asset = null! path = " + path);
    }
  } catch (const std::exception& e) {
    LogCaught(e);
  }
}

// Taken while the caller's pointer is still valid, before any waiting. FromResources and
// LoadTextureToImage have no null check of their own: for a null image they rely on the empty
// WeakObject not being alive.
WeakObject OwnerOf(eng::IImageTarget* image) { return image ? WeakObject(image->imageObject()) : WeakObject(); }

}  // namespace

std::string LoaderHelper::GetBaseUrlForWebImages() {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const CommonSettings* c = db ? db->GetCommonSettings() : nullptr;
  return c ? c->imagesBaseURL : CommonSettings::kDefaultImagesBaseURL;
}

std::string LoaderHelper::GetFullUrlForWebImage(std::string_view endPath) {
  return GetBaseUrlForWebImages() + std::string(endPath);
}

void LoaderHelper::LoadTextureToImageAsyncFromWeb(std::string url, eng::IImageTarget* iconImage,
                                                  ImageCallback callback) {
  TimeHelper::RunCoroutine(FromWeb(std::move(url), iconImage, OwnerOf(iconImage), std::move(callback), nullptr));
}

// The null image is what makes FromWeb take its texture branch and call the texture callback.
void LoaderHelper::LoadTextureAsyncFromWeb(std::string url, WeakObject owner, TextureCallback callback) {
  TimeHelper::RunCoroutine(FromWeb(std::move(url), nullptr, std::move(owner), nullptr, std::move(callback)));
}

void LoaderHelper::LoadTextureToImageAsync(std::string iconPath, eng::IImageTarget* iconImage, ImageCallback callback) {
  TimeHelper::RunCoroutine(FromResources(std::move(iconPath), iconImage, OwnerOf(iconImage), std::move(callback)));
}

void LoaderHelper::LoadTextureToImage(const std::string& iconPath, eng::IImageTarget* iconImage,
                                      const ImageCallback& callback) {
  if (iconPath.empty()) {
    eng::Log::Error("iconPath is empty!");
    return;
  }
  try {
    RegisterTextureResources();
    std::shared_ptr<eng::Texture2D> texture = TextureOf(eng::Resources::Load(iconPath, TextureAsset::kResourceKind));
    const bool alive = OwnerOf(iconImage).alive();
    if (alive && texture) {
      iconImage->SetTexture(texture);
      eng::SafeCall(callback, iconPath, iconImage);
    } else {
      if (!alive) eng::Log::Error("iconImage = null!");
      if (!texture) eng::Log::Error("texture = null! path = " + iconPath);
    }
  } catch (const std::exception& e) {
    LogCaught(e);
  }
}

std::vector<std::uint8_t> LoaderHelper::ReadAllBytes(const std::string& fileName) {
  // Opening at the end makes tellg return the file's length; the seekg below must then go back to
  // the start, or the read would find nothing left.
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Could not open " + fileName);
  const std::streamoff length = in.tellg();
  if (length < 0) throw std::runtime_error("Could not read the length of " + fileName);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  in.seekg(0);
  // An empty file skips the read and gives an empty vector; a read that comes up short is an
  // error, so no partly filled buffer is returned.
  if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length))
    throw std::runtime_error("Could not read " + fileName);
  return bytes;
}

std::string LoaderHelper::ImageCacheFileName(std::string_view url) {
  if (url.empty()) return {};
  // The query is cut off first because it may contain slashes itself: "img/red.png?from=a/b" must
  // give "red.png", not "b". Without a '?' find returns npos and substr keeps the whole text.
  const std::string_view beforeQuery = url.substr(0, url.find('?'));
  const std::size_t slash = beforeQuery.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? beforeQuery : beforeQuery.substr(slash + 1);
  // An address ending in a slash, such as "img/cars/", leaves an empty name, while "." and ".."
  // would point at folders and not at a file.
  if (name.empty() || name == "." || name == "..") return {};
  // The bytes are compared as unsigned, so those from 0x80 up, as in UTF-8 names, are not taken
  // for negative values below 0x20.
  for (unsigned char c : name)
    if (c == '\\' || c < 0x20 || c == 0x7f) return {};
  return std::string(name);
}

std::string LoaderHelper::ImageCacheFolder() { return eng::Files::persistentDataPath() + "/imagescache"; }

void LoaderHelper::RegisterTextureResources() {
  eng::Resources::RegisterLoader(
      std::string(TextureAsset::kResourceKind), {".png", ".jpg", ".jpeg"},
      [](eng::ResourceFile& file, std::string& error) -> std::shared_ptr<eng::ResourceAsset> {
        auto texture = std::make_shared<eng::Texture2D>(2, 2);
        if (!texture->LoadImage(file.bytes)) {
          error = texture->lastLoadError();
          return nullptr;
        }
        return std::make_shared<TextureAsset>(texture);
      });
}

}  // namespace game
