# tarnwick: `make run` opens the window, `make test` runs every test suite.
BUILD := build
JOBS ?= 2
SHELL := /bin/bash

.PHONY: all setup page backend run install uninstall package test test-layers test-docs test-unit test-page test-e2e test-install test-sanitizers sanitizer-builds test-fuzz bench fuzz fuzz-build clean

all: backend

# Installs missing Debian and npm packages; repeated only when the inputs change.
$(BUILD)/.setup-stamp: scripts/setup.sh $(wildcard ui/package-lock.json)
	@mkdir -p $(BUILD)
	scripts/setup.sh
	@touch $@

setup: $(BUILD)/.setup-stamp

# The page, built into dist/, and the page runtime the bridge puts into it, built into
# dist-runtime/, when their sources changed.
PAGE_SOURCES := $(shell find ui -path ui/node_modules -prune -o -type f -print 2>/dev/null)
dist/index.html: $(PAGE_SOURCES) | setup
	cd ui && npm run --silent build
	@touch $@

page: dist/index.html

$(BUILD)/CMakeCache.txt: | setup
	cmake -S backend -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

backend: $(BUILD)/CMakeCache.txt page
	cmake --build $(BUILD) -j$(JOBS)

run: backend
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then $(BUILD)/tarnwick; \
	else echo "no display: running under xvfb-run"; xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/tarnwick; fi

# Installs the release program with its launcher entry, icons, AppStream data, manual page and
# copyright below PREFIX, each path behind DESTDIR when that is set. The list of the files
# installed, DESTDIR included, is kept in INSTALL_MANIFEST for `make uninstall`: CMake's own
# install_manifest.txt leaves DESTDIR out and is written again by every install, `make package`
# included.
PREFIX ?= /usr/local
INSTALL_MANIFEST ?= $(BUILD)/installed-files.txt
install: backend
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > "$(INSTALL_MANIFEST)"

# Removes every file the last `make install` put on the system.
uninstall:
	@if [ ! -f "$(INSTALL_MANIFEST)" ]; then \
	  echo "no $(INSTALL_MANIFEST): nothing was installed from this build"; exit 1; fi
	xargs -d '\n' rm -f -- < "$(INSTALL_MANIFEST)"
	rm -f "$(INSTALL_MANIFEST)"

# The Debian package, in $(BUILD)/package/.
package: backend
	cd $(BUILD) && cpack -G DEB

# No source file includes from a layer above its own (util < core < bridge < gtk < app).
test-layers:
	scripts/check-layers.sh

# Every repository path that ARCHITECTURE.md and PORTING.md name exists.
test-docs:
	scripts/check-doc-paths.sh

test-unit: backend
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-page: setup
	@if [ -f ui/package.json ]; then cd ui && npm test; fi

# -noreset: an X server whose last client leaves starts over and meanwhile refuses new
# connections, which would fail a program started at that moment. XVFB_RUN may name a display
# of one's own (xvfb-run -n NUMBER ...).
XVFB_RUN ?= xvfb-run -a -s "-screen 0 1280x800x24 -noreset"
test-e2e: backend
	@if [ -d tests/e2e ]; then $(XVFB_RUN) /usr/bin/python3 -m pytest -q tests/e2e; fi

# The launcher entry and AppStream data validated, the Debian package built, its contents and
# lintian checked, the program installed into a temporary folder opening its window, and
# `make uninstall` taking it all away again.
test-install: backend
	@if [ -d tests/install ]; then $(XVFB_RUN) /usr/bin/python3 -m pytest -q tests/install; fi

# The unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer, and under
# ThreadSanitizer, each in a clang build directory of its own (clang builds these about twice as
# fast as gcc). The AddressSanitizer directory is the fuzzing build, so the fuzz targets come
# from it too; halt_on_error makes every report of UndefinedBehaviorSanitizer fatal, save the
# third-party ones in backend/fuzz/ubsan.supp.
# The app layer starts no threads of its own, so ThreadSanitizer leaves its tests out.
# Each program runs in shards, JOBS at a time (scripts/run-test-shards.sh), the longest first.
SANITIZED_TESTS := core_tests bridge_tests util_tests app_tests
THREAD_SANITIZED_TESTS := core_tests bridge_tests util_tests
SANITIZE_BUILD := $(BUILD)-address
FUZZ_TARGETS := fuzz_message fuzz_asset
CONFIGURE_ADDRESS := CC=clang CXX=clang++ cmake -S backend -B $(SANITIZE_BUILD) -DTARNWICK_FUZZ=ON \
  -DBUILD_TESTING=ON -DTARNWICK_SANITIZE= -DCMAKE_BUILD_TYPE=Debug >/dev/null
CONFIGURE_THREAD := CC=clang CXX=clang++ cmake -S backend -B $(BUILD)-thread \
  -DTARNWICK_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug >/dev/null

sanitizer-builds: setup page
	$(CONFIGURE_ADDRESS)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target $(SANITIZED_TESTS) $(FUZZ_TARGETS)
	$(CONFIGURE_THREAD)
	cmake --build $(BUILD)-thread -j$(JOBS) --target $(THREAD_SANITIZED_TESTS)

test-sanitizers: sanitizer-builds
	LSAN_OPTIONS=suppressions=$(CURDIR)/backend/tests/lsan.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/backend/fuzz/ubsan.supp \
	  JOBS=$(JOBS) scripts/run-test-shards.sh address,undefined $(SANITIZE_BUILD)/tests $(SANITIZED_TESTS)
	TSAN_OPTIONS=suppressions=$(CURDIR)/backend/tests/tsan.supp \
	  JOBS=$(JOBS) scripts/run-test-shards.sh thread $(BUILD)-thread/tests $(THREAD_SANITIZED_TESTS)

# The libFuzzer targets. `make fuzz` runs each for FUZZ_SECONDS from an optimised clang build
# of its own; `make test` for twenty seconds from the sanitizer build. Each run starts from a
# fresh copy of the target's committed seed corpus.
FUZZ_BUILD := $(BUILD)-fuzz
FUZZ_SECONDS ?= 300
fuzz-build: setup page
	@CC=clang CXX=clang++ cmake -S backend -B $(FUZZ_BUILD) -DTARNWICK_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	backend/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: setup page
	$(CONFIGURE_ADDRESS)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	backend/fuzz/run.sh $(SANITIZE_BUILD) 20

# The end-to-end tests and the install checks mostly wait for the window, leaving the cores
# half idle: the sanitizer builds run meanwhile at the lowest priority, so that they take only
# the time the tests leave unused. The page and the program are brought up to date first, so
# that the two never build them at once.
test: test-layers test-docs test-unit test-page
	@$(MAKE) --no-print-directory backend
	@echo "building for the sanitizers meanwhile at the lowest priority, output in $(BUILD)/sanitizer-builds.log"
	@nice -n 19 $(MAKE) --no-print-directory sanitizer-builds >$(BUILD)/sanitizer-builds.log 2>&1 & \
	builds=$$!; \
	$(MAKE) --no-print-directory test-e2e test-install; status=$$?; \
	if ! wait $$builds; then tail -n 60 $(BUILD)/sanitizer-builds.log; exit 1; fi; \
	exit $$status
	$(MAKE) --no-print-directory test-sanitizers test-fuzz

bench: backend
	cmake --build $(BUILD) -j$(JOBS) --target bench_programs
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); fi

clean:
	rm -rf $(BUILD) dist dist-runtime
