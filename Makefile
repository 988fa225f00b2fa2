# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points for a fresh Debian 12 machine: `make run`, `make test`, `make bench`,
# `make package` (a .deb in build-package/), `make install` (PREFIX, default /usr/local; DESTDIR) and
# `make uninstall`;
# for CI also `make format-check`, `make test-sanitize` and `make check-windows`.
# Each builds only what it uses: `make run` the program and the files it reads, `make test`
# the program, the tests and what they check (not the benchmarks), `make bench` the program
# and the benchmarks.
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
            libpoppler-cpp-dev libdjvulibre-dev tesseract-ocr tesseract-ocr-eng
# The Windows compiler of `make check-windows` (installed by `make deps-windows`).
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXE := $(BUILD_DIR)/tessarine-studio

.PHONY: deps deps-windows configure build run test bench package install uninstall clean \
        format-check test-sanitize check-windows

# Installs those of the packages $(1) that are missing. sudo passes on no environment of its
# caller, so DEBIAN_FRONTEND goes through `env` behind it.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# What `make run` starts: the program, and the cursors, icons and samples it reads.
RUN_TARGETS := tessarine-studio assets
# Every target but the benchmarks (which are left out of `all`): the program, the tests and
# what the tests check (the install files, the manual page, the screenshot tool).
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What an install holds: the program, its assets and its install files (the manual page,
# the icon theme), without the tests and the benchmarks.
INSTALLED_TARGETS := tessarine-studio install_files
# What `make install` wrote and made, for `make uninstall`: the files (CMake's install
# manifest, kept apart from the one that staged installs of the tests overwrite), and the
# folders and desktop caches that were not there before (see cmake/install-recorded.sh).
INSTALLED_LIST ?= $(BUILD_DIR)/installed-files.txt
INSTALLED_MADE ?= $(BUILD_DIR)/installed-made.txt

# With a display the window opens; without one the bundled samples are converted into out/.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)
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
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; optimised and with line
# tables only (-O1 -g1), which the sanitizers' reports need and which compile much faster.
SANITIZE_TESTS := test_platform test_core test_cli test_gui
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DTESSARINE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS) --target $(SANITIZE_TESTS)
	cd $(SANITIZE_BUILD_DIR)/tests && for t in $(SANITIZE_TESTS); do \
	    QT_QPA_PLATFORM=offscreen \
	    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	    ./$$t --gtest_brief=1 || exit 1; done

# The layers below the window and the Windows files of the platform layer (its windows/
# folder and its shared files), compiled for Windows by MinGW-w64 against the Qt headers
# of this machine, for their syntax and types only: nothing is built or linked. Qt's Linux
# headers say "dllimport" where a Windows build of Qt says nothing more (-Wno-attributes).
# DjVuLibre's header lies in /usr/include, which the Windows compiler must not search
# (glibc's headers are there): a folder of its own links to it alone. The definitions that
# CMake gives core/AppInfo.cpp are stand-ins.
WINDOWS_CXX := x86_64-w64-mingw32-g++-posix
WINDOWS_CHECK_DIR ?= build-windows-check
WINDOWS_CHECK_FLAGS = -std=c++17 -fsyntax-only -Wno-attributes -D_WIN32_WINNT=0x0A00 \
    -DUNICODE -D_UNICODE -DQT_CORE_LIB -DTESSARINE_VERSION='"0"' -DTESSARINE_APP_ID='"id"' \
    -I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore \
    -Isrc -Isrc/core -Isrc/platform -I$(WINDOWS_CHECK_DIR) \
    $(shell pkg-config --cflags-only-I poppler-cpp)
check-windows: deps deps-windows
	mkdir -p $(WINDOWS_CHECK_DIR)
	ln -sfn "$$(pkg-config --variable=includedir ddjvuapi)/libdjvu" $(WINDOWS_CHECK_DIR)/libdjvu
	@{ find src/core src/cli src/platform/windows -name '*.cpp'; \
	   find src/platform -maxdepth 1 -name '*.cpp'; } | LC_ALL=C sort | \
	    xargs -P $(JOBS) -n 4 $(WINDOWS_CXX) $(WINDOWS_CHECK_FLAGS)
	@echo "The Windows files compile for Windows (syntax and types)."

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS) benchmarks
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
	DESTDIR="$(DESTDIR)" cmake/install-recorded.sh $(BUILD_DIR) "$(PREFIX)" \
	    $(INSTALLED_LIST) $(INSTALLED_MADE)

# Removes what the last `make install` wrote below the same DESTDIR and PREFIX, and no
# more: the files and links of its manifest, the caches its refresh wrote anew once nothing
# else is left beside them, and the folders it made once empty (see cmake/Uninstall.cmake);
# an install into the system then has its caches refreshed without the program's entries.
uninstall:
	cmake -D MANIFEST="$(INSTALLED_LIST)" -D MADE="$(INSTALLED_MADE)" -D DESTDIR="$(DESTDIR)" \
	    -D PREFIX="$(PREFIX)" -P cmake/Uninstall.cmake
	rm -f $(INSTALLED_LIST) $(INSTALLED_MADE)
	@[ -n "$(DESTDIR)" ] || cmake/refresh-desktop-caches.sh "$(PREFIX)"

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(PACKAGE_BUILD_DIR) $(WINDOWS_CHECK_DIR) out
