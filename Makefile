# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench run sanitize fuzz clean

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

# The suite under AddressSanitizer with UndefinedBehaviorSanitizer and
# LeakSanitizer (build-asan), then under ThreadSanitizer (build-tsan).
sanitize: deps
	tools/sanitize $(JOBS)

# Runs every fuzz target of the print-file readers for FUZZ_SECONDS each, in
# FUZZ_JOBS processes (clang and libFuzzer), from seeds our own writers make.
# Findings land in build-fuzz/ as crash-*, leak-*, timeout-* or oom-* files.
FUZZ_SECONDS ?= 120
FUZZ_JOBS ?= 1
FUZZ_RUN = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	-artifact_prefix=build-fuzz/ $(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS))
fuzz: export UBSAN_OPTIONS ?= print_stacktrace=1
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUILLOMER_FUZZ=ON -DQUILLOMER_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	build-fuzz/fuzz/pws_seeds build-fuzz/corpus/pws
	build-fuzz/fuzz/pm7_seeds build-fuzz/corpus/pm7 build-fuzz/corpus/pm7_struct
	build-fuzz/fuzz/pws_fuzz $(FUZZ_RUN) -dict=fuzz/pws.dict build-fuzz/corpus/pws
	build-fuzz/fuzz/pm7_fuzz $(FUZZ_RUN) -dict=fuzz/pm7.dict build-fuzz/corpus/pm7
	build-fuzz/fuzz/pm7_struct_fuzz $(FUZZ_RUN) -dict=fuzz/pm7.dict build-fuzz/corpus/pm7_struct

clean:
	rm -rf $(BUILD)
