# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points for a fresh Debian 12 machine: `make run`, `make test`, `make bench`,
# `make package` (a .deb in build-package/), `make install` (PREFIX, default /usr/local; DESTDIR) and
# `make uninstall`;
# for CI also `make format-check` and `make test-sanitize`.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-asan
# The package's own build folder, configured without the tests and the benchmarks.
PACKAGE_BUILD_DIR ?= build-package
# Extra CMake options of the configure step, e.g. CMAKE_FLAGS=-DTESSARINE_WERROR=ON.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev \
            pdf2djvu djvulibre-bin fonts-liberation xvfb parallel qt6-svg-dev \
            desktop-file-utils appstream dpkg-dev file clang-format xdg-utils jq \
            libpoppler-cpp-dev libdjvulibre-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXE := $(BUILD_DIR)/tessarine-studio

.PHONY: deps configure build run test bench package install uninstall clean format-check \
        test-sanitize

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    $(SUDO) apt-get update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What an install holds: the program, its assets and its install files (the manual page,
# the icon theme), without the tests and the benchmarks.
INSTALLED_TARGETS := tessarine-studio install_files
# The files that `make install` wrote, for `make uninstall`.
INSTALLED_LIST := $(BUILD_DIR)/installed-files.txt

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

# As root (CI), the tests that depend on the user's rights run once more as an
# unprivileged user; see tests/run-unprivileged.sh.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	tests/run-unprivileged.sh $(BUILD_DIR)

# Every C++ file of ours against .clang-format; names the files that differ.
format-check: deps
	find src tests tools bench -name '*.cpp' -o -name '*.h' | sort | \
	    xargs clang-format --dry-run -Werror

# The unit and widget tests once more (not the end-to-end ones), built with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_TESTS := test_platform test_core test_cli test_gui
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

# CPack builds every target of its build folder before it packs, so the package has a build
# folder of its own in which the tests and the benchmarks do not exist (after `make build`
# its compilations come from ccache).
package: deps
	cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	    -DTESSARINE_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS) --target package
	@ls -1 $(PACKAGE_BUILD_DIR)/*.deb

# Configures when nothing is configured yet, and otherwise only brings the build up to
# date, so that `sudo make install` after `make build` does not configure the build folder
# as root. An install into the system (DESTDIR empty) updates the caches that offer the
# program for PDF documents and show its icon, as the package's triggers do.
install:
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || $(MAKE) configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	cp $(BUILD_DIR)/install_manifest.txt $(INSTALLED_LIST)
	@[ -n "$(DESTDIR)" ] || cmake/refresh-desktop-caches.sh "$(PREFIX)"

# Removes the files that the last `make install` wrote (CMake's install manifest, kept
# apart from the one that staged installs of the tests overwrite), and no others: only
# entries below $(DESTDIR)$(PREFIX), files and links, never a folder but the program's own
# (share/tessarine-studio, share/doc/tessarine-studio) once empty.
uninstall:
	cmake -D MANIFEST="$(INSTALLED_LIST)" -D ROOT="$(DESTDIR)$(PREFIX)" -P cmake/Uninstall.cmake
	rm -f $(INSTALLED_LIST)
	@[ -n "$(DESTDIR)" ] || cmake/refresh-desktop-caches.sh "$(PREFIX)"

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(PACKAGE_BUILD_DIR) out
