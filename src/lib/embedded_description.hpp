#pragma once
// The data that the build embeds (tools/embed_assets.cpp writes its definition): the description
// file's text, the front end's files brotli-compressed, the scripts' policy digests and the
// default window icon.
#include <cstddef>

namespace norvix::embedded {

struct File {
  const char* path;  // request path, "/index.html"
  const unsigned char* data;
  std::size_t size;
};

extern const char* const kConfig;
extern const std::size_t kConfigSize;
extern const File kAssets[];
extern const std::size_t kAssetCount;
extern const char* const kScriptDigests[];  // bundle, event module, core module, others
extern const std::size_t kScriptDigestCount;
extern const unsigned char* const kDefaultIcon;  // 32x32 RGBA, or kDefaultIconSize == 0
extern const std::size_t kDefaultIconSize;

}  // namespace norvix::embedded
