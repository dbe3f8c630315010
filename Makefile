# The two commands of the README, installing, and the benchmarks. Each does
# its own set-up.
BUILD  ?= build
JOBS   ?= $(shell nproc)
PREFIX ?= $(HOME)/.local

.PHONY: run test bench install uninstall deps configure build clean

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

install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@cmake -DPREFIX="$(PREFIX)" -DMANIFEST="$(abspath $(BUILD))/install_manifest.txt" -P scripts/uninstall.cmake

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target hollowmere_bench hollowmere_probe
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
