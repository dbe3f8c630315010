#include "shell/record_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/save_file.h"
#include "platform/text.h"
#include "shell/texts.h"

namespace {

constexpr char kEndOfFile = 26;
constexpr size_t kMaxRun = 32;
constexpr size_t kChunk = 65536;

// A cursor over the file's bytes, which end at the first byte 26, read in
// chunks from a source: the whole name line is consumed however long it is,
// but only its first kMaxKeptName bytes are kept.
class Reader {
 public:
  using Source = std::function<size_t(char*, size_t)>;  // 0 at the end
  explicit Reader(Source source) : source_(std::move(source)), buf_(kChunk) {}

  std::string Line() {
    std::string kept;
    bool cut = false;
    while (Fill()) {
      const char* start = buf_.data() + pos_;
      const size_t left = end_ - pos_;
      const void* cr = std::memchr(start, '\r', left);
      const size_t take = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : left;
      const size_t room = kMaxKeptName - kept.size();
      kept.append(start, std::min(take, room));
      cut = cut || take > room;
      pos_ += take;
      if (cr) break;
    }
    if (cut) DropSplitCharacter(kept);
    return kept;
  }

  // Past the next CR and the LF right after it.
  void NextLine() {
    while (Fill()) {
      const char* start = buf_.data() + pos_;
      const void* cr = std::memchr(start, '\r', end_ - pos_);
      if (!cr) {
        pos_ = end_;
        continue;
      }
      pos_ += static_cast<size_t>(static_cast<const char*>(cr) - start) + 1;
      if (Fill() && buf_[pos_] == '\n') ++pos_;
      return;
    }
  }

  // Blanks and control bytes skipped, then a run of up to 32 printable bytes;
  // nothing at the end of the file.
  std::optional<std::string> Run() {
    while (Fill() && static_cast<unsigned char>(buf_[pos_]) <= 32) ++pos_;
    if (!Fill()) return std::nullopt;
    std::string run;
    while (run.size() < kMaxRun && Fill() && static_cast<unsigned char>(buf_[pos_]) > 32) run += buf_[pos_++];
    return run;
  }

 private:
  // True while a byte is left; reads the next chunk when this one is used.
  bool Fill() {
    if (pos_ < end_) return true;
    if (ended_) return false;
    pos_ = 0;
    end_ = source_(buf_.data(), buf_.size());
    const void* eof = std::memchr(buf_.data(), kEndOfFile, end_);
    if (eof) end_ = static_cast<size_t>(static_cast<const char*>(eof) - buf_.data());
    ended_ = end_ == 0 || eof;
    return pos_ < end_;
  }

  // A name cut short must not end in the first half of a double-byte
  // character.
  static void DropSplitCharacter(std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      size_t len = plat::IsCp932LeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
      if (i + len > s.size()) break;
      i += len;
    }
    s.resize(i);
  }

  Source source_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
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

void ParseFields(Reader& in, tmy& rec) {
  rec.name = in.Line();
  in.NextLine();
  for (int32_t* field : {&rec.hi_score, &rec.spare, &rec.hits, &rec.misses}) ReadInteger(in, *field);
}

// The record the file at path holds now, as start-up would load it, for the
// comparison at save time; nothing when there is none to keep.
std::optional<tmy> RecordOnDisk(const std::string& path) {
  tmy on_disk;
  try {
    LoadRecordFile(path, on_disk);
  } catch (const plat::EInOutError& e) {
    // A bad number still leaves the score of the lines before it.
    if (e.ErrorCode() != plat::kInvalidNumber) return std::nullopt;
  }
  return on_disk;
}

// Another run of the game may have saved since this one started: its record
// stays unless rec beats it; what this run saved itself may be saved again.
// The folder is locked from the reading to the writing, and no longer.
bool SaveUnlessBeaten(const std::string& path, const tmy& rec) {
  plat::TSaveFile file(path);
  const std::optional<tmy> on_disk = RecordOnDisk(file.Target());
  if (on_disk && !(*on_disk == rec) && on_disk->hi_score >= rec.hi_score) return false;
  file.Replace(FormatRecord(rec));
  return true;
}

std::string RecordPath() { return plat::DataPath("\\dat\\my.dat"); }

}  // namespace

void ParseRecord(std::string_view bytes, tmy& rec) {
  Reader in([&bytes](char* buf, size_t size) {
    size_t n = std::min(size, bytes.size());
    std::memcpy(buf, bytes.data(), n);
    bytes.remove_prefix(n);
    return n;
  });
  ParseFields(in, rec);
}

void LoadRecordFile(const std::string& path, tmy& rec) {
  plat::TFileReader file(path);
  Reader in([&file](char* buf, size_t size) { return file.Read(buf, size); });
  ParseFields(in, rec);
}

std::string FormatRecord(const tmy& rec) {
  std::string out = rec.name + "\r\n";
  for (int32_t v : {rec.hi_score, rec.spare, rec.hits, rec.misses}) out += std::to_string(v) + "\r\n";
  return out;
}

void TForm1::LoadScoreFile() { LoadRecordFile(RecordPath(), rec); }

bool TForm1::SaveScoreFile() {
  if (!SaveUnlessBeaten(RecordPath(), rec)) {
    plat::Application().ShowMessage(texts::kRecordTaken);
    return false;
  }
  plat::Application().ShowMessage(texts::kSaved);
  return true;
}

void TForm1::RemoveStaleSaves() {
  for (const std::string& path : {RecordPath(), plat::DataPath(plat::Cp932("\\投稿.txt"))}) {
    plat::TSaveFile file(path);
    file.RemoveStaleTemporaries();
  }
}
