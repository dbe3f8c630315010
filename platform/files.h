// The program's folder, data paths, and reading files (saving is in save_file.h).
// Paths handed to the OS are UTF-8; the program's relative paths are CP932
// constants written with backslashes, as in "\cg\tujyo.bmp".
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The folder of the executable, ending with '/', whatever the current
// directory. Tests point it elsewhere with SetProgramFolder.
const std::string& ProgramFolder();
void SetProgramFolder(const std::string& folder);

// ProgramFolder() joined with a relative CP932 path such as "\dat\my.dat",
// as a UTF-8 path with '/' separators.
std::string DataPath(std::string_view relative_cp932);

// A regular file opened for reading, closed when the reader goes. Anything
// else at the path (a folder, a FIFO, a device) is refused at once with I/O
// error 5: opening never waits for a writer and never reads a device.
// Callers read it in pieces, so a huge file costs no memory of its own.
class TFileReader {
 public:
  explicit TFileReader(const std::string& path);  // throws EInOutError
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // Up to size bytes into buf; 0 at the end of the file. Throws EInOutError.
  size_t Read(char* buf, size_t size);

 private:
  int fd_;
};

}  // namespace plat
