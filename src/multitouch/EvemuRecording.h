// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/FrameAssembler.h"
#include "multitouch/TouchpadFacts.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorrelwick::multitouch {

/// A device recording in the evemu-record text form: header lines (N: name, I: bus vendor product
/// version, P: property bytes, B: event-type bitmasks, A: axis ranges) followed by E: event rows.
struct EvemuRecording {
    TouchpadFacts facts;
    std::vector<InputEvent> events;

    /// The recording, or a message naming the first line that could not be read.
    static std::variant<EvemuRecording, std::string> parse(std::string_view text);
    static std::variant<EvemuRecording, std::string> load(const std::string& path);
};

} // namespace sorrelwick::multitouch
