// The last few pictures loaded from files. An answer's flash and the
// background after it are the same few files all game long; reading one
// costs more than its pixels do to copy, and decoding it more again.
//
// A picture is found by its file's stamp (device, inode, size, change and
// modification times) when the file had been left alone for a while before
// it was read: any later write gives the file a newer stamp. A file changed
// too recently to tell is read and found by its bytes, every one of them.
// Only pictures that decoded are kept, and only small ones. A picture
// loaded from a kept one reads its pixels where they are kept until it is
// first written to (TBitmap), so kept pixels still read are never written.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_memory.h"

namespace plat {

struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const struct stat& st);

class RecentPictures {
 public:
  static constexpr size_t kCount = 5;  // a background, the flashes in play, the start
  static constexpr size_t kMaxBytes = size_t{1} << 20;  // of the file, and of its pixels
  // A stamp taken this soon after the file last changed may not change
  // with the next write: file times are only as fine as the kernel's tick.
  static constexpr int64_t kSettleSeconds = 2;

  struct Picture {
    std::string bytes;
    int32_t width = 0, height = 0;
    std::shared_ptr<const Pixels> pixels;  // null while empty
    FileStamp stamp;
    bool settled = false;  // the stamp alone finds it
    uint64_t used = 0;     // 0: empty
  };

  // The picture of a file whose stamp is the settled one of a kept picture.
  const Picture* FindByStamp(const FileStamp& stamp);
  // The picture whose file held these bytes; it takes the stamp of the file
  // just read, its bytes read at read_at_s (wall-clock seconds).
  const Picture* FindByBytes(const std::string& bytes, const FileStamp& stamp, int64_t read_at_s);
  // Keeps a decoded picture in the place of the least recently used,
  // reusing its storage unless a picture still reads it.
  void Keep(const std::string& bytes, const FileStamp& stamp, int64_t read_at_s, int32_t width, int32_t height,
            const uint32_t* pixels);

 private:
  void Stamp(Picture& p, const FileStamp& stamp, int64_t read_at_s);
  std::array<Picture, kCount> pictures_{};
  uint64_t clock_ = 0;
};

}  // namespace plat
