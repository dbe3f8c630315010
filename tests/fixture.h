// A headless TForm1 for handler tests: its own program folder (a temporary
// copy of cg/ and dat/), the virtual clock, scripted random draws, the
// dialogs and the sounds recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "shell/Unit1.h"

// Random(n) answers from a script, then from a fixed-seed generator; every
// draw is logged as (n, value).
class ScriptedRandom {
 public:
  ScriptedRandom();
  ~ScriptedRandom();
  void Push(std::initializer_list<int32_t> values) { script_.insert(script_.end(), values); }
  void Clear() { script_.clear(); log_.clear(); }
  size_t Pending() const { return script_.size(); }
  const std::vector<std::pair<int32_t, int32_t>>& Log() const { return log_; }
  // The n of every draw so far.
  std::vector<int32_t> Asked() const;
  void ClearLog() { log_.clear(); }

 private:
  int32_t Draw(int32_t n);
  std::deque<int32_t> script_;
  std::vector<std::pair<int32_t, int32_t>> log_;
  std::mt19937 fallback_{12345};
};

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the form (running FormCreate) in the prepared folder. Tests that
  // change the folder first call it themselves; otherwise SetUp does.
  virtual bool CreateFormInSetUp() const { return true; }
  void CreateForm();

  // A file below the temporary program folder, e.g. Path("dat/my.dat").
  std::filesystem::path Path(const std::string& relative) const { return folder_ / relative; }
  // Removes the folder now, for a process that ends without TearDown (a
  // death test's child).
  void RemoveFolder() const;
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;

  // Input as the platform delivers it: Key presses and releases a key, Hold
  // only presses it (a held key repeats its presses).
  void Key(uint16_t vk) {
    form->KeyDown(vk);
    form->KeyUp(vk);
  }
  void Hold(uint16_t vk) { form->KeyDown(vk); }
  void Keys(std::initializer_list<uint16_t> vks) {
    for (uint16_t k : vks) Key(k);
  }
  // Types a number on the keypad, then Enter.
  void Answer(int32_t value);
  void Advance(uint64_t ms) { plat::Application().AdvanceBy(ms); }
  // To the n-th tick of the desktop's clock: n ticks of Timer1 and Timer3.
  void Ticks(uint64_t n) { plat::Application().AdvanceClockTicks(n); }

  // The file names of every sound queued so far ("key.wav" ...), in order.
  std::vector<std::string> Sounds() const;
  const std::vector<plat::DialogRecord>& Dialogs() const { return plat::Application().Dialogs(); }

  std::unique_ptr<TForm1> form;
  ScriptedRandom random;

 private:
  std::filesystem::path folder_;
};
