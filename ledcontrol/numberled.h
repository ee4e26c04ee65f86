#pragma once

#include <tarvelink/numberled.h>
