#include "ctl/zuxi_button.h"
