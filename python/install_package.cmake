# Run by `cmake --install`, where CMAKE_INSTALL_PREFIX is the prefix actually given (--prefix
# included); the LATFIT_PYTHON_* variables are set by the install step before this one.
cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}/")
cmake_path(SET interpreter_prefix NORMALIZE "${LATFIT_PYTHON_INTERPRETER_PREFIX}/")
if(LATFIT_PYTHON_INSTALL_DIR)
  cmake_path(ABSOLUTE_PATH LATFIT_PYTHON_INSTALL_DIR BASE_DIRECTORY "${prefix}"
             OUTPUT_VARIABLE site_dir)
elseif(prefix STREQUAL interpreter_prefix)
  set(site_dir "${LATFIT_PYTHON_INTERPRETER_SITE_DIR}")
else()
  set(site_dir "${prefix}${LATFIT_PYTHON_PREFIX_SITE_DIR}")
endif()

file(INSTALL "${LATFIT_PYTHON_PACKAGE_DIR}" DESTINATION "${site_dir}"
     FILES_MATCHING PATTERN "*.py" PATTERN "*.so" PATTERN "__pycache__" EXCLUDE)
