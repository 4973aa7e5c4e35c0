# The two commands of the README: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# What building and running needs, and what only the tests need (among it
# the package build of the install test, and an xterm on a virtual X
# display for a window that grows).
BUILD_PACKAGES = g++ cmake make libncurses-dev pkg-config libcairo2-dev libfontconfig-dev libfreetype-dev \
                 fonts-dejavu-core libofx-dev
TEST_PACKAGES  = libgtest-dev tmux locales poppler-utils hledger ledger beancount python3 python3-ofxparse $(DEB_PACKAGES) \
                 debhelper xvfb xterm xdotool
# What `make deb` needs besides the Build-Depends of debian/control.
DEB_PACKAGES   = dpkg-dev lintian
PACKAGES = $(BUILD_PACKAGES)
# The programs, the help file and the sample-data tool: all that `make run`
# and an installation need.
PROGRAM_TARGETS = utilqv7 quorvale_data quorvale_pdf standin_main standin_setup helpfile mkdata
DEMO     = $(BUILD)/demo

.PHONY: all deps test-deps check-deps build programs run test bench demo clean
.PHONY: install uninstall deb test-sanitize fuzz-deps fuzz-build fuzz fuzz-ci

all: build

# Installs the Debian packages of PACKAGES that are missing (as root), or
# names the one apt-get line to run otherwise.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Run:  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

test-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BUILD_PACKAGES) $(TEST_PACKAGES)"

