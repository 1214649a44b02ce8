# Set-up, build, run and test. `make run` and `make test` do everything on a fresh Debian machine.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

DEB_PACKAGES := build-essential cmake ninja-build pkg-config ccache clang-14 libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev zlib1g-dev libzip-dev \
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libimgui-dev libsdl2-dev libstb-dev \
  libmpfr-dev libgmp-dev libsndfile1-dev zip unzip python3 g++-aarch64-linux-gnu qemu-user \
  g++-arm-linux-gnueabihf g++-riscv64-linux-gnu g++-mingw-w64-x86-64-win32 wine64 \
  fonts-dejavu-core fonts-wqy-microhei xvfb xauth libgl1-mesa-dri nginx

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run serve test asan clang bench clean

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/qel-player

# Serves the sample package over loopback HTTP for `qel-player --host http://127.0.0.1:$(SERVE_PORT)`:
# the update-data document at /UpdateData.json, the package files under /CDN/Android/.
SERVE_PORT ?= 8081
SERVE_DIR := $(BUILD_DIR)/serve
serve: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target sample_package qel-player
	rm -rf $(SERVE_DIR) && mkdir -p $(SERVE_DIR)
	ln -s ../Content/CDN $(SERVE_DIR)/CDN
	cp Content/Server/UpdateData.json $(SERVE_DIR)/UpdateData.json
	@echo "Serving $(SERVE_DIR) at http://127.0.0.1:$(SERVE_PORT); try: $(BUILD_DIR)/bin/qel-player --host http://127.0.0.1:$(SERVE_PORT)"
	python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1 --directory $(SERVE_DIR)

test: build
	ctest --preset $(PRESET)

asan:
	$(MAKE) test PRESET=asan

clang:
	$(MAKE) test PRESET=clang

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
