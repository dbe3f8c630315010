# The two commands of the README, and the benchmarks. Each does its own set-up.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test bench deps configure build clean

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd $(BUILD) && ./hollowmere

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target hollowmere_bench hollowmere_probe
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
