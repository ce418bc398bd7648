# Thin wrappers around CMake; docs/development.md lists what each target is for.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= ON
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

# The builds' own makes, one inside another, without a line for every folder they
# enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all build run test clean dos dosbox build-types install deb deb-check fresh-check dist web serve windows dist-windows

all: build

# Each target first installs what it needs and the machine lacks: its groups of
# tools/packages.txt, listed in docs/development.md. INSTALL_DEPS=no leaves the machine alone.
INSTALL_DEPS ?= yes
install_deps = @[ "$(INSTALL_DEPS)" = no ] || tools/install-deps.sh $(1)
# Configures BUILD once; a later cmake --build configures again when CMake's files change.
configure = @[ -f "$(BUILD)/CMakeCache.txt" ] || cmake -S . -B "$(BUILD)" -DCMAKE_CXX_COMPILER="$(CXX)" \
  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMORVISK_WERROR=$(WERROR)

build:
	$(call install_deps,build)
	$(configure)
	cmake --build "$(BUILD)" -j $(JOBS)

# Builds morvisk alone and starts it in this terminal; the application file
# lands in the folder make runs in. How it ended is said in words.
run:
	$(call install_deps,build)
	$(configure)
	cmake --build "$(BUILD)" -j $(JOBS) --target morvisk
	@status=0; "$(BUILD)/src/platform/entry/morvisk" || status=$$?; tools/run-ending.sh $$status

# Configured again, so that test tools installed since the first configure are found,
# and after the Windows build, whose programs the suite runs under wine. The
# tests' Python keeps its compiled modules in the build folder (its pycache
# beside Testing), not in the tree.
test: windows
	$(call install_deps,build test web dos deb)
	$(configure)
	@cmake "$(BUILD)" -DMORVISK_WINDOWS_BUILD="$$(realpath -m "$(WINDOWS_BUILD)")" >/dev/null
	cmake --build "$(BUILD)" -j $(JOBS)
	@status=0; PYTHONPYCACHEPREFIX="$$(realpath -m "$(BUILD)")/pycache" ctest --test-dir "$(BUILD)" --output-on-failure -j $(JOBS) \
	  --output-junit "$$(realpath -m "$(BUILD)")/Testing/results.xml" || status=$$?; \
	python3 tools/skipped-tests.py "$(BUILD)/Testing/results.xml"; exit $$status

clean:
	rm -rf "$(BUILD)"

# Installs under PREFIX, staged under DESTDIR when given. The build is configured
# for PREFIX first, since the manual pages name the installed paths.
install: build
	cmake -S . -B "$(BUILD)" -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	DESTDIR="$(DESTDIR)" cmake --install "$(BUILD)"

# The Debian package morvisk_VERSION_ARCH.deb, here, checked by lintian.
deb:
	$(call install_deps,deb)
	JOBS=$(JOBS) tools/make-deb.sh "$(BUILD)/deb"

# The release tarball morvisk-VERSION.tar.gz and its .sha256, here (tar and gzip
# alone, which every Debian has).
dist:
	tools/make-dist.sh .

# The package's contents, then apt-get install and remove in a fresh Debian root.
deb-check: deb
	tests/package/check_deb.sh "$(BUILD)/deb"

# The README's commands as root on a Debian that never saw the project (a root
# made by debootstrap, kept in /var/cache/morvisk), in namespaces of their own;
# each command's output in $(BUILD)/fresh-check.
fresh-check:
	$(call install_deps,fresh)
	tests/package/fresh_check.sh "$(BUILD)/fresh-check"

# Every build type with both compilers, each with the whole suite, in
# build-types/COMPILER-TYPE: for changes to the build or to compiler flags. All
# run whatever fails; the failed ones are listed at the end.
BUILD_TYPES ?= Debug Release RelWithDebInfo MinSizeRel
COMPILERS ?= g++ clang++
build-types:
	@failed=""; for cxx in $(COMPILERS); do for type in $(BUILD_TYPES); do \
	  $(MAKE) test BUILD=build-types/$$cxx-$$type BUILD_TYPE=$$type CXX=$$cxx || failed="$$failed $$cxx-$$type"; \
	done; done; \
	if [ -n "$$failed" ]; then echo "failed:$$failed"; exit 1; fi; echo "every build type passed"

# MORVISK.COM for DOS, built by the host g++ like everything else.
dos:
	$(call install_deps,build)
	$(configure)
	cmake --build "$(BUILD)" -j $(JOBS) --target morvisk_com
	@ls -l "$(BUILD)/src/platform/dos/MORVISK.COM"

# Starts MORVISK.COM in DOSBox, in the folder $(BUILD)/dosbox-c, which is drive C:.
dosbox: dos
	$(call install_deps,dos)
	mkdir -p "$(BUILD)/dosbox-c"
	cp "$(BUILD)/src/platform/dos/MORVISK.COM" "$(BUILD)/dosbox-c/"
	dosbox -c "mount c \"$$(realpath "$(BUILD)/dosbox-c")\"" -c "c:" -c "MORVISK"

# The web page, built by Debian's emscripten into build/web/ (index.html, its
# script, the wasm, and morvisk-single.html, which works opened from disk).
WEB_BUILD ?= build/web-build
WEB_OUT ?= build/web
PORT ?= 8000
export NODE_PATH := /usr/share/nodejs
web:
	$(call install_deps,web)
	@[ -f "$(WEB_BUILD)/CMakeCache.txt" ] || emcmake cmake -S . -B "$(WEB_BUILD)" -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS="-fexceptions" -DMORVISK_WEB_OUT="$$(realpath -m "$(WEB_OUT)")"
	cmake --build "$(WEB_BUILD)" -j $(JOBS)

# Serves build/web/ on 127.0.0.1 at port PORT.
serve: web
	python3 -m http.server --bind 127.0.0.1 --directory "$(WEB_OUT)" $(PORT)

# The Windows programs, cross-built by mingw-w64 into WINDOWS_BUILD: one build for
# every suite and build type, since its tests run the same programs under wine.
WINDOWS_BUILD ?= build/windows
windows:
	$(call install_deps,build windows)
	@[ -f "$(WINDOWS_BUILD)/CMakeCache.txt" ] || cmake -S . -B "$(WINDOWS_BUILD)" \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVISK_WERROR=$(WERROR)
	cmake --build "$(WINDOWS_BUILD)" -j $(JOBS)

# morvisk-VERSION-windows-x86_64.zip and its .sha256, here, from the Windows build.
dist-windows: windows
	tools/make-dist-windows.sh "$(WINDOWS_BUILD)" .
