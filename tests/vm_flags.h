// What the kernel says of one of our own mappings, for the huge-page tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

inline bool KernelHasHugePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

// The VmFlags line of the mapping holding `address` in our smaps; empty when
// no mapping holds it.
inline std::string VmFlagsAt(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) inside = address >= from && address < to;
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

// "hg": marked for transparent huge pages (MADV_HUGEPAGE).
inline bool MarkedForHugePages(uintptr_t address) { return VmFlagsAt(address).find(" hg") != std::string::npos; }

// Every mapping marked so, [from, to), read at once: for checking many
// addresses.
inline std::vector<std::pair<uintptr_t, uintptr_t>> MarkedRanges() {
  std::vector<std::pair<uintptr_t, uintptr_t>> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  unsigned long from = 0, to = 0;
  while (std::getline(smaps, line)) {
    unsigned long a = 0, b = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2) from = a, to = b;
    if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) out.emplace_back(from, to);
  }
  return out;
}
