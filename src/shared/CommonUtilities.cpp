#include "shared/CommonUtilities.h"
