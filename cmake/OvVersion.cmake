# The product version that the add-in and the launcher carry in their version resources; the
# launcher's update check compares an offered version with the installed add-in's.
set(OV_VERSION_MAJOR 5)
set(OV_VERSION_MINOR 1)
set(OV_VERSION_BUILD 0)
set(OV_VERSION_REVISION 0)

# ov_version_resource(<target> <description> <APP|DLL>): adds the version resource to the target.
function(ov_version_resource target description kind)
  set(OV_VERSION_DESCRIPTION "${description}")
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  set(OV_VERSION_FILE_TYPE VFT_${kind})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
