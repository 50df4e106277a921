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

# The local game server runs on loopback for as long as the game does (its log: build/server-data/server.log).
# Once its ready line is there the game downloads the server's hosts file (HOST_TYPE) from the folder
# the line names, logs in to the host it lists (TCP/UDP port SERVER_PORT) on real time, and trusts
# the CA certificate the server wrote for its downloads.
SERVER_PORT ?= 9933
HOST_TYPE   ?= DEV
run: build
	@mkdir -p $(BUILD)/server-data && rm -f $(BUILD)/server-data/server.log
	@$(BUILD)/server/kv_server --data-dir $(BUILD)/server-data --tcp-port $(SERVER_PORT) --udp-port $(SERVER_PORT) \
	  2>$(BUILD)/server-data/server.log & pid=$$!; \
	  trap 'kill $$pid 2>/dev/null; wait $$pid 2>/dev/null' EXIT; \
	  for i in $$(seq 100); do grep -q 'event=ready' $(BUILD)/server-data/server.log && break; \
	    kill -0 $$pid 2>/dev/null || break; sleep 0.1; done; \
	  ca=$$(sed -n 's/.*event=ready.* ca="\{0,1\}\([^" ]*\).*/\1/p' $(BUILD)/server-data/server.log); \
	  hosts=$$(sed -n 's/.*event=ready.* hosts="\{0,1\}\([^" ]*\/\)[^/" ]*.*/\1/p' $(BUILD)/server-data/server.log); \
	  if [ -z "$$ca" ] || [ -z "$$hosts" ]; then echo "kv_server did not start (see $(BUILD)/server-data/server.log)" >&2; exit 1; fi; \
	  $(BUILD)/game/korvessa --realtime --hosts "$$hosts" --host-type $(HOST_TYPE) --ca "$$ca" $(ARGS) && \
	  $(BUILD)/tools/drive_scenario/kv_drive_scenario tools/drive_scenario/scripts/figure_eight.txt --out $(BUILD)/drive_scenario

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: deps
	@cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Runs every fuzz target for FUZZ_SECONDS each, starting from its seed corpus.
fuzz-run: fuzz
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort | while read -r b; do "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_DIR) $(FUZZ_DIR)
