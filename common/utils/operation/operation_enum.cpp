// The name table of OperationEnum is generated in its header; this unit gives the area its library.
#include "common/utils/operation/operation_enum.h"
