# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points for a fresh Debian 12 machine: `make run`, `make test`, `make bench`,
# `make package` (a .deb in build/) and `make install` (PREFIX, default /usr/local; DESTDIR);
# for CI also `make format-check` and `make test-sanitize`.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-asan
# Extra CMake options of the configure step, e.g. CMAKE_FLAGS=-DTESSARINE_WERROR=ON.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev \
            pdf2djvu djvulibre-bin fonts-liberation xvfb parallel qt6-svg-dev \
            desktop-file-utils appstream dpkg-dev file clang-format \
            libpoppler-cpp-dev libdjvulibre-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXE := $(BUILD_DIR)/tessarine-studio

.PHONY: deps build run test bench package install clean format-check test-sanitize

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    $(SUDO) apt-get update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# With a display the window opens; without one the bundled samples are converted into out/.
run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	    $(EXE); \
	else \
	    echo "No display found: converting the sample documents from the command line."; \
	    mkdir -p out && \
	    $(EXE) --convert --output-dir "$(CURDIR)/out" $(BUILD_DIR)/Samples; \
	    status=$$?; echo "Results are in $(CURDIR)/out"; ls -l out; exit $$status; \
	fi

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every C++ file of ours against .clang-format; names the files that differ.
format-check: deps
	find src tests tools bench -name '*.cpp' -o -name '*.h' | sort | \
	    xargs clang-format --dry-run -Werror

# The unit and widget tests once more (not the end-to-end ones), built with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_TESTS := test_core test_cli test_gui
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTESSARINE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS) --target $(SANITIZE_TESTS)
	cd $(SANITIZE_BUILD_DIR)/tests && for t in $(SANITIZE_TESTS); do \
	    QT_QPA_PLATFORM=offscreen \
	    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	    ./$$t --gtest_brief=1 || exit 1; done

bench: build
	QT_QPA_PLATFORM=offscreen bench/run.sh $(BUILD_DIR)

package: build
	cmake --build $(BUILD_DIR) --target package
	@ls -1 $(BUILD_DIR)/*.deb

# Builds when nothing is built yet, and otherwise only brings the build up to date, so that
# `sudo make install` after `make build` does not configure the build folder as root.
install:
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || $(MAKE) build
	cmake --build $(BUILD_DIR) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) out
