# Sonvel: the whole set-up on a fresh Debian 12 machine.
#   make demo       install what is missing, build, and show the engine at work
#   make test       the same set-up, then every test suite
#   make test-asan  the suites under AddressSanitizer and UndefinedBehaviorSanitizer
#   make test-tsan  the threading suites under ThreadSanitizer
#   make fuzz       the fuzz targets (clang), each run FUZZ_SECONDS seconds
#   make windows    the 32- and 64-bit SonvelSAPI.dll, cross-compiled
#   make test-windows  both DLLs registered and driven through COM under Wine,
#                   and the installer installed and uninstalled there
#   make installer  build/installer/SonvelSetup.exe: SnvSetup with the 32-bit
#                   engine, FontManager and the demo voice

SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need (the font manager's dialog is
# GTK 3 and is tested on a private Xvfb display).
PACKAGES := cmake ninja-build g++ make pkg-config git \
            libgtest-dev libgmock-dev libbenchmark-dev libbz2-dev \
            libasound2-dev clang libclang-rt-14-dev \
            libespeak-ng-dev wngerman libfftw3-dev \
            libgtk-3-dev libx11-dev libxtst-dev xvfb \
            speech-dispatcher speech-dispatcher-audio-plugins

# The Windows cross compilers, and Wine (32- and 64-bit) to run what they build.
WINDOWS_PACKAGES := g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools \
                    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
WINE_PACKAGES := wine wine32:i386 wine64 xvfb xauth

.PHONY: all deps build test test-asan test-tsan bench demo fuzz clean \
        deps-windows deps-wine windows test-windows installer

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	if [ "$$(id -u)" = 0 ]; then \
	  echo "Installing:$$missing"; \
	  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing; \
	else \
	  echo "Missing Debian packages. Run:"; \
	  echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	  exit 1; \
	fi

build/%/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset $* >/dev/null

build: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset release -j $(JOBS)

# The sanitizer builds speak with the release build's voice.
test-asan: build build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: build build/tsan/build.ninja
	cmake --build --preset tsan -j $(JOBS) --target thread_tests
	ctest --preset tsan -j $(JOBS)

FUZZ_SECONDS ?= 60
FUZZ_CORPUS := build/fuzz/corpus
FUZZ_TARGETS := fuzz_container fuzz_font_scanner fuzz_font_text fuzz_registry_file fuzz_rule_engine fuzz_preparser \
                fuzz_parser_data fuzz_parser_words \
                fuzz_duration_model fuzz_tone_model fuzz_tone_program \
                fuzz_intonation fuzz_phonfx fuzz_setup_archive fuzz_setup_script \
                fuzz_unit_pool fuzz_pcm_pool fuzz_segment_render fuzz_pitch_contour fuzz_ssml fuzz_phon2mseg fuzz_effect_text

# Rule sources and font texts whose rule texts seed the rule-text targets.
RULE_SEED_SOURCES := $(wildcard voices/*/*.rules tests/fixtures/*.rules) tests/fixtures/rule-sets.txt \
                     tests/text/PreParserFont.txt

# Seeds are the text fixtures built into fonts and the rule texts of the
# voice and the fixtures; each target keeps its own corpus between runs.
# Only the fuzz targets and the font tools are built there: the shared
# engine library does not link against the fuzzer's runtime.
fuzz: deps build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS) snvfont snvsetup-pack fuzz_rule_seeds
	@for t in $(FUZZ_TARGETS); do mkdir -p $(FUZZ_CORPUS)/$$t; done
	@for f in tests/fixtures/*.txt; do \
	  for t in fuzz_container fuzz_font_scanner fuzz_duration_model fuzz_tone_model fuzz_intonation fuzz_unit_pool fuzz_pcm_pool; do \
	    ./build/fuzz/tools/snvfont/snvfont build $$f -o $(FUZZ_CORPUS)/$$t/seed-$$(basename $$f .txt).snv || exit 1; \
	  done; \
	  cp $$f $(FUZZ_CORPUS)/fuzz_font_text/seed-$$(basename $$f); \
	done
	@cp tests/fixtures/*.reg $(FUZZ_CORPUS)/fuzz_registry_file/
	@for t in fuzz_rule_engine fuzz_preparser; do \
	  ./build/fuzz/fuzz/fuzz_rule_seeds $(FUZZ_CORPUS)/$$t $(RULE_SEED_SOURCES) >/dev/null || exit 1; \
	done
	@cp fuzz/seeds/parser-data-* $(FUZZ_CORPUS)/fuzz_parser_data/
	@cp fuzz/seeds/parser-words* $(FUZZ_CORPUS)/fuzz_parser_words/
	@# entry L+H* 0: move r0,#5; end
	@printf '\x08\x00\x00\x00\xa0\x20\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x05\x00\x00\x00\x00\x00\x00\x30' \
	  > $(FUZZ_CORPUS)/fuzz_tone_program/seed-move-end
	@# Intonation tables as bare DATA: a boundary tone, an accent, an AP type.
	@{ printf '\x01\x0a\x00\x00\x00\x00L-L%%'; head -c 12 /dev/zero; \
	   printf '\x01\x14\x00\x00\x00\x00L+H*'; head -c 12 /dev/zero; \
	   printf '\x01\x1e\x00\x00\x00\x00AP'; head -c 14 /dev/zero; \
	   printf '\x00\x01\x00\x00\x00\x00\x00\x00\x96\x00\x43\x00\x00\x00'; \
	} > $(FUZZ_CORPUS)/fuzz_intonation/seed-tables
	@# PhonFX: two rules, then the items of two words and a text reference.
	@printf '[Axiome_1]\xff\x7fR0=^\x27R\x27 @\x27r\x27\xff\x7fR1=^\x27@n$$\x27 @\x27n=\x27\xff\x00%b' \
	  '\x8a\x09\x6f\x10\x74\x00\xff\xff\x64\x09\x97\x00\xba\x00\x6b\x04\x86\x00\x6e\x00\xfe\xff' \
	  > $(FUZZ_CORPUS)/fuzz_phonfx/seed-words
	@# Phon2MSeg: words, the first ending an IP with H*, the second accented with a long stressed a.
	@printf '\x02\x11\x03\x00\x00\x01\x01\x00\x00\x08\x02\x00\x00\x01\x11' \
	  > $(FUZZ_CORPUS)/fuzz_phon2mseg/seed-words
	@# Effect texts: a format byte, then texts separated by NUL bytes.
	@cp fuzz/seeds/effect-text/* $(FUZZ_CORPUS)/fuzz_effect_text/
	@cp setup/installer/Setup.inf $(FUZZ_CORPUS)/fuzz_setup_script/seed-Setup.inf
	@cp tests/fixtures/ssml/*.ssml $(FUZZ_CORPUS)/fuzz_ssml/
	@rm -rf $(FUZZ_CORPUS)/setup-payload && mkdir -p $(FUZZ_CORPUS)/setup-payload && \
	  cp setup/installer/Setup.inf tests/fixtures/registry.reg $(FUZZ_CORPUS)/setup-payload/ && \
	  ./build/fuzz/setup/linux/snvsetup-pack tests/fixtures/rule-sets.txt $(FUZZ_CORPUS)/setup-payload \
	    $(FUZZ_CORPUS)/fuzz_setup_archive/seed-installer.bin
	@fuzz/render-seeds.sh $(FUZZ_CORPUS)/fuzz_segment_render $(FUZZ_CORPUS)/fuzz_pitch_contour
	@for t in $(FUZZ_TARGETS); do \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  ./build/fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -artifact_prefix=build/fuzz/ \
	    $(FUZZ_CORPUS)/$$t || exit 1; \
	done

bench: build
	./build/release/bench/sonvel_bench

DEMO_TEXT := Guten Tag! Heute ist Freitag, der 18. Dezember 2026. Der Zug nach Hamburg fährt um 14:30 Uhr \
             von Gleis 3 ab und braucht etwa 2 Stunden. Kommen Sie auch mit?

# Speaks with the demo voice (built into build/release/voices) into demo.wav
# and shows the events and, one line per unit, what the tokenizer made of the
# text; `make demo DEMO_VIEW=` shows the whole trace of every module instead.
# Until the synthesis modules exist the audio is silent.
DEMO_VIEW ?= --brief --only PreParserBase
demo: build
	./build/release/tools/sonvel/sonvel say "$(DEMO_TEXT)" -o demo.wav --events demo-events.jsonl
	@echo 'Events of the speak request:'
	@cat demo-events.jsonl
	@echo 'The units the modules send (chaintrace $(DEMO_VIEW); the whole trace: make demo DEMO_VIEW=):'
	@./build/release/tools/chaintrace/chaintrace $(DEMO_VIEW) --fonts build/release/voices "$(DEMO_TEXT)"

deps-windows: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"

deps-wine: deps
	@if ! dpkg --print-foreign-architectures | grep -qx i386; then \
	  if [ "$$(id -u)" != 0 ]; then \
	    echo "32-bit Wine needs the i386 architecture. Run:"; \
	    echo "  sudo dpkg --add-architecture i386"; \
	    exit 1; \
	  fi; \
	  dpkg --add-architecture i386; \
	fi
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINE_PACKAGES)"

windows: deps-windows
	cmake --preset windows-x86 >/dev/null
	cmake --build --preset windows-x86 -j $(JOBS)
	cmake --preset windows-x64 >/dev/null
	cmake --build --preset windows-x64 -j $(JOBS)

# The installer is packed here from the Windows stub (the same bytes as its
# own packing chain gives under Windows, which the Wine run checks).
INSTALLER_FOLDER := build/installer
installer: build windows
	rm -rf $(INSTALLER_FOLDER)
	mkdir -p $(INSTALLER_FOLDER)/payload
	cp setup/installer/Setup.inf build/windows-x86/engine/sapi/SonvelSAPI.dll \
	  build/windows-x86/fontmanager/win32/FontManager.exe \
	  build/release/voices/sonvel-demo.snv $(INSTALLER_FOLDER)/payload/
	./build/release/setup/linux/snvsetup-pack build/windows-x86/setup/windows/SnvSetup.exe \
	  $(INSTALLER_FOLDER)/payload $(INSTALLER_FOLDER)/SonvelSetup.exe
	@echo "$(INSTALLER_FOLDER)/SonvelSetup.exe"

test-windows: build windows deps-wine installer
	tests/windows/run-wine.sh build/windows-x86 build/windows-x64 build/release/tools/snvfont/snvfont
	xvfb-run -a tests/windows/run-setup-wine.sh build/windows-x86 $(INSTALLER_FOLDER)

clean:
	rm -rf build
