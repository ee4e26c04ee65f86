# Thin driver over CMake and its presets (CMakePresets.json). `make run` and
# `make test` set up a fresh Debian 12 machine first: `make deps` installs only
# the Debian packages that are missing.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings fail the build here, as in CI; `make run WERROR=OFF` for a newer compiler.
WERROR ?= ON
# Real package names only (no virtual ones, which dpkg-query never reports as
# installed); the test packaging_deps proves the list complete.
DEBIAN_PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev \
  qt6-tools-dev libqt6opengl6-dev xvfb clang-14 libclang-rt-14-dev \
  clang-format-14 fonts-liberation2 fonts-dejavu-core ser2net socat \
  libxcb-damage0-dev dpkg-dev file lrzsz
# sudo asks for the user's password where it needs one; the frontend setting
# goes through env, as sudo drops the caller's environment.
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test test-plain test-sanitize test-fuzz format-check hooks clean

all: build

deps:
	@missing=$$(for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake --preset plain -B $(BUILD) -DTARVELINK_WERROR=$(WERROR)
	@grep -qx 'TARVELINK_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt || cmake -B $(BUILD) -DTARVELINK_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tarvelink

# The suite runs three times: a plain build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets; and
# every C++ file must be formatted as .clang-format says.
test: format-check test-plain test-sanitize test-fuzz

format-check: configure
	cmake --build $(BUILD) --target format-check

# The test presets of CMakePresets.json hold each tree's environment.
test-plain: build
	ctest --preset plain --test-dir $(BUILD) -j $(JOBS)

test-sanitize: deps
	@[ -f $(BUILD)-asan/CMakeCache.txt ] || cmake --preset sanitize -B $(BUILD)-asan -DTARVELINK_WERROR=$(WERROR)
	@grep -qx 'TARVELINK_WERROR:BOOL=$(WERROR)' $(BUILD)-asan/CMakeCache.txt || cmake -B $(BUILD)-asan -DTARVELINK_WERROR=$(WERROR)
	cmake --build $(BUILD)-asan -j $(JOBS)
	ctest --preset sanitize --test-dir $(BUILD)-asan -j $(JOBS)

test-fuzz: deps
	@[ -f $(BUILD)-fuzz/CMakeCache.txt ] || cmake --preset fuzz -B $(BUILD)-fuzz -DTARVELINK_WERROR=$(WERROR)
	@grep -qx 'TARVELINK_WERROR:BOOL=$(WERROR)' $(BUILD)-fuzz/CMakeCache.txt || cmake -B $(BUILD)-fuzz -DTARVELINK_WERROR=$(WERROR)
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	ctest --preset fuzz --test-dir $(BUILD)-fuzz -j $(JOBS)

# Opt-in: a pre-commit hook that refuses C++ files clang-format would change.
hooks:
	git config core.hooksPath .githooks

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
