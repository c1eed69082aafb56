#include "indicationlable.h"
