#pragma once
// The settings files are written through the one whole-file writer every saved file uses.
#include "base/WholeFile.h"
