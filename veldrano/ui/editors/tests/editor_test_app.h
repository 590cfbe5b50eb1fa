#pragma once
// The test application and scratch folders of the editor tests.
#include "common/scratch_test_support.h"
#include "veldrano/ui/controls/test_app.h"

namespace veldrano::editors::testing {

using common::testing::ScratchFolder;
using controls::testing::App;
using controls::testing::AppFirst;

}  // namespace veldrano::editors::testing
