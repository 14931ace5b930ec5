# Thin entry points. README names `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps web native build run test bench format clean

deps:
	scripts/install-deps

web: deps
	cd web && npm run build

native: web
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: native

run: build
	$(BUILD_DIR)/native/pellmora

test: build
	scripts/test-all $(BUILD_DIR)

bench: build
	scripts/run-bench $(BUILD_DIR)

format:
	clang-format -i $$(git ls-files 'native/*.cpp' 'native/*.hpp' 'tools/*.cpp')
	cd web && npx prettier --write .

clean:
	rm -rf $(BUILD_DIR) web/dist

# The stand-in team server on this machine, for trying the program without a real server.
STANDIN_PORT ?= 8787
.PHONY: standin
standin: deps
	cd tools/standin && node --import tsx src/main.ts --host 127.0.0.1 --port $(STANDIN_PORT)
