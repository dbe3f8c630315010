// Saving a file over the old one the way a careful editor does. The record
// file's and the posting file's writers use it, one save at a time:
//
//   plat::TSaveFile file(path);  // links followed, the folder locked
//   ... read the target again and decide ...
//   file.Replace(bytes);
#pragma once

#include <string>
#include <string_view>

namespace plat {

class TSaveFile {
 public:
  // Follows symbolic links from path to the file they name (which may not
  // exist yet) and takes an exclusive flock on that file's folder, so that
  // runs of the game sharing the folder save one after another. Without read
  // access to the folder there is no lock, and the save goes on without it.
  explicit TSaveFile(const std::string& path);
  ~TSaveFile();
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;

  // Where the bytes go: path with its links followed.
  const std::string& Target() const { return target_; }

  // Replaces the target with bytes: a temporary file of ours beside it,
  // written, fsync'ed and renamed over it, so an interrupted save leaves the
  // old file whole; the link, if any, stays. An existing file keeps its mode
  // and owner; a new one gets 0666 under the umask. Only a file we may write
  // is replaced: otherwise I/O error 5, the file untouched. Where no
  // temporary can be made (or given the file's owner), a writable file is
  // written in place. Throws EInOutError; no temporary is left on a failure.
  void Replace(std::string_view bytes);

  // Removes the temporaries an interrupted save of this file left behind.
  // Never fails: what cannot be removed stays.
  void RemoveStaleTemporaries();

 private:
  std::string target_;
  std::string folder_, name_;  // of the target; folder_ ends with '/'
  int lock_fd_ = -1;
};

}  // namespace plat
