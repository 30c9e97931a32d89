#include "Public/CommUti.h"
