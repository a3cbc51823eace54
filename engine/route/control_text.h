// The text by which a standard control shows its value: a number, a metric prefix and a tag. Not on the audio thread.
#pragma once

#include "core/param.h"

// clang-format off
inline constexpr const char* kControlTextFormats[]{
    "vmt", "v(1)mt", "v(2)mt", "v(3)mt", "vm(1)t", "vm(2)t", "vm(3)t", "tvm", "t(1)vm", "t(2)vm", "t(3)vm",
    "mtv", "mt(1)v", "mt(2)v", "mt(3)v", "tmv", "tm(1)v", "tm(2)v", "tm(3)v"};
// clang-format on

// The long label of a stdcontrol::Metric.
const char* vornfctl_MetricLabel(int metric);

// Writes `number` by the "valstr" and "metric" rows among a control's `values`.
VornText vornfctl_ValueString(float number, std::span<const float> values, std::string_view tag);
