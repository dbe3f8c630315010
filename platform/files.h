// The program's folder and whole-file reads and writes.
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

// The whole content of a file. Throws EInOutError.
std::string ReadWholeFile(const std::string& path);

// Replaces a file atomically: a temporary file in the same folder, written,
// flushed and fsync'ed, then renamed over path. On any failure the old file
// stays whole, the temporary file is removed and EInOutError is thrown.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace plat
