#pragma once

// Kept while code merged from elsewhere still names it: the text and module helpers live in win/.
#include "module_path.h"
#include "wide_text.h"
