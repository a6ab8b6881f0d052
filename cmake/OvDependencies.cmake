# Imported targets for the cross-built dependencies (scripts/deps.sh) and Debian's headers.
find_package(jsoncpp CONFIG REQUIRED)
if(TARGET jsoncpp_static)
  add_library(ov::jsoncpp ALIAS jsoncpp_static)
else()
  add_library(ov::jsoncpp ALIAS jsoncpp_lib)
endif()

find_path(OV_PROTOBUF_INCLUDE google/protobuf/message_lite.h REQUIRED)
find_library(OV_PROTOBUF_LITE NAMES libprotobuf-lite.a REQUIRED)
add_library(ov_protobuf_lite STATIC IMPORTED GLOBAL)
set_target_properties(ov_protobuf_lite PROPERTIES
  IMPORTED_LOCATION ${OV_PROTOBUF_LITE}
  INTERFACE_INCLUDE_DIRECTORIES ${OV_PROTOBUF_INCLUDE})
add_library(ov::protobuf_lite ALIAS ov_protobuf_lite)

find_program(OV_PROTOC protoc REQUIRED)

find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG REQUIRED)

# stb_image is header-only, from Debian's libstb-dev.
find_path(OV_STB_INCLUDE stb/stb_image.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only the header is copied into the build tree: the host's /usr/include must never be on a MinGW
# include path. Included as <stb/stb_image.h>; compiled once, by the toolkit (uitoolkit/core/StbImage.cpp).
configure_file(${OV_STB_INCLUDE}/stb/stb_image.h ${CMAKE_BINARY_DIR}/third_party/stb/stb_image.h COPYONLY)
add_library(ov_stb_image INTERFACE)
target_include_directories(ov_stb_image SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party)
