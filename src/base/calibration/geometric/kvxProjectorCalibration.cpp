#include "kvxProjectorCalibration.h"
