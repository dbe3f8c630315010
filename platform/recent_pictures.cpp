#include "platform/recent_pictures.h"

#include <algorithm>

namespace plat {

FileStamp StampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec),
          static_cast<int64_t>(st.st_ctim.tv_sec), static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

const RecentPictures::Picture* RecentPictures::FindByStamp(const FileStamp& stamp) {
  for (Picture& p : pictures_)
    if (p.used != 0 && p.settled && p.stamp == stamp) {
      p.used = ++clock_;
      return &p;
    }
  return nullptr;
}

const RecentPictures::Picture* RecentPictures::FindByBytes(const std::string& bytes, const FileStamp& stamp,
                                                           int64_t read_at_s) {
  for (Picture& p : pictures_)
    if (p.used != 0 && p.bytes == bytes) {
      Stamp(p, stamp, read_at_s);
      p.used = ++clock_;
      return &p;
    }
  return nullptr;
}

void RecentPictures::Keep(const std::string& bytes, const FileStamp& stamp, int64_t read_at_s, int32_t width,
                          int32_t height, const uint32_t* pixels) {
  const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (bytes.size() > kMaxBytes || count > kMaxBytes / sizeof(uint32_t)) return;
  Picture* oldest = &pictures_[0];
  for (Picture& p : pictures_)
    if (p.used < oldest->used) oldest = &p;
  oldest->bytes.assign(bytes);
  oldest->width = width;
  oldest->height = height;
  // Reused only while no picture reads it. Only loads on the thread that
  // owns this list hand it out, so a count of one cannot grow meanwhile.
  if (oldest->pixels && oldest->pixels.use_count() == 1)
    std::const_pointer_cast<Pixels>(oldest->pixels)->assign(pixels, pixels + count);
  else
    oldest->pixels = std::make_shared<Pixels>(pixels, pixels + count);  // not const: reused later
  Stamp(*oldest, stamp, read_at_s);
  oldest->used = ++clock_;
}

// A file rewritten within the same tick of the file clock as it was read
// keeps its stamp: a stamp is trusted once the file's last change lies well
// before the read.
void RecentPictures::Stamp(Picture& p, const FileStamp& stamp, int64_t read_at_s) {
  // The same stamp on two pictures would find the older one first.
  for (Picture& other : pictures_)
    if (&other != &p && other.stamp == stamp) other.settled = false;
  p.stamp = stamp;
  p.settled = std::max(stamp.modified_s, stamp.changed_s) + kSettleSeconds <= read_at_s;
}

}  // namespace plat
