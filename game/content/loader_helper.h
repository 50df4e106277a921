#pragma once
// How screens put pictures into raw images. Web pictures go through the game's resource storage
// with a local PNG cache in front of it: the folder "imagescache" under the persistent data folder,
// one file per image named after the last path segment of its address without the query, read
// before any download, never expired, overwritten by each new download of that name. A name that
// is empty, ".", "..", or holds a separator or a control character is not used: such images skip
// the disk cache. Built-in pictures are read from the built-in resources by path (kind "texture").
//
// Every routine runs on TimeHelper (RunCoroutine), waits one frame before it looks at the cache or
// the resources, and polls its load once a frame. Callbacks run on success only, through SafeCall.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image_target.h"
#include "engine/image/texture2d.h"
#include "game/content/resources/weak_object.h"

namespace game {

class LoaderHelper {
 public:
  using ImageCallback = std::function<void(const std::string&, eng::IImageTarget*)>;
  using TextureCallback = std::function<void(const std::string&, std::shared_ptr<eng::Texture2D>)>;

  /// The dictionary's CommonSettings.imagesBaseURL (its default before a dictionary is loaded).
  static std::string GetBaseUrlForWebImages();
  /// The base URL followed by the path (no separator inserted).
  static std::string GetFullUrlForWebImage(std::string_view endPath);

  /// A web image into a raw image, which becomes the texture's owner in the storage.
  static void LoadTextureToImageAsyncFromWeb(std::string url, eng::IImageTarget* iconImage, ImageCallback callback);
  /// A web image as a texture owned in the storage by `owner`.
  static void LoadTextureAsyncFromWeb(std::string url, resources::WeakObject owner, TextureCallback callback);
  /// A built-in image into a raw image, loaded asynchronously.
  static void LoadTextureToImageAsync(std::string iconPath, eng::IImageTarget* iconImage, ImageCallback callback);
  /// The same at once.
  static void LoadTextureToImage(const std::string& iconPath, eng::IImageTarget* iconImage, const ImageCallback& callback);

  /// The whole file; errors (std::runtime_error) go to the caller.
  static std::vector<std::uint8_t> ReadAllBytes(const std::string& fileName);

  /// The image cache file name of an address: its last path segment without the query; empty when
  /// that is not a usable file name (see above).
  static std::string ImageCacheFileName(std::string_view url);
  /// The image cache folder: persistent data folder + "/imagescache".
  static std::string ImageCacheFolder();
  /// Makes built-in ".png", ".jpg" and ".jpeg" files loadable as kind "texture".
  static void RegisterTextureResources();
};

}  // namespace game
