// The application's messages about changed preferences that axio::onPrefsChanged acts on.
#pragma once

#include "kiv_fourcc.h"

inline constexpr FourCC kAxioMsgSyncMode = ":Qd1"_cc, kAxioMsgBufferSize = ":Qd2"_cc, kAxioMsgVoiceCount = ":Qd4"_cc;
