# The two commands of the README: `make play` and `make test`. Both install what they need first.
BUILD ?= build
JOBS ?= $(shell nproc)
BENCH_FILTER ?=
BENCH_OUT ?=
# Options for the game (empty: the game itself; --sandbox opens the planet sandbox).
PLAY_ARGS ?=

CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all setup play test bench fuzz format clean release debug

all: release

setup:
	@./scripts/setup

release: setup
	@cmake -S . -B $(BUILD)/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DWB_BUILD_TESTS=OFF -DWB_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/release -j $(JOBS) $(if $(TARGET),--target $(TARGET))

debug: setup
	@cmake -S . -B $(BUILD)/debug $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DWB_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/debug -j $(JOBS)

play: TARGET = worldbreaker
play: release
	@$(BUILD)/release/app/worldbreaker $(PLAY_ARGS)

test: debug
	@cd $(BUILD)/debug && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300

bench: release
	@$(BUILD)/release/bench/wb_bench \
		$(if $(BENCH_FILTER),--benchmark_filter='$(BENCH_FILTER)') \
		$(if $(BENCH_OUT),--benchmark_out='$(BENCH_OUT)' --benchmark_out_format=json)

fuzz: setup
	@cmake -S . -B $(BUILD)/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DWB_BUILD_FUZZ=ON -DWB_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
