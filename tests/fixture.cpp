/*
 * Prepares and clears away what a form test runs in, and stands in for its random source. The
 * random hook is a fixture member, so it is in place before SetUp builds a form. SetUp resets the
 * shared Application, fills the folder and names it as the program folder, and only then may
 * create the form. TearDown destroys the form before its folder goes.
 */
#include "tests/fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"

namespace fs = std::filesystem;

ScriptedRandom::ScriptedRandom() {
  // The hook holds this object's address, so the destructor must unhook it.
  plat::SetRandomSource([this](int32_t n) { return Draw(n); });
}

ScriptedRandom::~ScriptedRandom() { plat::SetRandomSource(nullptr); }

int32_t ScriptedRandom::Draw(int32_t n) {
  int32_t v;
  if (!script_.empty()) {
    // A scripted value is returned unchecked against n: after Push({7}), Draw(2) gives 7.
    v = script_.front();
    script_.pop_front();
  } else {
    // Needs n of at least 1; n = 30 gives 0 to 29.
    v = std::uniform_int_distribution<int32_t>(0, n - 1)(fallback_);
  }
  log_.emplace_back(n, v);
  return v;
}

std::vector<int32_t> ScriptedRandom::Asked() const {
  std::vector<int32_t> out;
  for (auto [n, v] : log_) out.push_back(n);
  return out;
}

void GameFixture::SetUp() {
  plat::Application().Initialize(plat::RunMode::Headless);
  // The virtual clock runs on through the tests of one process: each test
  // starts on a tick of it, whatever the test before left.
  plat::Application().AdvanceClockTicks(1);
  plat::Application().Title = plat::Cp932("Hollowmere");
  plat::Application().ClearDialogs();
  plat::Application().OnDialog = nullptr;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A parameterised test's names hold '/': one folder, not a tree whose
  // parents would be left behind.
  std::string name = "hollowmere-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                     std::to_string(::getpid());
  std::replace(name.begin(), name.end(), '/', '_');
  folder_ = fs::temp_directory_path() / name;
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  const fs::path source = HOLLOWMERE_SOURCE_DIR;
  for (const char* dir : {"cg", "dat"}) {
    // Made even without a source folder, since WriteFile creates no parent directories.
    fs::create_directories(folder_ / dir);
    if (fs::exists(source / dir))
      fs::copy(source / dir, folder_ / dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  plat::SetProgramFolder(folder_.string());
  if (CreateFormInSetUp()) CreateForm();
}

void GameFixture::TearDown() {
  form.reset();
  plat::Application().OnDialog = nullptr;
  plat::Application().ClearDialogs();
  RemoveFolder();
}

void GameFixture::RemoveFolder() const {
  std::error_code ec;
  // Entries can't be deleted from a dat folder that a test made read-only.
  fs::permissions(folder_ / "dat", fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(folder_, ec);
}

void GameFixture::CreateForm() {
  // The old form goes first, so two never exist together.
  form.reset();
  form = std::make_unique<TForm1>(plat::TWaveMix::Output::Manual);
  plat::Application().SetMainForm(form.get());
}

void GameFixture::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(folder_ / relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as an empty string.
std::string GameFixture::ReadFile(const std::string& relative) const {
  std::ifstream in(folder_ / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void GameFixture::Answer(int32_t value) {
  // 42 sends keys 100 and 98, then 13; value must not be negative.
  for (char c : std::to_string(value)) Key(static_cast<uint16_t>(96 + (c - '0')));
  Key(13);
}

std::vector<std::string> GameFixture::Sounds() const {
  std::vector<std::string> names;
  for (const std::string& p : form->WaveMix1.PlayedPaths()) names.push_back(fs::path(p).filename().string());
  return names;
}
