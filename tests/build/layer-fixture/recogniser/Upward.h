#pragma once

#include "engine/VrekController.h"
