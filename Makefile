# Entry points for a fresh Debian 12 machine: `make run`, `make test`, `make bench`,
# `make package` (a .deb in build/) and `make install` (PREFIX, default /usr/local; DESTDIR).
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev \
            pdf2djvu djvulibre-bin fonts-liberation xvfb parallel qt6-svg-dev \
            desktop-file-utils appstream dpkg-dev file
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXE := $(BUILD_DIR)/tessarine-studio

.PHONY: deps build run test bench package install clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    $(SUDO) apt-get update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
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
	rm -rf $(BUILD_DIR) out
