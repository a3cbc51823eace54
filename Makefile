# The front door to the CMake build. Each target installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 180
SOAK_SECONDS ?= 600
SOAK_SEED ?= 1
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS) --test-dir

# $(call build,FOLDER,CMAKE OPTIONS,TARGETS)
define build
	cmake -S . -B $(1) -G Ninja $(2) >/dev/null
	cmake --build $(1) -j $(JOBS) $(if $(3),--target $(3))
endef

.PHONY: all run install test test-format test-native test-sanitizers test-fuzz bench fuzz soak format clean build-packages test-packages
.PHONY: packages
.PHONY: windows test-windows
.NOTPARALLEL:

all: build-packages
	$(call build,build)

run: build-packages
	$(call build,build,,Quorvelin)
	build/dist/Quorvelin

install: build-packages
	$(call build,build,,Quorvelin plugins documents)
	scripts/install-built build/dist

# $(call cross,FOLDER,TOOLCHAIN,CMAKE OPTIONS,TARGETS)
# CMake reads the toolchain only when it first configures a folder, and would warn that later runs leave it unused.
cross = $(call build,build/$(1),--toolchain cmake/windows/$(2).cmake --no-warn-unused-cli $(3),$(4))

# The debug build takes from ccache whatever the diagnostics leave unchanged, JUCE above all.
windows: build-packages
	@scripts/install-packages windows
	scripts/windows-sources build/windows-sources
	$(call build,build,,kivcontent documents)
	$(call cross,win64,win64,,Quorvelin plugins)
	$(call cross,win32,win32,,quorvelin_VST3 quorvelin_VST)
	$(call cross,win32-debug,win32,-DQUORVELIN_DIAGNOSTICS=ON,quorvelin_fx_VST3 quorvelin_fx_VST)
	rm -rf build/dist-win64 build/dist-win32
	cp -R build/win64/dist build/dist-win64
	mkdir build/dist-win32
	cp -R build/win32/dist/Quorvelin32.* build/win32-debug/dist/QuorvelinFX32.* build/dist-win32
	cp build/dist/*.pdf build/dist-win64
	cp build/dist/*.pdf build/dist-win32

# Every package first, so that sudo asks for the password at the start and not when its time has run out.
test: packages test-format test-native test-sanitizers test-fuzz test-windows

test-format: test-packages
	scripts/format --check

# These click, record or time a start in real time. They run after the others, and may try again: a stalled machine
# loses clicks and buffers.
LIVE_TESTS = '^test_(program|program_starts|documents|xio|plugin_in_ardour)$$'

test-native: all test-packages
	$(CTEST) build -E $(LIVE_TESTS)
	$(CTEST) build -R $(LIVE_TESTS) -j 1 --repeat until-pass:3

# The diagnostics ride on the sanitized application, so that they need no build of their own.
test-sanitizers: build-packages test-packages
	$(call build,build/asan,-DQUORVELIN_ENGINE_ONLY=ON -DQUORVELIN_SANITIZE=address$(comma)undefined)
	$(CTEST) build/asan -R ^test_engine
	$(call build,build/asan-app,-DQUORVELIN_SANITIZE=address$(comma)undefined -DQUORVELIN_DIAGNOSTICS=ON, \
		test_std test_ux test_plugin test_diagnostics)
	$(CTEST) build/asan-app -R '^test_(std|ux|plugin|diagnostics)$$'
	$(call build,build/tsan-app,-DQUORVELIN_SANITIZE=thread,test_engine_core test_plugin)
	build/tsan-app/bin/test_engine_core --gtest_filter='Threads.*'
	GTEST_FILTER='Soak.*' $(CTEST) build/tsan-app -R '^test_plugin$$'

# The program's test clicks and records in real time under Wine, and may try again like the live tests above.
WINE_TEST = scripts/with-wine /usr/bin/python3 -B -m unittest -v

test-windows: windows test-packages
	@scripts/install-packages wine
	$(call cross,win64,win64,,test_plugin_hosted)
	$(WINE_TEST) tests.windows.test_files tests.windows.test_wine.Harness tests.windows.test_wine.Ear \
		tests.windows.test_wine.Plugins
	for try in 1 2 3; do $(WINE_TEST) tests.windows.test_wine.Program && exit 0; done; exit 1

bench: all test-packages
	scripts/with-display build/bin/quorvelin_bench

FUZZ_OPTIONS = -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
	-DQUORVELIN_SANITIZE=address$(comma)undefined$(comma)fuzzer-no-link

fuzz: build-packages
	@scripts/install-packages fuzz
	$(call build,build/fuzz,$(FUZZ_OPTIONS),fuzz_buffers fuzz_calls fuzz_kit_file fuzz_sound_file)
	scripts/fuzz $(FUZZ_SECONDS)

# A few minutes of the sound-file fuzzer, whose corpus starts from the files that once held the reader up.
test-fuzz: build-packages
	@scripts/install-packages fuzz
	$(call build,build/fuzz,$(FUZZ_OPTIONS),fuzz_sound_file)
	scripts/fuzz $(FUZZ_TEST_SECONDS) fuzz_sound_file

soak: build-packages test-packages
	$(call build,build/asan-app,-DQUORVELIN_SANITIZE=address$(comma)undefined,test_plugin)
	$(call build,build/tsan-app,-DQUORVELIN_SANITIZE=thread,test_plugin)
	scripts/soak $(SOAK_SECONDS) $(SOAK_SEED) build/asan-app build/tsan-app

format: test-packages
	scripts/format

clean:
	rm -rf build

packages:
	@scripts/install-packages build test windows wine fuzz

build-packages:
	@scripts/install-packages build

test-packages:
	@scripts/install-packages test

comma := ,
