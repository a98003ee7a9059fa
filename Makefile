# The two commands a developer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
PRESET ?= dev

.PHONY: play test test-asan bench fuzz fuzz-build deps configure build screenshots package clean soak asan-play memhold web web-serve web-test

# Compiles go through ccache when it is installed (and no launcher is set already): the fuzz build in
# `make test` then costs seconds once its tree has been built.
CCACHE := $(if $(CMAKE_CXX_COMPILER_LAUNCHER),,$(shell command -v ccache 2>/dev/null))
LAUNCHER := $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))
# Paths below the checkout are hashed relative to it, so clones in other folders share the cache.
export CCACHE_BASEDIR ?= $(CURDIR)

deps:
	@scripts/deps

configure: deps
	@cmake --preset $(PRESET) $(LAUNCHER) >/dev/null

build: configure
	@cmake --build out/$(PRESET) -j $(JOBS)

# Opens the game in a window; with no display it says so and runs one level headless. Builds only the
# program it runs (the game, or the simulator without a display), not the tests and benchmarks.
play: deps
	@target=$$(scripts/play --program); \
	if [ -x out/release/app/$$target ]; then echo "make play: bringing $$target up to date"; \
	else echo "make play: building $$target for the first time (release, $(JOBS) jobs; a few minutes on a small machine)"; fi; \
	cmake --preset release >/dev/null && cmake --build out/release -j $(JOBS) --target $$target
	@scripts/play out/release

# Also compiles the fuzz targets with the compiler they use (clang-14, out/fuzz), so code only clang
# refuses cannot land unseen; they run in `make fuzz`.
test:
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	@$(MAKE) --no-print-directory fuzz-build
	@ctest --test-dir out/$(PRESET) --output-on-failure -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/bench out/release

# Proofs (each also runs short in `make test`): saves survive 10,000 SIGKILLs; 50 levels of the bot's
# play under AddressSanitizer + UBSan with no report; resident memory over 500 attempts in one process.
soak: configure
	@cmake --build out/$(PRESET) -j $(JOBS) --target proof_save_kill
	@scripts/soak out/$(PRESET)

asan-play: deps
	@cmake --preset asan >/dev/null
	@cmake --build out/asan -j $(JOBS) --target magbots-sim
	@scripts/asan-play out/asan

memhold:
	@$(MAKE) --no-print-directory configure PRESET=release
	@cmake --build out/release -j $(JOBS) --target proof_memhold
	@scripts/memhold out/release

# Builds the libFuzzer targets (clang-14, ASan + UBSan) and runs each for FUZZ_SECONDS from its seed
# corpus; what they find goes to out/fuzz/corpus/<target>, crashing inputs to out/fuzz/crashes/<target>.
FUZZ_SECONDS ?= 60
# Inputs up to 256 kB: room for a 100,000-deep array (libFuzzer would otherwise cap them near the
# largest seed, a few kB for the levels).
FUZZ_MAX_LEN ?= 262144
FUZZ_TARGETS = save_fuzz settings_fuzz font_fuzz level_fuzz level_build_fuzz so_weapon_fuzz so_powerup_fuzz shop_fuzz recording_fuzz
fuzz-build: deps
	@cmake --preset fuzz $(LAUNCHER) >/dev/null
	@cmake --build out/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@failed=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p out/fuzz/corpus/$$t out/fuzz/crashes/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  out/fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -print_final_stats=1 \
	    -artifact_prefix=out/fuzz/crashes/$$t/ out/fuzz/corpus/$$t $$(cat out/fuzz/fuzz/$$t.seeds) \
	    || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failed:$$failed (inputs in out/fuzz/crashes/)"; exit 1; fi

# The Debian package of the release build, out/release/magbots_<version>_<arch>.deb (cmake/Package.cmake).
package:
	@$(MAKE) --no-print-directory build PRESET=release
	@cmake --build out/release --target package

screenshots:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/screenshots out/release docs/screenshots

# The game as a web page (WebAssembly + WebGL2) in out/web/; its own tool chain (scripts/deps-web) and
# libraries (scripts/web-libs), so `make test` needs none of it. web-serve serves it on this machine's
# network (WEB_PORT, default 8080); web-test plays it in headless Chromium (scripts/webcheck).
WEB_PORT ?= 8080
web:
	@JOBS=$(JOBS) scripts/web

web-serve: web
	@scripts/web-serve out/web $(WEB_PORT)

web-test: web
	@scripts/webcheck out/web

clean:
	rm -rf out
