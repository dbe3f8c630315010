#include "shell/record_file.h"

#include <cstdint>
#include <optional>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "shell/texts.h"

namespace {

constexpr char kEndOfFile = 26;
constexpr size_t kMaxRun = 32;

// A cursor over the file's bytes, which end at the first byte 26.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(kEndOfFile))) {}

  std::string Line() {
    size_t end = bytes_.find('\r', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    std::string line(bytes_.substr(pos_, end - pos_));
    pos_ = end;
    return line;
  }

  // Past the next CR and the LF right after it.
  void NextLine() {
    size_t cr = bytes_.find('\r', pos_);
    if (cr == std::string_view::npos) {
      pos_ = bytes_.size();
      return;
    }
    pos_ = cr + 1;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }

  // Blanks and control bytes skipped, then a run of up to 32 printable bytes;
  // nothing at the end of the file.
  std::optional<std::string_view> Run() {
    while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) <= 32) ++pos_;
    if (pos_ >= bytes_.size()) return std::nullopt;
    size_t start = pos_;
    while (pos_ < bytes_.size() && pos_ - start < kMaxRun && static_cast<unsigned char>(bytes_[pos_]) > 32)
      ++pos_;
    return bytes_.substr(start, pos_ - start);
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+12", "-2147483648", "$1F" (a 32-bit pattern); anything else is nothing.
std::optional<int32_t> ParseInteger(std::string_view run) {
  if (!run.empty() && run[0] == '$') {
    if (run.size() == 1) return std::nullopt;
    uint64_t v = 0;
    for (char c : run.substr(1)) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
      if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  bool negative = !run.empty() && run[0] == '-';
  if (!run.empty() && (run[0] == '-' || run[0] == '+')) run.remove_prefix(1);
  if (run.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : run) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

void ReadInteger(Reader& in, int32_t& field) {
  auto run = in.Run();
  field = 0;
  if (run) {
    auto value = ParseInteger(*run);
    if (!value) throw plat::EInOutError(plat::kInvalidNumber);
    field = *value;
  }
  in.NextLine();
}

}  // namespace

void ParseRecord(std::string_view bytes, tmy& rec) {
  Reader in(bytes);
  rec.name = in.Line();
  in.NextLine();
  for (int32_t* field : {&rec.hi_score, &rec.spare, &rec.hits, &rec.misses}) ReadInteger(in, *field);
}

std::string FormatRecord(const tmy& rec) {
  std::string out = rec.name + "\r\n";
  for (int32_t v : {rec.hi_score, rec.spare, rec.hits, rec.misses}) out += std::to_string(v) + "\r\n";
  return out;
}

void TForm1::LoadScoreFile() { ParseRecord(plat::ReadWholeFile(plat::DataPath("\\dat\\my.dat")), rec); }

void TForm1::SaveScoreFile() {
  plat::WriteFileAtomically(plat::DataPath("\\dat\\my.dat"), FormatRecord(rec));
  plat::Application().ShowMessage(texts::kSaved);
}
