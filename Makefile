# The two commands a developer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
PRESET ?= dev

.PHONY: play test test-asan bench deps configure build screenshots clean

deps:
	@scripts/deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build out/$(PRESET) -j $(JOBS)

# Opens the game in a window; with no display it says so and runs one level headless.
play:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/play out/release

test:
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	@ctest --test-dir out/$(PRESET) --output-on-failure -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/bench out/release

screenshots:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/screenshots out/release docs/screenshots

clean:
	rm -rf out
