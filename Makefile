# Entry points: `make run` builds and runs the game, `make test` builds and runs every test.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
CMAKE_GEN := -G Ninja
FUZZ_SECONDS ?= 60
# Arguments of the game (`make run ARGS=--drive-demo` shows the headless drive demo instead).
ARGS      ?=

.PHONY: all deps build run test test-asan fuzz fuzz-run bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

# The local game server runs on loopback for as long as the game does (scripts/run-game.sh; its log:
# build/server-data/server.log); the game logs in to it on real time. Only the game and the server
# are built for it. A second `make run` while one runs refuses and leaves the first alone.
SERVER_PORT ?= 9933
HOST_TYPE   ?= DEV
RUN_TARGETS := korvessa kv_server
run: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@bash scripts/run-game.sh $(BUILD) $(SERVER_PORT) $(HOST_TYPE) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: deps
	@cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target kv_fuzzers

# Runs every fuzz target for FUZZ_SECONDS each, starting from its seed corpus, one per core.
fuzz-run: fuzz
	@FUZZ_PARALLEL=$${FUZZ_PARALLEL:-$(JOBS)} bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort | while read -r b; do "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_DIR) $(FUZZ_DIR)
