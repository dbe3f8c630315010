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
  // Each save beats the one before it (a save never replaces a better
  // record); names of two lengths make a torn write show.
  const auto record = [](int i) { return tmy{i % 2 ? "N" : "OLD HOLDER", 100 + i, 1, 3, i}; };
  WriteFile("dat/my.dat", FormatRecord(record(0)));
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int old_seen = 0, new_seen = 0, last = 0;
  for (int round = 0; round < 1000; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves as fast as saving allows, from the record on disk onwards.
      for (int i = last + 1;; ++i) {
        form->rec = record(i);
        try {
          if (!form->SaveScoreFile()) _exit(4);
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
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);
    const std::string now = ReadFile("dat/my.dat");
    tmy parsed;
    ParseRecord(now, parsed);
    const int i = parsed.hi_score - 100;
    ASSERT_TRUE(i >= last && now == FormatRecord(record(i))) << "round " << round << ": " << now.size() << " bytes";
    (i == last ? old_seen : new_seen)++;
    last = i;
  }
  // Both outcomes happened, so the kills really fell in the middle of saves.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
  // Temporaries of killed saves are cleared at the next start.
  CreateForm();
  for (const auto& e : std::filesystem::directory_iterator(Path("dat")))
    EXPECT_EQ(e.path().filename().string().rfind("my.dat.", 0), std::string::npos) << e.path();
}

}  // namespace
