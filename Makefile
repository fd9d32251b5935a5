# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench run fuzz clean

all: build

deps:
	tools/deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benches
	tools/run-benches $(BUILD)

run: build
	tools/run-example $(BUILD)

# Fuzzes both print-file readers for FUZZ_SECONDS each (clang and libFuzzer).
FUZZ_SECONDS ?= 120
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUILLOMER_FUZZ=ON -DQUILLOMER_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target pws_fuzz pws_seeds pm7_fuzz
	build-fuzz/fuzz/pws_seeds build-fuzz/corpus/pws
	mkdir -p build-fuzz/corpus/pm7
	build-fuzz/fuzz/pws_fuzz -dict=fuzz/pws.dict -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/pws
	build-fuzz/fuzz/pm7_fuzz -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/pm7

clean:
	rm -rf $(BUILD)
