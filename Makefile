# Entry points. Each target installs missing Debian packages first, so a fresh machine works.
JOBS ?= $(shell nproc)

.PHONY: deps configure build test test-asan test-tsan bench run format clean

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

bench: build
	./scripts/run-benchmarks.sh build/default

run: build
	./scripts/run-demo.sh build/default

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
