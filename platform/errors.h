// The run time's exceptions. what() is always CP932 text, ready for the
// error box. Handlers let them propagate; the application reports them.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

// A file routine failed: a numeric code and its text.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  EInOutError(int code, const std::string& cp932_message) : Exception(cp932_message), code_(code) {}
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// A picture file could not be opened, or is not a bitmap.
class EFOpenError : public Exception {
  using Exception::Exception;
};
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// Well-known I/O error codes.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumber = 106;

// The text of an I/O error code: its own text where it has one, otherwise
// "I/O ｴﾗｰ (code)".
std::string IoErrorText(int code);

// The I/O error code for a failed system call's errno.
int IoErrorCodeFromErrno(int err, bool writing);

// The error box text: the message with a full stop appended when its last
// byte sorts after the full stop.
std::string ErrorBoxText(const std::string& cp932_message);

}  // namespace plat
