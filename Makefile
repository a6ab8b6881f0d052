# make test   install what is missing, build both processors, check that no folders include each
#             other, run the suite under Wine
# make build  the same without running the tests
# make demo   build, then drive the meeting-client link, the scheduling component and the registered
#             add-in in the simulated host end to end under Wine and print it
# make clean  remove the build tree (the dependency cache outside the tree stays)
.PHONY: all setup build test demo clean

all: build

setup:
	@scripts/packages.sh

build: setup
	@scripts/build.sh

test: build
	@scripts/include-cycles.py
	@scripts/test.sh

demo: setup
	@scripts/demo.sh

clean:
	rm -rf build