# Only names the build packages that are missing; installs nothing.
check-deps:
	@missing=""; for p in $(BUILD_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Missing packages to build with. Install them:  apt-get install -y$$missing"; exit 1; fi

# The first configuration takes in the tests only where GoogleTest is
# installed; `make test` turns them on.
$(BUILD)/CMakeCache.txt:
	testing=OFF; dpkg -s libgtest-dev >/dev/null 2>&1 && testing=ON; \
	cmake -S . -B $(BUILD) -DBUILD_TESTING=$$testing

programs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

# The tests' build turns every compiler warning into an error (QV_WERROR).
build: test-deps $(BUILD)/CMakeCache.txt
	grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt && grep -q '^QV_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DQV_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# A ready-to-use directory: the programs, the stand-ins, a configuration
# with empty paths (data and programs in the directory itself), the check
# format CHEKFORM.CFM (the editor's default layout) and the sample
# data of tools/demo-data.txt, its dates moved to end in DEMO_MONTH. The
# sample is written when it is missing or its description changed, and
# written again for a new month only while its files are as they were
# written (mkdata --renew), so data changed in the demo stays.
DEMO_MONTH ?= $(shell date +%Y-%m)

demo: programs
	mkdir -p $(DEMO)
	cp -f $(BUILD)/bin/* $(DEMO)/
	[ -f $(DEMO)/CONFIG.QV7 ] || cp tools/CONFIG.QV7 $(DEMO)/CONFIG.QV7
	[ -f $(DEMO)/CHEKFORM.CFM ] || cp tools/CHEKFORM.CFM $(DEMO)/CHEKFORM.CFM
	if [ ! -f $(DEMO)/ACCOUNT.QV7 ] || [ tools/demo-data.txt -nt $(DEMO)/ACCOUNT.QV7 ]; then \
	  $(BUILD)/tools/mkdata --month $(DEMO_MONTH) tools/demo-data.txt $(DEMO); \
	else $(BUILD)/tools/mkdata --month $(DEMO_MONTH) --renew tools/demo-data.txt $(DEMO); fi

run: demo
	cd $(DEMO) && QV7=$${QV7:-589} ./UTILQV7.OVL

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every benchmark program of $(BUILD)/bench/ (the floors they run live in
# $(BUILD)/bench/floors/); one that fails fails the target after the others ran.
bench: build
	@status=0; for b in $(BUILD)/bench/*; do \
	  if [ -f $$b ] && [ -x $$b ]; then $$b || { echo "$$b failed"; status=1; }; fi; done; exit $$status

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(DEB_BUILD)

# ---- installation ------------------------------------------------------------
# `install` is cmake --install of a Release build of the programs alone in
# INSTALL_BUILD, made with what is installed (it never installs packages;
# INSTALL_CMAKE_FLAGS are added to its configuration), into PREFIX under
# DESTDIR; CMakeLists.txt says what goes where. The programs are stripped
# (INSTALL_STRIP= keeps their symbols).
PREFIX  ?= /usr/local
DESTDIR ?=
INSTALL_BUILD ?= build-release
INSTALL_STRIP ?= --strip
INSTALL_CMAKE_FLAGS ?=
LIBDIR   = $(DESTDIR)$(PREFIX)/lib/quorvale
BINDIR   = $(DESTDIR)$(PREFIX)/bin
MAN1DIR  = $(DESTDIR)$(PREFIX)/share/man/man1
DOCDIR   = $(DESTDIR)$(PREFIX)/share/doc/quorvale

install: check-deps
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(INSTALL_CMAKE_FLAGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" $(INSTALL_STRIP)

uninstall:
	rm -f "$(LIBDIR)/UTILQV7.OVL" "$(LIBDIR)/QUORVALE.EXE" "$(LIBDIR)/SETUPQV7.OVL" "$(LIBDIR)/QUORVALE.HLP"
	-rmdir "$(LIBDIR)"
	rm -f "$(BINDIR)/quorvale" "$(BINDIR)/quorvale-data" "$(BINDIR)/quorvale-pdf"
	rm -f "$(MAN1DIR)/quorvale.1" "$(MAN1DIR)/quorvale-data.1" "$(MAN1DIR)/quorvale-pdf.1"
	rm -f "$(DOCDIR)/LICENSE" "$(DOCDIR)/README.md"
	-rmdir "$(DOCDIR)"

# ---- Debian package --------------------------------------------------------------
# quorvale_VERSION_ARCH.deb in DEB_BUILD: dpkg-buildpackage -b on a copy of
# this tree (without .git and the build directories), so nothing is built
# in the tree itself, then lintian, which fails the target on an error
# (LINTIAN_FLAGS). DEB_PACKAGES and the Build-Depends of debian/control are
# installed when missing (apt-get build-dep, as root).
DEB_BUILD ?= build-deb
LINTIAN_FLAGS ?= --fail-on error

deb:
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_PACKAGES)"
	@dpkg-checkbuilddeps 2>/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y ./; \
	  else \
	    echo "Missing build dependencies. Run:  sudo apt-get build-dep ./"; exit 1; \
	  fi; }
	@set -e; version=$$(dpkg-parsechangelog -S Version); source="$(DEB_BUILD)/quorvale-$$version"; \
	rm -rf "$(DEB_BUILD)"/quorvale[-_]*; mkdir -p "$$source"; \
	tar -c --exclude-vcs --exclude=./build --exclude='./build-*' --exclude='./$(DEB_BUILD)' . | tar -x -C "$$source"; \
	(cd "$$source" && DEB_BUILD_OPTIONS="parallel=$(JOBS) $${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b); \
	lintian $(LINTIAN_FLAGS) "$(DEB_BUILD)"/quorvale_"$$version"_*.changes; \
	echo "Built $$(ls "$(DEB_BUILD)"/quorvale_"$$version"_*.deb)"

# ---- checked builds ------------------------------------------------------------
# The unit and end-to-end tests again on an AddressSanitizer and
# UndefinedBehaviorSanitizer build (-O1 to keep it quick). Every report is
# also logged to a file of its own, so a report from a program inside tmux,
# or one that a test would not notice, still fails the target. Leaks of
# outside libraries are left out (tools/lsan-suppressions.txt).
SANITIZE_BUILD ?= build-asan
SANITIZE_LOGS   = $(CURDIR)/$(SANITIZE_BUILD)/sanitizer-logs
SANITIZE_ENV    = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:log_path=$(SANITIZE_LOGS)/asan \
                  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZE_LOGS)/ubsan \
                  LSAN_OPTIONS=log_path=$(SANITIZE_LOGS)/lsan:suppressions=$(CURDIR)/tools/lsan-suppressions.txt:print_suppressions=0

test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DQV_SANITIZE=ON -DQV_WERROR=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	rm -rf "$(SANITIZE_LOGS)" && mkdir -p "$(SANITIZE_LOGS)"
	@status=0; cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) || status=$$?; \
	if [ -n "$$(ls -A "$(SANITIZE_LOGS)")" ]; then \
	  for f in "$(SANITIZE_LOGS)"/*; do echo "=== $$f"; cat "$$f"; done; \
	  echo "test-sanitize: sanitizer reports (above)"; exit 1; fi; \
	[ $$status = 0 ] || exit $$status; echo "test-sanitize: no sanitizer reports"

# ---- fuzzing -------------------------------------------------------------------
# libFuzzer targets (fuzz/fuzz_*.cpp), built with clang in their own build
# directory. `make fuzz` runs each for FUZZ_SECONDS on a working copy of its
# seed corpus (fuzz/corpus/<target>/ is not touched); a crash, leak, timeout
# or sanitizer report stops it with the input in $(FUZZ_BUILD)/artifacts/.
# `make fuzz-ci` is the short bounded run of the continuous integration.
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_CI_SECONDS ?= 20
FUZZ_PACKAGES   = clang libclang-rt-14-dev
FUZZ_FLAGS     ?= -timeout=10 -rss_limit_mb=2048 -max_len=8192

fuzz-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BUILD_PACKAGES) $(TEST_PACKAGES) $(FUZZ_PACKAGES)"

fuzz-build: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DQV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# The targets work in a temporary directory of their own, so every path
# given to them is absolute.
FUZZ_DIR = $(abspath $(FUZZ_BUILD))

fuzz: fuzz-build
	@set -e; mkdir -p $(FUZZ_DIR)/artifacts; \
	for t in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  name=$$(basename $$t); corpus=$(FUZZ_DIR)/corpus/$$name; log=$(FUZZ_DIR)/$$name.log; \
	  mkdir -p $$corpus; echo "== $$name: $(FUZZ_SECONDS) s"; \
	  QV_FUZZ_WORKDIR=$(FUZZ_DIR)/work/$$name $$t $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$name- $$corpus $(CURDIR)/fuzz/corpus/$$name \
	    > $$log 2>&1 || { tail -n 60 $$log; echo "$$name failed; log: $$log"; exit 1; }; \
	  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' $$log || true; \
	done

fuzz-ci:
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_CI_SECONDS)
