#include "framework/testsupport/TestSupport.h"
