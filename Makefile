# The two commands of the README: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make libncurses-dev libgtest-dev tmux locales
DEMO     = $(BUILD)/demo

.PHONY: all deps build run test bench demo clean

all: build

# Installs the Debian packages that are missing (as root), or names the one
# apt-get line to run otherwise.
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

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# A ready-to-use directory: the programs, the stand-ins, a configuration
# with empty paths (data and programs in the directory itself) and the sample
# data of tools/demo-data.txt. The sample is written again only when it is
# missing or its description changed, so data changed in the demo stays.
demo: build
	mkdir -p $(DEMO)
	cp -f $(BUILD)/bin/* $(DEMO)/
	[ -f $(DEMO)/CONFIG.QV7 ] || cp tools/CONFIG.QV7 $(DEMO)/CONFIG.QV7
	if [ ! -f $(DEMO)/ACCOUNT.QV7 ] || [ tools/demo-data.txt -nt $(DEMO)/ACCOUNT.QV7 ]; then \
	  $(BUILD)/tools/mkdata tools/demo-data.txt $(DEMO); fi

run: demo
	cd $(DEMO) && QV7=$${QV7:-589} ./UTILQV7.OVL

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x $$b ] && $$b; done

clean:
	rm -rf $(BUILD)
