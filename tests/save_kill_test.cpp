// Saving the record killed at random moments: my.dat is afterwards always
// the old record or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "shell/record_file.h"
#include "tests/fixture.h"

namespace {

class SaveKilled : public GameFixture {};

TEST_F(SaveKilled, LeavesTheOldOrTheNewRecordWhole) {
  const tmy a{"OLD HOLDER", 100, 1, 3, 4};
  const tmy b{"N", 999999999, 1, 444444444, 0};
  const std::string a_bytes = FormatRecord(a), b_bytes = FormatRecord(b);
  WriteFile("dat/my.dat", a_bytes);
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 1000; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Alternate the two records as fast as saving allows.
      for (int i = 0;; ++i) {
        form->rec = i % 2 ? a : b;
        try {
          form->SaveScoreFile();
        } catch (...) {
          _exit(3);
        }
        plat::Application().ClearDialogs();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(gen)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    const std::string now = ReadFile("dat/my.dat");
    ASSERT_TRUE(now == a_bytes || now == b_bytes) << "round " << round << ": " << now.size() << " bytes";
    (now == a_bytes ? old_seen : new_seen)++;
  }
  // Both outcomes happened, so the kills really fell in the middle of saves.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
  // Temporary files of killed saves may stay behind, but never as my.dat.
  for (const auto& e : std::filesystem::directory_iterator(Path("dat")))
    if (e.path().filename().string().rfind("my.dat.", 0) == 0) std::filesystem::remove(e.path());
}

}  // namespace
