#pragma once

#include <tarvelink/inibag.h>
