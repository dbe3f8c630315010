/*
 * Maps errno values to I/O codes and codes to CP932 messages, which EInOutError carries alongside
 * its code.
 */
#include "platform/errors.h"

#include <cerrno>

#include "platform/text.h"

namespace plat {

EInOutError::EInOutError(int code) : Exception(IoErrorText(code)), code_(code) {}

std::string IoErrorText(int code) {
  switch (code) {
    case kFileNotFound:
      return Cp932("ﾌｧｲﾙが見つかりません");
    case kInvalidNumber:
      return Cp932("入力値が数値ではありません");
    default: {
      std::string text = Cp932("I/O ｴﾗｰ (");
      text += std::to_string(code);
      text += ')';
      return text;
    }
  }
}

// The direction matters only for an unlisted errno: EIO gives 101 when writing and 100 when
// reading, while ENOENT gives 2 either way.
int IoErrorCodeFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    default:
      return writing ? kDiskWriteError : kDiskReadError;
  }
}

std::string ErrorBoxText(const std::string& message) {
  // Without the unsigned cast, CP932 bytes above 0x7F could compare as negative and Japanese
  // messages would get no stop; "I/O ｴﾗｰ (4)" gets none, since ')' sorts before '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace plat
