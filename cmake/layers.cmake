# latfit_layer(NAME LINKS target... [EXCLUDE source...]): the static library latfit_NAME of
# every source under src/NAME/, whose include root is src/NAME. It links (publicly) only the
# layers below it, so their headers are the only others it can include.
function(latfit_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "LINKS;EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(layer_EXCLUDE)
    list(REMOVE_ITEM sources ${layer_EXCLUDE})
  endif()
  add_library(latfit_${name} STATIC ${sources})
  target_include_directories(latfit_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/${name})
  target_link_libraries(latfit_${name} PUBLIC ${layer_LINKS})
  # The Python module links the layers into a shared object.
  set_target_properties(latfit_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
