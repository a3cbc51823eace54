#include "kiv_fourcc.h"
