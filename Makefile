# The two everyday commands: `make play` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps configure build test play bench golden fuzz kill-trials soak clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Extra options reach the game through ARGS, e.g. make play ARGS="--size 720x1280".
play: build
	@$(BUILD_DIR)/frostaloo $(ARGS)

bench: build
	@$(BUILD_DIR)/frostaloo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Writes the golden sim dumps under tests/golden/ afresh, for a change of behaviour that is meant
# (the commit says which); the test golden.<name> compares against them byte for byte.
golden: build
	@cmake --build $(BUILD_DIR) --target golden

# The fuzz targets (fuzz/, docs/reliability.md): built with clang's libFuzzer under ASan and UBSan
# in build-fuzz/, each run for FUZZ_SECONDS, at most FUZZ_PARALLEL at once, each on FUZZ_FORK
# worker processes when that is above 0.
FUZZ_SECONDS ?= 10
FUZZ_PARALLEL ?= 6
FUZZ_FORK ?= 0
fuzz:
	@./scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DFROSTALOO_FUZZ=ON > build-fuzz.configure.log 2>&1 || (cat build-fuzz.configure.log; exit 1)
	@cmake --build build-fuzz -j$(JOBS) --target fuzz_targets
	@./scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_FORK)

# SIGKILL the game while it writes its saved settings, 100 times, and check every store it left.
kill-trials: build
	@$(BUILD_DIR)/frostaloo_kill_trials --trials 100

# The soak (docs/reliability.md): the bot plays SOAK_LEVELS levels in one process, a report every
# SOAK_REPORT; it fails when memory after the first report grows by more than 10 % or a count of
# what the engine holds keeps rising. SOAK_ARGS go to the sim as they are.
SOAK_LEVELS ?= 10000
SOAK_REPORT ?= 500
soak: build
	@./scripts/soak.sh $(BUILD_DIR)/frostaloo $(SOAK_LEVELS) $(SOAK_REPORT) $(SOAK_ARGS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz
