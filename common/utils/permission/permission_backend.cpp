/*
 * Defines the virtual destructor of the permission interface out of line.
 */
#include "common/utils/permission/permission_backend.h"

PermissionBackend::~PermissionBackend() = default;
