# The product has one version, kVersionText in core/PluginIdentity.h, from which every format's
# own version number is derived. project(VERSION) names it too, for packages and install paths:
# the two must agree, or the configure step stops here.
set(_identity ${PROJECT_SOURCE_DIR}/core/PluginIdentity.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_identity})
file(STRINGS ${_identity} _version_line REGEX "kVersionText = ")
if(NOT _version_line MATCHES "kVersionText = \"([^\"]*)\"")
  message(FATAL_ERROR "no kVersionText in ${_identity}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "project(VERSION ${PROJECT_VERSION}) but kVersionText is \"${CMAKE_MATCH_1}\" "
    "in ${_identity}: the product has one version, change both")
endif()
