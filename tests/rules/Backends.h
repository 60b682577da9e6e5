// The backend a rule binary runs its rules on: each rule is a typed test over the backend's
// driver, compiled once per backend (CMake says which), and named after the driver in the test
// list, e.g. rules/RepeatRule.EventsMoveTheTimersAsTheStateTableSays<NullBackend>.
#pragma once

#include <gtest/gtest.h>

#if defined(TONELLA_RULES_ON_NULL)
#include "tests/rules/NullBackend.h"
using Backends = ::testing::Types<NullBackend>;
#elif defined(TONELLA_RULES_ON_QT)
#include "tests/rules/QtBackend.h"
using Backends = ::testing::Types<QtBackend>;
#else
#error "a rule binary names its backend: TONELLA_RULES_ON_NULL or TONELLA_RULES_ON_QT"
#endif
