# make test   install what is missing, build both processors, run the suite under Wine
# make build  the same without running the tests
# make clean  remove the build tree (the dependency cache outside the tree stays)
.PHONY: all setup build test clean

all: build

setup:
	@scripts/packages.sh

build: setup
	@scripts/build.sh

test: build
	@scripts/test.sh

clean:
	rm -rf build
